// The note editor's undo: one step, as the user made it, put back exactly
// and put again by redo.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <functional>

#include "platform/forms/native/NoteEditor.h"

using forms::native::NoteEditor;

namespace {

// The long-line cases are sized from MaxPiece, and the check at the end of the parameterized test
// expects no document block longer than it, so a start text of 3 * Max characters must end up held
// over several blocks.
constexpr int Max = NoteEditor::MaxPiece;

QString Chars(int n, QChar c = u'x') { return QString(n, c); }

void Type(NoteEditor& e, const char* keys) {
    QTest::keyClicks(&e, keys);
    // Pending events are processed after each key, so whatever the key queued has run before the
    // next step or check reads the text.
    QApplication::processEvents();
}

void Key(NoteEditor& e, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&e, key, modifiers);
    QApplication::processEvents();
}

void Select(NoteEditor& e, int from, int to) {
    QTextCursor c = e.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
}

void PasteKeys(NoteEditor& e, const QString& text) {
    // The paste goes through the system clipboard and Ctrl+V, the same path a user takes, and it
    // overwrites whatever the clipboard held.
    QApplication::clipboard()->setText(text);
    Key(e, Qt::Key_V, Qt::ControlModifier);
}

void Undo(NoteEditor& e) { Key(e, Qt::Key_Z, Qt::ControlModifier); }
// Redo is driven by Ctrl+Shift+Z, so these tests depend on the editor taking that binding.
void Redo(NoteEditor& e) { Key(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

struct UndoCase {
    const char* name;
    QString start;
    std::function<void(NoteEditor&)> edit;
    QString edited;
    QString undone;  // also after a second undo: one step is kept
};

// The string has three characters but four UTF-16 units: 'a' at 0, the surrogate pair at 1 and 2,
// and 'z' at 3.
const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80z");  // a, U+1F600, z

// Each case sets `start`, puts the cursor at the end, and runs `edit`; one undo must then give
// `undone`.
const UndoCase undoCases[] = {
    {"a_run_of_typing_is_one_step", "", [](NoteEditor& e) { Type(e, "hello"); }, "hello", ""},
    {"only_the_last_step_is_kept", "",
     [](NoteEditor& e) {
         Type(e, "abc");
         // Moving the cursor ends the typing run, so "X" becomes its own step: undo removes only
         // it and leaves "abc", and the second undo cannot reach the older typing.
         e.moveCursor(QTextCursor::Start);
         Type(e, "X");
     },
     "Xabc", "abc"},
    {"a_run_of_deleting_is_one_step", "hello",
     [](NoteEditor& e) {
         e.moveCursor(QTextCursor::End);
         for (int i = 0; i < 3; ++i) Key(e, Qt::Key_Backspace);
     },
     "he", "hello"},
    {"typing_then_deleting_are_two_steps", "",
     [](NoteEditor& e) {
         Type(e, "abc");
         Key(e, Qt::Key_Backspace);
     },
     "ab", "abc"},
    {"a_key_that_changes_nothing_keeps_the_step", "",
     [](NoteEditor& e) {
         Type(e, "ab");
         Key(e, Qt::Key_Home);
         // Backspace at the start deletes nothing, so typing "ab" stays the last step and undo
         // empties the text.
         Key(e, Qt::Key_Backspace);
     },
     "ab", ""},
    {"a_line_break_goes_on_with_the_run", "",
     [](NoteEditor& e) {
         Type(e, "one");
         // Return does not close the run: a single undo takes away all of "one\ntwo".
         Key(e, Qt::Key_Return);
         Type(e, "two");
     },
     "one\ntwo", ""},
    {"a_paste_over_a_selection", "one two",
     [](NoteEditor& e) {
         // Positions 4 to 7 select "two", which the paste replaces with two lines.
         Select(e, 4, 7);
         PasteKeys(e, "three\nfour");
     },
     "one three\nfour", "one two"},
    {"a_cut", "one two",
     [](NoteEditor& e) {
         e.selectAll();
         Key(e, Qt::Key_X, Qt::ControlModifier);
     },
     "", "one two"},
    {"typing_inside_a_long_line", Chars(3 * Max),
     [](NoteEditor& e) {
         Select(e, 5, 5);
         Type(e, "yz");
     },
     Chars(5) + "yz" + Chars(3 * Max - 5), Chars(3 * Max)},
    {"a_paste_that_joins_two_lines_past_a_piece", Chars(Max, u'a') + "\n" + Chars(Max, u'b'),
     [](NoteEditor& e) {
         // With Max 'a's, a line break at position Max, then Max 'b's, the range Max-3..Max+4
         // covers three 'a's, the break and three 'b's. The joined line is 2 * Max - 5 long, so it
         // must still be split into blocks no longer than Max.
         Select(e, Max - 3, Max + 4);
         PasteKeys(e, "-");
     },
     Chars(Max - 3, u'a') + "-" + Chars(Max - 3, u'b'), Chars(Max, u'a') + "\n" + Chars(Max, u'b')},
    {"a_character_outside_the_basic_plane", emoji,
     [](NoteEditor& e) {
         Select(e, 1, 3);
         // The new character shares the old one's first UTF-16 unit, so the change begins inside
         // the pair; undo must still give back the whole original character.
         PasteKeys(e, QString::fromUtf8("\xF0\x9F\x98\x81"));  // U+1F601: same first half
     },
     QString::fromUtf8("a\xF0\x9F\x98\x81z"), emoji},
};

// This lets gtest print the case name, not raw bytes, in failure messages.
void PrintTo(const UndoCase& k, std::ostream* os) { *os << k.name; }

class NoteEditorUndo : public ::testing::TestWithParam<UndoCase> {};

TEST_P(NoteEditorUndo, UndoPutsBackTheTextBeforeTheStepAndRedoTheTextAfter) {
    const UndoCase& k = GetParam();
    NoteEditor e(nullptr);
    e.setText(k.start);
    e.moveCursor(QTextCursor::End);
    k.edit(e);
    ASSERT_EQ(e.text(), k.edited);
    Undo(e);
    EXPECT_EQ(e.text(), k.undone);
    // The second undo must change nothing, because only the last step is kept.
    Undo(e);
    EXPECT_EQ(e.text(), k.undone);
    Redo(e);
    EXPECT_EQ(e.text(), k.edited);
    // The document holds the text as the editor lays it out.
    int longest = 0;
    // QTextBlock::length counts the block's trailing separator, hence the - 1.
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) longest = std::max(longest, b.length() - 1);
    EXPECT_LE(longest, Max);
}

// gtest requires each generated test name to be unique and made only of letters, digits and
// underscores, so case names must keep to that.
INSTANTIATE_TEST_SUITE_P(Steps, NoteEditorUndo, ::testing::ValuesIn(undoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoteEditorUndo, TextSetByTheProgramIsNotUndone) {
    NoteEditor e(nullptr);
    Type(e, "typed");
    // Text set by setText replaces the typed step: afterwards undo changes nothing and reports
    // itself unavailable.
    e.setText("set");
    Undo(e);
    EXPECT_EQ(e.text(), "set");
    EXPECT_FALSE(e.isUndoAvailable());
}

TEST(NoteEditorUndo, AnEditAfterUndoLeavesNothingToRedo) {
    NoteEditor e(nullptr);
    Type(e, "one");
    Undo(e);
    // Typing after an undo drops the undone "one" from redo, so Redo does nothing and Undo removes
    // only "two".
    Type(e, "two");
    Redo(e);
    EXPECT_EQ(e.text(), "two");
    Undo(e);
    EXPECT_EQ(e.text(), "");
}

// The right-click menu's entries act on the same step as the keys.
TEST(NoteEditorUndo, ContextMenuUndoRedoAndCut) {
    NoteEditor e(nullptr);
    // The editor is shown so the context menu has an on-screen widget to open over.
    e.show();
    // choose opens the context menu through a QContextMenuEvent sent to the viewport and finds the
    // action by objectName. It triggers the action only if it is enabled, closes the menu and
    // returns whether it was enabled; it returns false if no popup opened.
    auto choose = [&e](const char* name) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), e.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(e.viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return false;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == name) chosen = a;
        const bool enabled = chosen && chosen->isEnabled();
        if (enabled) chosen->trigger();
        menu->close();
        QApplication::processEvents();
        return enabled;
    };
    // With nothing typed, the undo entry is missing or disabled.
    ASSERT_FALSE(choose("edit-undo"));
    Type(e, "hello");
    ASSERT_TRUE(choose("edit-undo"));
    EXPECT_EQ(e.text(), "");
    ASSERT_TRUE(choose("edit-redo"));
    EXPECT_EQ(e.text(), "hello");
    e.selectAll();
    ASSERT_TRUE(choose("edit-cut"));
    EXPECT_EQ(e.text(), "");
    ASSERT_TRUE(choose("edit-undo"));
    EXPECT_EQ(e.text(), "hello");
}

}  // namespace
