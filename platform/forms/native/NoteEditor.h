#pragma once
// The multi-line editor. Qt lays out a paragraph as one piece, at a cost that
// grows with the square of its length when it has nowhere to wrap (a pasted
// line of megabytes freezes the program). Here no paragraph is longer than
// MaxPiece characters inside Qt's document: a longer one is held as several
// blocks, each after the first marked as continuing the paragraph, and the
// text reads back whole. Ordinary text is laid out exactly as before.
#include <QPlainTextEdit>
#include <QTextCursor>

namespace forms {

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

protected:
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Inserts text at the cursor, in pieces, as one step to undo (joined to
    // the step before when asked).
    void insertPieces(QTextCursor& cursor, QStringView text, bool join = false);
    // Goes on with a paste too long for one turn of the event loop.
    void pasteSlice();
    // Splits the blocks that edits have grown past MaxPiece.
    void splitLongBlocks();

    // A long paste goes in by slices, so that every window keeps answering.
    static constexpr int SliceChars = 65536;
    QString pasting_;
    qsizetype pasted_ = 0;
    QTextCursor pasteCursor_;

    int dirtyFrom_ = -1;
    int dirtyTo_ = -1;
    bool splitQueued_ = false;
};

}  // namespace forms
