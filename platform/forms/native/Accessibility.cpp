/*
 * Gives Qt accessibility interfaces for the toolkit's drawn widgets, its option buttons and its
 * form windows, so screen readers hear their roles, names, states and press actions. One factory,
 * installed once, picks an interface by widget class and type. Press actions are queued to run
 * after the accessibility call returns. A hidden child widget on a window is shown and hidden to
 * announce that the window came back.
 */
#include "platform/forms/native/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include "platform/forms/CommandOrigin.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/Glyphs.h"
#include "platform/forms/native/Widgets.h"

namespace forms::native {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An assistive technology's press runs as a keyboard command does, after its
// call has been answered: a command may open a modal dialog.
void PressLater(QWidget* widget, VisualControl& control) {
    // The widget may be destroyed before the queued call runs. The QPointer is then null and the
    // press is skipped.
    QPointer<QWidget> guard(widget);
    // A queued connection posts the call to the event loop, so doAction returns before the
    // command, and any dialog it opens, starts.
    QMetaObject::invokeMethod(
        widget,
        [guard, &control] {
            if (!guard) return;
            // For the whole Press call, the command sees its origin as the keyboard.
            OriginScope keyboard(Origin::Keyboard);
            control.Press();
        },
        Qt::QueuedConnection);
}

// A label or a picture box.
class DrawnControlInterface : public QAccessibleWidget {
public:
    DrawnControlInterface(QWidget* w, VisualControl& control, const Label* label)
        : QAccessibleWidget(w), control_(control), label_(label) {}

