/*
 * Implements the standard controls on Qt widgets. Each constructor makes its native widget inside
 * the container's client widget and hands it to Attach, except TextBox, which waits until its form
 * is loaded or the widget is asked for and keeps its text in text_ until then. Widget signals call
 * back into the control, which updates its stored value first and then runs the event handler
 * through Fire with the owner form. Setters store the value and then push it to the widget, so
 * getters read the stored copy; TextBox reads its editor once it exists. Timers run on the desktop
 * timer service and stop on Unloading or destruction.
 */
#include "platform/forms/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleFactory>
#include <algorithm>

#include "platform/forms/Application.h"
#include "platform/forms/CommandOrigin.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Form.h"
#include "platform/forms/Glyphs.h"
#include "platform/forms/native/Accessibility.h"
#include "platform/forms/native/Native.h"
#include "platform/forms/native/NativeAccess.h"
#include "platform/forms/native/NoteEditor.h"
#include "platform/forms/native/Widgets.h"

namespace forms {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Windows line breaks in the program's texts, Qt's inside the editors.
QString ToEditor(const std::string& text) { return Q(text).replace("\r\n", "\n"); }
// A copy, since QString::replace changes its string in place; "a\nb" comes back as "a\r\nb".
std::string FromEditor(const QString& text) {
    QString t = text;
    return t.replace("\n", "\r\n").toStdString();
}

// A tight gap between the box and its caption, so that designed captions fit
// their width. A proxy of the application's style rather than a style sheet:
// a sheet re-polishes the box on every font and colour change.
class TightCheckBoxStyle : public QProxyStyle {
public:
    // The proxy wraps a fresh instance of the application's style, looked up by name, and owns it
    // as its base.
    TightCheckBoxStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Only the caption gap changes, to 3 pixels; every other metric comes from the base style.
        if (metric == PM_CheckBoxLabelSpacing) return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* CheckBoxStyle() {
    // One style shared by every check box and made on first use; QPointer turns null if the style
    // is deleted, and the next call then makes a new one.
    static QPointer<QStyle> style;
    if (!style) style = new TightCheckBoxStyle;
    return style;
}

}  // namespace

// Label ----------------------------------------------------------------------

Label::Label(Container& container, std::string name, int index) : VisualControl(container, std::move(name), index) {
    Attach(new native::LabelWidget(*this, native::NativeAccess::ClientWidget(container)));
}

void Label::setCaption(const std::string& caption) {
    caption_ = caption;
    // Fit runs before the repaint, so an auto-sized label takes its new size first.
    Fit();
    Native()->update();
}

void Label::setAutoSize(Boolean autoSize) {
    // Any non-zero value is stored as True.
    autoSize_ = autoSize ? True : False;
    Fit();
}

void Label::setBackStyle(Integer style) {
    backStyle_ = style;
    Native()->update();
}

void Label::ApplyColours() {
    if (Native()) Native()->update();
}

void Label::ApplyFont() {
    // The base applies the font first, then the label refits to the new font's measurements.
    VisualControl::ApplyFont();
    Fit();
    if (Native()) Native()->update();
}

void Label::Fit() {
    // Only an auto-sized label changes size; its position stays. A glyph font has a fixed extent
    // from its size and the screen's DPI; any other font gives the caption's advance by one line
    // height, converted from pixels to twips.
    if (!autoSize_ || !Native()) return;
    QSize size;
    if (IsGlyphFont(Font().Name())) {
        size = GlyphExtent(Font().Size(), native::LogicalDpi());
    } else {
        const QFontMetrics metrics(native::ToQFont(Font()));
        size = QSize(metrics.horizontalAdvance(Q(caption_)), metrics.height());
    }
    Move(Left(), Top(), native::TwipsX(size.width()), native::TwipsY(size.height()));
}

// TextBox --------------------------------------------------------------------

TextBox::TextBox(Container& container, std::string name, bool multiLine, int index)
    : VisualControl(container, std::move(name), index), multiLine_(multiLine) {
    // On a form not yet loaded the editor waits; Native() makes it later through MakeNative.
    if (OwnerForm().Loaded()) MakeNative();
}

void TextBox::MakeNative() {
    QWidget* parent = native::NativeAccess::ClientWidget(ContainerOf());
    if (multiLine_) {
        auto* edit = new native::NoteEditor(parent);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setFrameShape(borderStyle_ ? QFrame::StyledPanel : QFrame::NoFrame);
        edit->document()->setDocumentMargin(2);
        edit->setAutoFillBackground(true);
        edit->setText(ToEditor(text_));
        // Mouse events come from the viewport, and consumeMouse is false so the editor still gets
        // the mouse for selecting text.
        Attach(edit, edit->viewport(), false);
        // When the form has an accessible name, each edit signals a name change on the form's
        // native widget.
        if (OwnerForm().AccessibleName)
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                             [this] { native::NotifyNameChanged(native::NativeOf(OwnerForm())); });
    } else {
        auto* edit = new QLineEdit(Q(text_), parent);
        edit->setFrame(borderStyle_ != 0);
        edit->setAutoFillBackground(true);
        Attach(edit, nullptr, false);
        if (OwnerForm().AccessibleName)
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [this] { native::NotifyNameChanged(native::NativeOf(OwnerForm())); });
    }
    // From here on Text and setText go to the editor, not to text_.
    text_.clear();
}

