// The note editor's one step to undo: the text before the last edit, kept
// whole, and put back by changing only the part that differs.
#include "platform/forms/native/NoteEditor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <functional>
#include <utility>

namespace forms::native {

// The checks run in this order so that a shortcut which also carries text, such as Cut, is classed
// by its sequence and not by its characters. A key without printable text or a tab, such as an
// arrow, gives None and begins no step.
NoteEditor::Step NoteEditor::stepOf(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) return Step::None;  // the paste makes its own
    if (event->matches(QKeySequence::Cut)) return Step::Other;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
        event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine) ||
        event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord))
        return Step::Deleting;
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))
        return Step::Typing;
    const QString text = event->text();
    if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t')) return Step::Typing;
    return Step::None;
}

// A Typing or Deleting key continues the current run only when all of these hold: the run is of
// the same kind and not undone, nothing has edited the document since its last key, there is no
// selection, and the cursor stands where that key left it. For example, after typing "ab",
// clicking elsewhere and typing "c" starts a new step.
std::optional<NoteEditor::UndoState> NoteEditor::beginStep(Step kind) {
    if (kind == Step::None) return std::nullopt;
    const QTextCursor c = textCursor();
    const bool run = kind == Step::Typing || kind == Step::Deleting;
    if (run && kind == undo_.step && !undo_.undone && changes_ == runChanges_ && !c.hasSelection() &&
        c.position() == runEnd_)
        return std::nullopt;
    // The whole current text is saved, and the old state is handed back so afterEdit can restore
    // it.
    return std::exchange(undo_, UndoState{text(), true, false, kind});
}

void NoteEditor::afterEdit(Step kind, std::optional<UndoState> replaced, quint64 changesBefore) {
    // An unchanged count means the edit did nothing, as with Backspace at position 0. The saved
    // state is restored so the earlier step stays undoable; a continued run has nothing to
    // restore.
    if (changes_ == changesBefore) {
        if (replaced) undo_ = std::move(*replaced);
        return;
    }
    // Only runs note where they end, because only they can be continued by the next key.
    if (kind == Step::Typing || kind == Step::Deleting) {
        runEnd_ = textCursor().position();
        runChanges_ = changes_;
    }
}

// Undo and redo do the same swap; the undone flag decides which of them is available.
void NoteEditor::undo() {
    if (isUndoAvailable()) swapWithUndoText();
}

void NoteEditor::redo() {
    if (isRedoAvailable()) swapWithUndoText();
}

void NoteEditor::swapWithUndoText() {
    while (pasted_ < pasting_.size()) pasteSlice();  // a paste is undone whole
    // Keeps the common prefix and suffix and replaces only the middle. With "abcd" now and "abXcd"
    // to put back, same is 2 and sameEnd is 2, so "X" is inserted at offset 2. The suffix loop
    // stops before it overlaps the prefix.
    const QString now = text();
    const QString& to = undo_.text;
    const int n = int(now.size()), m = int(to.size());
    int same = 0, sameEnd = 0;
    while (same < n && same < m && now[same] == to[same]) ++same;
    while (sameEnd < n - same && sameEnd < m - same && now[n - 1 - sameEnd] == to[m - 1 - sameEnd]) ++sameEnd;
    // A surrogate pair is replaced whole.
    if (same > 0 && now[same - 1].isHighSurrogate()) --same;
    if (sameEnd > 0 && now[n - sameEnd].isLowSurrogate()) --sameEnd;
    QTextCursor c(document());
    // Offsets into text() differ from document positions once a long paragraph is held as several
    // blocks, so both ends are converted.
    c.setPosition(positionOf(same));
    c.setPosition(positionOf(n - sameEnd), QTextCursor::KeepAnchor);
    // The differing middle replaces the selection in pieces no longer than MaxPiece, so a large
    // undo cannot build an over-long block.
    insertPieces(c, QStringView(to).mid(same, m - same - sameEnd));
    setTextCursor(c);
    ensureCursorVisible();
    // The state now holds the text just replaced, so the next call reverses this one: undo and
    // redo alternate.
    undo_.text = now;
    undo_.undone = !undo_.undone;
    undo_.step = Step::Other;  // the next key starts a step of its own
}

void NoteEditor::inputMethodEvent(QInputMethodEvent* event) {
    // An input method event that only updates the text being composed changes nothing and starts
    // no step. A commit or a replacement counts as typing, so composed characters join the current
    // run.
    const bool edits = !isReadOnly() && (!event->commitString().isEmpty() || event->replacementLength() > 0);
    editAsStep(edits ? Step::Typing : Step::None, [&] { QPlainTextEdit::inputMethodEvent(event); });
}

void NoteEditor::dropEvent(QDropEvent* event) {
    // A drop on a read-only editor edits nothing and so starts no step.
    editAsStep(isReadOnly() ? Step::None : Step::Other, [&] { QPlainTextEdit::dropEvent(event); });
}

void NoteEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    // Qt's entries act on its own history; these act on the step kept here.
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        std::function<void()> act;
        // Qt's standard entries are recognised by their object names.
        if (name == QLatin1String("edit-undo")) {
            a->setEnabled(isUndoAvailable());
            act = [this] { undo(); };
        } else if (name == QLatin1String("edit-redo")) {
            a->setEnabled(isRedoAvailable());
            act = [this] { redo(); };
        } else if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-delete")) {
            // Cut and Delete are each wrapped as one step of their own.
            const bool cutting = name == QLatin1String("edit-cut");
            act = [this, cutting] {
                editAsStep(Step::Other, [&] {
                    if (cutting) cut();
                    else textCursor().removeSelectedText();
                });
            };
        } else {
            continue;
        }
        // Dropping every existing connection removes Qt's handler, so only the one connected next
        // runs.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, act);
    }
    // popup returns at once, so the menu deletes itself when it closes; its actions, and the
    // handlers connected to them, go with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace forms::native