    // Checked in order: a pressable control is a toggle when AccessiblePressed is set, and a
    // button otherwise. Next a label is static text, then an unnamed box is a pane.
    QAccessible::Role role() const override {
        // Qt has no toggle button for assistive technology: a check box is
        // the toggle whose state a screen reader speaks as it changes.
        if (control_.Pressable()) return control_.AccessiblePressed ? QAccessible::CheckBox : QAccessible::Button;
        if (label_) return QAccessible::StaticText;
        // A named box holds a group of controls.
        return control_.AccessibleName().empty() ? QAccessible::Pane : QAccessible::Grouping;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Only a pressable toggle reports checkable, and its checked state comes from calling
        // AccessiblePressed each time.
        if (control_.Pressable() && control_.AccessiblePressed) {
            s.checkable = true;
            s.checked = control_.AccessiblePressed();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override {
        const std::string& tip = control_.ToolTipText();
        switch (t) {
            // The name is chosen in order: the explicit accessible name, then a pressable
            // control's tooltip, then a label's caption.
            case QAccessible::Name:
                if (!control_.AccessibleName().empty()) return Q(control_.AccessibleName());
                if (control_.Pressable() && !tip.empty()) return Q(tip);
                // A glyph's caption is a symbol's code, not words.
                if (label_ && !IsGlyphFont(label_->Font().Name())) return Q(label_->Caption());
                return {};
            case QAccessible::Description:
                if (!control_.AccessibleDescription().empty()) return Q(control_.AccessibleDescription());
                // The tooltip is the fallback description, but not when it is already the name.
                // For example, a pressable box with tip "Save" and no name has the name "Save" and
                // an empty description.
                return tip.empty() || Q(tip) == text(QAccessible::Name) ? QString() : Q(tip);
            default: return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action comes first in the list, so it is the default action offered.
        if (control_.Pressable()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        // A press is ignored once the control stops being pressable. Any other action goes to Qt's
        // default handling.
        if (action == pressAction() && control_.Pressable()) PressLater(widget(), control_);
        else QAccessibleWidget::doAction(action);
    }

private:
    VisualControl& control_;
    const Label* label_;
};

// The toolkit keeps its option buttons' group itself, so Qt's own interface,
// seeing no exclusive group, would call them check boxes.
class OptionInterface : public QAccessibleWidget {
public:
    // The role is fixed to radio button whatever Qt would infer from the missing exclusive group.
    explicit OptionInterface(QRadioButton* radio) : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QRadioButton* radio() const { return static_cast<QRadioButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // With no accessible name set, the button's visible text is its name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return radio()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = radio()->isChecked();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names.prepend(pressAction());
        return names;
    }

    // A press clicks the button as the mouse would, after this call has returned. The QPointer
    // drops the click if the button is gone by then.
    void doAction(const QString& action) override {
        if (action != pressAction()) return QAccessibleWidget::doAction(action);
        QPointer<QRadioButton> r(radio());
        QMetaObject::invokeMethod(
            r,
            [r] {
                if (r) r->click();
            },
            Qt::QueuedConnection);
    }
};

class FormInterface : public QAccessibleWidget {
public:
    FormInterface(FormWindow* w) : QAccessibleWidget(w, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        const Form& form = static_cast<FormWindow*>(widget())->OwnerForm();
        // A form's accessible name, when set, takes the place of its caption.
        if (form.AccessibleName) return Q(form.AccessibleName());
        return Q(form.Caption());
    }
};

// What a window that came back by itself says: a child of no size that is
// never drawn, shown to be heard.
class Notice : public QWidget {
public:
    // A 1×1 widget at the window's origin that takes no focus and lets mouse events through. It
    // starts hidden.
    explicit Notice(QWidget* window) : QWidget(window) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 1, 1);
        hide();
    }
};

class NoticeInterface : public QAccessibleWidget {
public:
    explicit NoticeInterface(Notice* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(widget()->window());
        const QString name = window ? window->text(QAccessible::Name) : QString();
        // The text is built from the window's accessible name. For example, a window named "Inbox"
        // gives "Reminder: Inbox", and an unnamed one gives just "Reminder".
        return name.isEmpty() ? QStringLiteral("Reminder") : QStringLiteral("Reminder: ") + name;
    }
};

Notice* NoticeOf(QWidget* window) {
    // Only the window's direct children are searched, and the first Notice found is returned.
    if (!window) return nullptr;
    for (QObject* child : window->children())
        if (auto* notice = dynamic_cast<Notice*>(child)) return notice;
    return nullptr;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // Notice is tested by type before any class name, since it defines no class name of its own.
    if (auto* notice = dynamic_cast<Notice*>(object)) return new NoticeInterface(notice);
    if (className == QLatin1String("QRadioButton")) return new OptionInterface(static_cast<QRadioButton*>(object));
    // Any other class name gets no interface here, so Qt falls back to its own.
    if (className != QLatin1String("QWidget")) return nullptr;
    if (auto* label = dynamic_cast<LabelWidget*>(object))
        return new DrawnControlInterface(label, label->Control(), &label->Control());
    if (auto* picture = dynamic_cast<PictureWidget*>(object))
        return new DrawnControlInterface(picture, picture->Control(), nullptr);
    if (auto* window = dynamic_cast<FormWindow*>(object)) return new FormInterface(window);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // The static flag keeps repeated calls from installing the factory twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

void NotifyNameChanged(QWidget* window) {
    // Skipped when no assistive technology is listening.
    if (!window || !QAccessible::isActive()) return;
    QAccessibleEvent event(window, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void NotifyPressedChanged(QWidget* control) {
    if (!control || !QAccessible::isActive()) return;
    // Only the checked flag is marked as changed. The listener reads the new value from the
    // interface's state().
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void AnnounceReturn(QWidget* window) {
    if (!window) return;
    Notice* notice = NoticeOf(window);
    // An existing notice is reused, so a window holds one notice at most.
    if (!notice) notice = new Notice(window);
    // Shown anew, so that a listener hears it again.
    notice->hide();
    notice->show();
}

void EndAnnouncement(QWidget* window) {
    // The notice is only hidden. As a child of the window, it goes when the window goes.
    if (Notice* notice = NoticeOf(window)) notice->hide();
}

}  // namespace forms::native
