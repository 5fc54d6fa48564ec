#include "platform/forms/native/NoteEditor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace forms::native {

namespace {

// Marks a block that continues the paragraph of the block before it.
constexpr int ContinuesProperty = QTextFormat::UserProperty + 16;

bool continues(const QTextBlock& b) { return b.isValid() && b.blockFormat().boolProperty(ContinuesProperty); }

QTextBlockFormat formatOf(QTextBlockFormat f, bool continued) {
    if (continued) f.setProperty(ContinuesProperty, true);
    else f.clearProperty(ContinuesProperty);
    return f;
}

bool isBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// Where to end a piece of at most `room` characters of s from `from`: after
// the last space near its end when there is one, so the line breaks there
// as word wrap would have broken it.
int pieceLength(QStringView s, int from, int end, int room) {
    if (end - from <= room) return end - from;
    for (int i = from + room; i > from + room - 256 && i > from; --i) {
        const QChar c = s.at(i - 1);
        if (c == u' ' || c == u'\t') return i - from;
    }
    return room;
}

// Qt's plain text of a block: its line separators become line breaks and
// non-breaking spaces spaces, as QPlainTextEdit::toPlainText does.
void appendPlain(QString& out, QStringView part) {
    const qsizetype start = out.size();
    out += part;
    for (qsizetype i = start; i < out.size(); ++i) {
        if (out[i] == QChar::LineSeparator || out[i] == QChar::ParagraphSeparator) out[i] = u'\n';
        else if (out[i] == QChar::Nbsp) out[i] = u' ';
    }
}

}  // namespace

NoteEditor::NoteEditor(QWidget* parent) : QPlainTextEdit(parent) {
    document()->setUndoRedoEnabled(false);  // the undo kept here is the one step
    connect(document(), &QTextDocument::contentsChange, this, [this](int pos, int, int added) {
        ++changes_;
        dirtyFrom_ = dirtyFrom_ < 0 ? pos : std::min(dirtyFrom_, pos);
        dirtyTo_ = std::max(dirtyTo_, pos + added);
        if (splitQueued_) return;
        splitQueued_ = true;
        // Outside the document's own change: an edit may not start inside it.
        QTimer::singleShot(0, this, [this] { splitLongBlocks(); });
    });
}

QString NoteEditor::textBetween(int from, int to) const {
    // The raw text has a paragraph separator between blocks; a continued
    // block's separator is dropped.
    const QString raw = document()->toRawText();
    from = std::clamp(from, 0, int(raw.size()));
    to = std::clamp(to, from, int(raw.size()));
    QString out;
    out.reserve(to - from);
    int at = from;
    for (QTextBlock b = document()->findBlock(from).next(); b.isValid() && b.position() - 1 < to; b = b.next()) {
        if (!continues(b) || b.position() - 1 < from) continue;
        appendPlain(out, QStringView(raw).mid(at, b.position() - 1 - at));
        at = b.position();
    }
    appendPlain(out, QStringView(raw).mid(at, to - at));
    return out;
}

QString NoteEditor::text() const { return textBetween(0, document()->characterCount() - 1); }

int NoteEditor::positionOf(int offset) const {
    int plain = 0;  // where the block starts in text()
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int length = b.length() - 1;
        if (offset <= plain + length) return b.position() + offset - plain;
        plain += length + (continues(b.next()) ? 0 : 1);
    }
    return document()->characterCount() - 1;
}

void NoteEditor::setText(const QString& text) {
    setPlainText(QString());
    QTextCursor c(document());
    insertPieces(c, text);
    undo_ = {};
    document()->setModified(false);
    c.movePosition(QTextCursor::Start);
    setTextCursor(c);
}

void NoteEditor::insertPieces(QTextCursor& cursor, QStringView text) {
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextBlockFormat plain = formatOf(cursor.blockFormat(), false);
    const QTextBlockFormat continued = formatOf(plain, true);
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        int lineEnd = i;
        while (lineEnd < n && !isBreak(text.at(lineEnd))) ++lineEnd;
        while (i < lineEnd) {
            int room = MaxPiece - (cursor.block().length() - 1);
            if (room <= 0) {
                cursor.insertBlock(continued);
                room = MaxPiece - (cursor.block().length() - 1);
                if (room <= 0) room = MaxPiece;  // the rest of a long block came along; split later
            }
            const int take = pieceLength(text, i, lineEnd, room);
            cursor.insertText(text.mid(i, take).toString());
            i += take;
            if (i < lineEnd) cursor.insertBlock(continued);
        }
        if (i < n) {
            // A Windows line break is one break, as Qt's own insertion reads it.
            i += (text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
            cursor.insertBlock(plain);
        }
    }
    cursor.endEditBlock();
}

