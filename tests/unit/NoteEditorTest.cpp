// The note's editor: long paragraphs held in pieces read back whole, and
// editing across a piece boundary does what the user sees.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "platform/forms/native/NoteEditor.h"

using forms::native::NoteEditor;

namespace {

// Longest paragraph, in characters, that the editor keeps in one block; longer text is held as
// several blocks.
constexpr int Max = NoteEditor::MaxPiece;

QString Chars(int n, QChar c = u'x') { return QString(n, c); }

int LongestBlock(const NoteEditor& e) {
    int longest = 0;
    // QTextBlock::length counts the block's trailing separator, hence the minus one.
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) longest = std::max(longest, b.length() - 1);
    return longest;
}

// Pastes through the application clipboard; processEvents lets work queued by the paste finish
// before the text is read.
void Paste(NoteEditor& e, const QString& text) {
    QApplication::clipboard()->setText(text);
    e.paste();
    QApplication::processEvents();
}

struct TextCase {
    const char* name;
    QString text;
    QString readBack;
};

class NoteEditorText : public ::testing::TestWithParam<TextCase> {};

TEST_P(NoteEditorText, SetAndPasteReadBackWhole) {
    const TextCase& t = GetParam();
    NoteEditor set(nullptr);
    set.setText(t.text);
    QApplication::processEvents();
    EXPECT_EQ(set.text(), t.readBack);
    EXPECT_LE(LongestBlock(set), Max);

    NoteEditor pasted(nullptr);
    Paste(pasted, t.text);
    EXPECT_EQ(pasted.text(), t.readBack);
    EXPECT_LE(LongestBlock(pasted), Max);
}

const QString words = QString("lorem ipsum ").repeated(2000);  // 24,000 characters, spaces to wrap at
// Read-back normalizes breaks: CR LF and a lone CR become LF, a Unicode line separator becomes LF,
// and a no-break space becomes a plain space.
INSTANTIATE_TEST_SUITE_P(
    Texts, NoteEditorText,
    ::testing::Values(
        TextCase{"ordinary", "Set Note Here\nsecond line\n", "Set Note Here\nsecond line\n"},
        TextCase{"windows_breaks", "a\r\nb\rc", "a\nb\nc"},
        TextCase{"separators_and_nbsp", QString("a") + QChar::LineSeparator + "b" + QChar::Nbsp + "c", "a\nb c"},
        TextCase{"exactly_one_piece", Chars(Max), Chars(Max)},
        TextCase{"one_long_line", Chars(3 * Max + 17), Chars(3 * Max + 17)},
        TextCase{"long_line_between_lines", "top\n" + Chars(2 * Max + 1, u'y') + "\nbottom",
                 "top\n" + Chars(2 * Max + 1, u'y') + "\nbottom"},
        TextCase{"long_paragraph_of_words", words, words},
        TextCase{"empty_lines_around_long", "\n\n" + Chars(Max + 1) + "\n\n", "\n\n" + Chars(Max + 1) + "\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteEditor, LongParagraphOfWordsBreaksAfterASpace) {
    NoteEditor e(nullptr);
    e.setText(words);
    // Stops before the last block, since only the blocks that split the paragraph must end in a
    // space.
    for (QTextBlock b = e.document()->begin(); b.next().isValid(); b = b.next())
        EXPECT_TRUE(b.text().endsWith(u' ')) << b.blockNumber();
}

TEST(NoteEditor, TypingPastAPieceSplitsIt) {
    NoteEditor e(nullptr);
    // Max characters fill exactly one block, so three more typed at the end must open a second.
    e.setText(Chars(Max));
    e.moveCursor(QTextCursor::End);
    QTest::keyClicks(&e, "abc");
    QApplication::processEvents();
    EXPECT_EQ(e.text(), Chars(Max) + "abc");
    EXPECT_LE(LongestBlock(e), Max);
    EXPECT_EQ(e.document()->blockCount(), 2);
}

// At a piece boundary the cursor sits at the end of one block and the start of
// the next; keys act on the characters the user sees on either side.
TEST(NoteEditor, KeysAtAPieceBoundary) {
    const QString line = Chars(Max, u'a') + Chars(Max, u'b');
    struct Key {
        const char* name;
        bool atNextStart;  // cursor at the start of the second piece, else the end of the first
        Qt::Key key;
        QString expected;
    } keys[] = {
        {"backspace", true, Qt::Key_Backspace, Chars(Max - 1, u'a') + Chars(Max, u'b')},
        {"delete", false, Qt::Key_Delete, Chars(Max, u'a') + Chars(Max - 1, u'b')},
        {"return_after", true, Qt::Key_Return, Chars(Max, u'a') + "\n" + Chars(Max, u'b')},
        {"return_before", false, Qt::Key_Return, Chars(Max, u'a') + "\n" + Chars(Max, u'b')},
    };
    for (const Key& k : keys) {
        NoteEditor e(nullptr);
        e.setText(line);
        ASSERT_EQ(e.document()->blockCount(), 2) << k.name;
        QTextCursor c = e.textCursor();
        // The block separator takes one position, so Max is the end of the first piece and Max + 1
        // the start of the second; Backspace there removes the last 'a', not the separator, and
        // Delete at Max removes the first 'b'.
        c.setPosition(k.atNextStart ? Max + 1 : Max);
        e.setTextCursor(c);
        QTest::keyClick(&e, k.key);
        QApplication::processEvents();
        EXPECT_EQ(e.text(), k.expected) << k.name;
        // The line break the user typed survives later edits near it.
        e.moveCursor(QTextCursor::End);
        QTest::keyClicks(&e, "z");
        QApplication::processEvents();
        EXPECT_EQ(e.text(), k.expected + "z") << k.name;
    }
}

TEST(NoteEditor, UndoAndRedoOfAPasteKeepTheText) {
    NoteEditor e(nullptr);
    e.setText("start ");
    e.moveCursor(QTextCursor::End);
    // The paste spans three pieces; one undo must remove all of it and one redo restore it.
    Paste(e, Chars(3 * Max));
    e.undo();
    QApplication::processEvents();
    EXPECT_EQ(e.text(), "start ");
    e.redo();
    QApplication::processEvents();
    EXPECT_EQ(e.text(), "start " + Chars(3 * Max));
}

TEST(NoteEditor, CopyAcrossPiecesGivesTheLineWhole) {
    NoteEditor e(nullptr);
    e.setText("one\n" + Chars(2 * Max) + "\ntwo");
    e.selectAll();
    // The copied text joins the two pieces of the long line with no break between them.
    e.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "one\n" + Chars(2 * Max) + "\ntwo");
}

TEST(NoteEditor, DeletingAcrossABoundaryLeavesNoEmptyLine) {
    NoteEditor e(nullptr);
    e.setText(Chars(Max, u'a') + Chars(Max, u'b'));
    QTextCursor c = e.textCursor();
    c.setPosition(Max + 1);
    // Removing the second piece's whole text must also drop its now empty block, leaving one
    // block.
    c.setPosition(2 * Max + 1, QTextCursor::KeepAnchor);  // the whole second piece
    c.removeSelectedText();
    QApplication::processEvents();
    EXPECT_EQ(e.text(), Chars(Max, u'a'));
    EXPECT_EQ(e.document()->blockCount(), 1);
}

}  // namespace
