#pragma once
// The launcher started on the fake desktop, notes made with its "Create"
// button, and the mouse as a user drives it.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "app/Form1.h"
#include "note/Form2.h"
#include "platform/forms/Application.h"
#include "platform/forms/native/NativeAccess.h"
#include "support/DesktopFixture.h"

class NoteTest : public DesktopTest {
protected:
    // The launcher as the toolkit starts it: loaded, then shown.
    Form1& StartLauncher() {
        Form1& launcher = forms::New<Form1>();
        forms::Load(launcher);
        launcher.setVisible(forms::True);
        launcher_ = &launcher;
        return launcher;
    }

    Form1& Launcher() { return launcher_ ? *launcher_ : StartLauncher(); }

    // One click on "Create"; the note it made.
    Form2& CreateNote() {
        Form1& launcher = Launcher();
        const std::size_t before = forms::Forms().size();
        QTest::mouseClick(forms::native::NativeOf(launcher.Command1), Qt::LeftButton);
        const std::vector<forms::Form*> forms = forms::Forms();
        EXPECT_EQ(forms.size(), before + 1) << "Create made no note";
        return dynamic_cast<Form2&>(*forms.back());
    }

    // The widgets that take the focus, in tab order: the cycle from the widget
    // the window gives the focus to first.
    static std::vector<QWidget*> FocusOrder(QWidget* window) {
        std::vector<QWidget*> order;
        QWidget* first = window->focusWidget();
        if (!first) return order;
        QWidget* w = first;
        do {
            if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
            w = w->nextInFocusChain();
        } while (w && w != first);
        return order;
    }

    static bool IsLoaded(const forms::Form& form) {
        for (forms::Form* f : forms::Forms())
            if (f == &form) return true;
        return false;
    }

    // A press and a release as Qt delivers them to the widget under the
    // pointer; the release goes to the pressed widget wherever the pointer is.
    static void Press(QWidget* w, Qt::MouseButton button, QPoint at = {}) { QTest::mousePress(w, button, {}, at); }
    static void Release(QWidget* w, Qt::MouseButton button, QPoint at = {}) { QTest::mouseRelease(w, button, {}, at); }
    static void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
        Press(w, button);
        Release(w, button);
    }

    // A movement with these buttons held (QTest's own move carries none).
    static void MoveHolding(QWidget* w, Qt::MouseButtons buttons, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }

    // A title-strip button pressed and released with the left button.
    static void PressButton(Form2& note, int index, Qt::MouseButton button = Qt::LeftButton) {
        Click(forms::native::NativeOf(note.Label2[index]), button);
    }

    // The user picks a reminder mode in the note's panel.
    static void Choose(forms::OptionButton& option) {
        QTest::mouseClick(forms::native::NativeOf(option), Qt::LeftButton);
    }

    Form1* launcher_ = nullptr;
};

// The text a designed control shows: its caption, or a text box's text.
inline std::string CaptionOf(forms::VisualControl& c) {
    if (auto* l = dynamic_cast<forms::Label*>(&c)) return l->Caption();
    if (auto* b = dynamic_cast<forms::CheckBox*>(&c)) return b->Caption();
    if (auto* b = dynamic_cast<forms::CommandButton*>(&c)) return b->Caption();
    if (auto* o = dynamic_cast<forms::OptionButton*>(&c)) return o->Caption();
    if (auto* t = dynamic_cast<forms::TextBox*>(&c)) return t->Text();
    return "";
}