void NoteEditor::splitLongBlocks() {
    splitQueued_ = false;
    QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;
    const int from = std::clamp(dirtyFrom_, 0, last), to = std::clamp(dirtyTo_, 0, last);
    dirtyFrom_ = dirtyTo_ = -1;
    QTextBlock b = doc->findBlock(from).previous();
    if (!b.isValid()) b = doc->begin();
    const int stop = doc->findBlock(to).next().position();  // -1 past the end
    QTextCursor c(doc);
    bool editing = false;
    auto edit = [&] {
        if (editing) return;
        c.beginEditBlock();
        editing = true;
    };
    while (b.isValid() && (stop < 0 || b.position() <= stop)) {
        const QTextBlock next = b.next();
        // An empty piece beside a continuation would show as an empty line.
        if (next.isValid() && continues(next) && (b.length() == 1 || next.length() == 1)) {
            edit();
            c.setPosition(b.position() + b.length() - 1);
            c.deleteChar();  // the merged block keeps this block's mark
            b = c.block();
            continue;
        }
        if (b.length() - 1 > MaxPiece) {
            const QString t = b.text();
            const int cut = pieceLength(t, 0, int(t.size()), MaxPiece);
            edit();
            c.setPosition(b.position() + cut);
            c.insertBlock(formatOf(b.blockFormat(), true), c.charFormat());
            b = c.block();
            continue;
        }
        b = next;
    }
    if (editing) c.endEditBlock();
}

void NoteEditor::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) return;
    while (pasted_ < pasting_.size()) pasteSlice();  // an earlier paste first, whole
    editAsStep(Step::Other, [&] {
        pasting_ = source->text();
        pasted_ = 0;
        pasteCursor_ = textCursor();
        pasteSlice();
    });
}

void NoteEditor::pasteSlice() {
    const bool first = pasted_ == 0;
    qsizetype take = std::min<qsizetype>(SliceChars, pasting_.size() - pasted_);
    // A Windows line break stays in one slice.
    if (pasted_ + take < pasting_.size() && pasting_.at(pasted_ + take - 1) == u'\r' &&
        pasting_.at(pasted_ + take) == u'\n')
        ++take;
    const bool followed = !first && textCursor().position() == pasteCursor_.position();
    insertPieces(pasteCursor_, QStringView(pasting_).mid(pasted_, take));
    pasted_ += take;
    if (first || followed) {
        setTextCursor(pasteCursor_);
        ensureCursorVisible();
    }
    if (pasted_ < pasting_.size()) {
        QTimer::singleShot(0, this, [this] {
            if (pasted_ < pasting_.size()) pasteSlice();
        });
    } else {
        pasting_.clear();
        pasted_ = 0;
    }
}

QMimeData* NoteEditor::createMimeDataFromSelection() const {
    const QTextCursor c = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(c.selectionStart(), c.selectionEnd()));
    return data;
}

void NoteEditor::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) return QPlainTextEdit::keyPressEvent(event);
    if (event->matches(QKeySequence::Undo)) return undo();
    if (event->matches(QKeySequence::Redo)) return redo();
    editAsStep(stepOf(event), [&] { editByKey(event); });
}

void NoteEditor::editByKey(QKeyEvent* event) {
    QTextCursor c = textCursor();
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        // Qt's own break would copy the block's mark, and a real line break
        // would read back as a continuation.
        c.beginEditBlock();
        c.removeSelectedText();
        c.insertBlock(formatOf(c.blockFormat(), false));
        c.endEditBlock();
        setTextCursor(c);
        ensureCursorVisible();
        return;
    }
    if (!c.hasSelection() && event->modifiers() == Qt::NoModifier) {
        // Deleting across a continuation takes the character beyond it.
        if (event->key() == Qt::Key_Backspace && c.atBlockStart() && continues(c.block())) {
            c.movePosition(QTextCursor::PreviousCharacter);
            c.deletePreviousChar();
            setTextCursor(c);
            return;
        }
        if (event->key() == Qt::Key_Delete && c.atBlockEnd() && continues(c.block().next())) {
            c.movePosition(QTextCursor::NextCharacter);
            c.deleteChar();
            setTextCursor(c);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace forms::native