std::string TextBox::Text() const {
    if (!NativeIfMade()) return text_;
    // Multi-line text reads back with CR LF; single-line text is returned as it is.
    if (multiLine_) return FromEditor(static_cast<native::NoteEditor*>(NativeIfMade())->text());
    return static_cast<QLineEdit*>(NativeIfMade())->text().toStdString();
}

void TextBox::setText(const std::string& text) {
    // Before the editor exists the text is only stored; MakeNative hands it over.
    if (!NativeIfMade()) text_ = text;
    else if (multiLine_) static_cast<native::NoteEditor*>(NativeIfMade())->setText(ToEditor(text));
    else static_cast<QLineEdit*>(NativeIfMade())->setText(Q(text));
}

void TextBox::setBorderStyle(Integer style) {
    borderStyle_ = style;
    // Without an editor only the stored style changes; MakeNative reads it when it makes the
    // frame.
    if (!NativeIfMade()) return;
    if (multiLine_)
        static_cast<native::NoteEditor*>(NativeIfMade())->setFrameShape(style ? QFrame::StyledPanel : QFrame::NoFrame);
    else static_cast<QLineEdit*>(NativeIfMade())->setFrame(style != 0);
}

// CheckBox -------------------------------------------------------------------

CheckBox::CheckBox(Container& container, std::string name, int index)
    : VisualControl(container, std::move(name), index) {
    auto* box = new QCheckBox(native::NativeAccess::ClientWidget(container));
    box->setStyle(CheckBoxStyle());
    box->setAutoFillBackground(true);
    Attach(box, nullptr, false);
    // A click, the keyboard's or a screen reader's press, or a screen
    // reader's toggle (which flips the box with no click): the value follows
    // the box, and the Click event runs once. The program's own writes have
    // set the value before the box.
    QObject::connect(box, &QCheckBox::toggled, box, [this](bool on) {
        // setValue sets value_ before setCheckState emits toggled, so a write by the program stops
        // here and raises no Click.
        if ((value_ != 0) == on) return;
        setValue(on ? 1 : 0);
        if (OnClick) Fire(OwnerForm(), OnClick);
    });
    // A click on a grayed box ticks it without a toggle.
    QObject::connect(box, &QCheckBox::clicked, box, [this, box] {
        // From grey (2) to ticked gives 1, which differs, so the value follows and Click runs; if
        // toggled already caught the change, the values match and nothing runs twice.
        const Integer ticked = box->isChecked() ? 1 : 0;
        if (ticked == value_) return;
        setValue(ticked);
        if (OnClick) Fire(OwnerForm(), OnClick);
    });
}

void CheckBox::setCaption(const std::string& caption) {
    caption_ = caption;
    // The caption's width changed, so Place measures the room again.
    static_cast<QCheckBox*>(Native())->setText(Q(caption));
    Place();
}

// Our fonts run a little wider than the designed ones: the caption may take
// the room up to the container's edge rather than be cut. Measuring it needs
// the fonts, which wait until the form is first drawn: its window is then
// mapped without them.
void CheckBox::Place() {
    VisualControl::Place();
    QWidget* w = NativeIfMade();
    // Nothing is measured until the widget has a parent and the form has been drawn.
    if (!w || !w->parentWidget() || !OwnerForm().Exposed()) return;
    // Room is from the box's left edge to the parent's right edge: with a parent 200 wide, x 150
    // and a hint of 70, wanted is 50. The box only grows, never shrinks.
    const int room = w->parentWidget()->width() - w->x();
    const int wanted = std::min(w->sizeHint().width(), room);
    if (wanted > w->width()) w->resize(wanted, w->height());
}

