#pragma once
// The multi-line editor. Qt lays out a paragraph as one piece, at a cost that
// grows with the square of its length when it has nowhere to wrap (a pasted
// line of megabytes freezes the program). Here no paragraph is longer than
// MaxPiece characters inside Qt's document: a longer one is held as several
// blocks, each after the first marked as continuing the paragraph, and the
// text reads back whole. Ordinary text is laid out exactly as before.
//
// It keeps one step to undo, as the toolkit's own text box does, and not
// Qt's history: while Qt's undo is on, its document keeps every character
// ever typed or pasted into it, even once the history is cleared, so a note
// edited all day would grow without bound. A step is a run of typing, a run
// of deleting, a paste, a cut or a drop; undo puts back the text before it
// and redo the text after it.
#include <QPlainTextEdit>
#include <QTextCursor>

#include <optional>
#include <utility>

namespace forms::native {

class NoteEditor : public QPlainTextEdit {
public:
    static constexpr int MaxPiece = 4096;

    explicit NoteEditor(QWidget* parent);

    // The text with Qt's line breaks ("\n"), as toPlainText gives it for
    // ordinary text; continued paragraphs read back whole.
    QString text() const;
    void setText(const QString& text);

    // The text between two document positions, continued paragraphs joined.
    QString textBetween(int from, int to) const;

    // Hide QPlainTextEdit's, whose history is off here.
    // NOLINTBEGIN(bugprone-derived-method-shadowing-base-method): hidden on purpose
    void undo();
    void redo();
    // NOLINTEND(bugprone-derived-method-shadowing-base-method)
    bool isUndoAvailable() const { return undo_.canUndo && !undo_.undone; }
    bool isRedoAvailable() const { return undo_.canUndo && undo_.undone; }

protected:
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Inserts text at the cursor, in pieces, as one edit block.
    void insertPieces(QTextCursor& cursor, QStringView text);
    // Goes on with a paste too long for one turn of the event loop.
    void pasteSlice();
    // Splits the blocks that edits have grown past MaxPiece.
    void splitLongBlocks();

    // A long paste goes in by slices, so that every window keeps answering.
    static constexpr int SliceChars = 65536;
    QString pasting_;
    qsizetype pasted_ = 0;
    QTextCursor pasteCursor_;

    enum class Step { None, Typing, Deleting, Other };
    struct UndoState {
        QString text;  // the text before the step, or after it once undone
        bool canUndo = false;
        bool undone = false;
        Step step = Step::None;
    };
    static Step stepOf(const QKeyEvent* event);
    // Remembers the text before an edit of this kind, unless the edit goes
    // on with the run of typing or deleting before it. Gives the state it
    // replaced, for afterEdit.
    std::optional<UndoState> beginStep(Step kind);
    // After the edit: one that changed nothing (a Backspace at the start)
    // leaves the step before it to undo; a key's edit marks where its run
    // goes on.
    void afterEdit(Step kind, std::optional<UndoState> replaced, quint64 changesBefore);
    template <class Edit>
    void editAsStep(Step kind, Edit&& edit) {
        const quint64 changes = changes_;
        std::optional<UndoState> replaced = beginStep(kind);
        edit();
        afterEdit(kind, std::move(replaced), changes);
    }
    // The edits of a key, the undo state aside.
    void editByKey(QKeyEvent* event);
    // Puts the text the undo state holds back, changing only what differs.
    void swapWithUndoText();
    // The document position of an offset into text().
    int positionOf(int offset) const;

    UndoState undo_;
    int runEnd_ = -1;           // the cursor after the run's last key
    quint64 changes_ = 0;       // edits of the document so far
    quint64 runChanges_ = 0;    // changes_ after the run's last key

    int dirtyFrom_ = -1;
    int dirtyTo_ = -1;
    bool splitQueued_ = false;
};

}  // namespace forms::native