void CheckBox::setValue(Integer value) {
    // Out of range raises the error and leaves the value unchanged.
    if (value < 0 || value > 2) errors::Raise(errors::errInvalidPropertyValue);
    value_ = value;
    auto* box = static_cast<QCheckBox*>(Native());
    // The box is tristate only while grey, so a click on a clear or ticked box only moves between
    // clear and ticked.
    box->setTristate(value == 2);
    box->setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

// PictureBox -----------------------------------------------------------------

PictureBox::PictureBox(Container& container, std::string name, int index)
    : VisualControl(container, std::move(name), index) {
    Attach(new native::PictureWidget(*this, native::NativeAccess::ClientWidget(container)));
}

// A bordered box's client area starts inside its 2-pixel edge.
int PictureBox::ClientOriginX() const { return borderStyle_ ? 2 : 0; }
int PictureBox::ClientOriginY() const { return borderStyle_ ? 2 : 0; }

void PictureBox::setBorderStyle(Integer style) {
    borderStyle_ = style;
    Native()->update();
}

void PictureBox::ApplyColours() {
    if (Native()) Native()->update();
}

// OptionButton ---------------------------------------------------------------

OptionButton::OptionButton(Container& container, std::string name, int index)
    : VisualControl(container, std::move(name), index) {
    auto* radio = new QRadioButton(native::NativeAccess::ClientWidget(container));
    // Exclusivity is kept by setValue, per container, instead of by Qt.
    radio->setAutoExclusive(false);
    radio->setAutoFillBackground(true);
    Attach(radio, nullptr, false);
    QObject::connect(radio, &QRadioButton::clicked, radio, [this, radio] {
        // Undoes Qt's own flip: the widget shows value_ until setValue runs through Fire, and a
        // click on the selected button leaves it selected.
        radio->setChecked(value_ != 0);
        if (!value_) Fire(OwnerForm(), [this] { setValue(True); });
    });
}

void OptionButton::setCaption(const std::string& caption) {
    caption_ = caption;
    static_cast<QRadioButton*>(Native())->setText(Q(caption));
}

void OptionButton::setValue(Boolean value) {
    auto* radio = static_cast<QRadioButton*>(Native());
    // Clearing touches only this button and raises no event.
    if (!value) {
        value_ = False;
        radio->setChecked(false);
        return;
    }
    // Click is raised only when the button was not already selected.
    const bool wasSelected = value_ != 0;
    for (Control* c : OwnerForm().Controls()) {
        auto* other = dynamic_cast<OptionButton*>(c);
        // Each other option button among the form's controls in this same container is cleared.
        if (other && other != this && &other->ContainerOf() == &ContainerOf()) other->setValue(False);
    }
    value_ = True;
    radio->setChecked(true);
    if (!wasSelected && OnClick) Fire(OwnerForm(), OnClick);
}

// CommandButton --------------------------------------------------------------

CommandButton::CommandButton(Container& container, std::string name, int index)
    : VisualControl(container, std::move(name), index) {
    auto* button = new QPushButton(native::NativeAccess::ClientWidget(container));
    Attach(button, nullptr, false);
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (OnClick) Fire(OwnerForm(), OnClick);
    });
}

// click() emits clicked, which runs OnClick, in place of the base MouseDown, MouseUp, Click
// sequence.
void CommandButton::Press() { static_cast<QPushButton*>(Native())->click(); }

void CommandButton::setCaption(const std::string& caption) {
    caption_ = caption;
    static_cast<QPushButton*>(Native())->setText(Q(caption));
}

// Timer ----------------------------------------------------------------------

Timer::Timer(Container& container, std::string name, int index) : Control(container, std::move(name), index) {}

// A timer still running is stopped when the control goes away.
Timer::~Timer() { Unloading(); }

void Timer::setEnabled(Boolean enabled) {
    enabled_ = enabled ? True : False;
    Restart();
}

void Timer::setInterval(Long milliseconds) {
    // Out of range raises the error and leaves the interval and the timer as they were.
    if (milliseconds < 0 || milliseconds > 65535) errors::Raise(errors::errInvalidPropertyValue);
    interval_ = milliseconds;
    Restart();
}

void Timer::Unloading() {
    // running_ 0 means no timer is running.
    if (running_) desktop::current().stopTimer(running_);
    running_ = 0;
}

void Timer::Restart() {
    // Any running timer stops first, so each change starts the count again; disabled, a zero
    // interval or Ended() leaves it stopped.
    Unloading();
    if (!enabled_ || interval_ <= 0 || Ended()) return;
    // Seconds of the clock are looked for at 1 s: a precise timer skips none.
    running_ = desktop::current().startTimer(interval_, interval_ <= 1000, [this] {
        // While the handler runs, commands are marked as coming from the timer.
        OriginScope timer(Origin::Timer);
        if (OnTimer) Fire(OwnerForm(), OnTimer);
    });
}

// CommonDialog ---------------------------------------------------------------

CommonDialog::CommonDialog(Container& container, std::string name) : Control(container, std::move(name)) {}

void CommonDialog::ShowColor() {
    // An empty result, a cancel, leaves Color as it was.
    if (auto chosen = desktop::current().chooseColor(static_cast<std::uint32_t>(color_))) {
        color_ = static_cast<Long>(*chosen);
    }
}

}  // namespace forms
