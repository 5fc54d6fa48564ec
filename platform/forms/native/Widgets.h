#pragma once
// The native widgets behind forms and the controls Qt has no match for.
#include <QPainter>
#include <QWidget>

namespace forms {
class Form;
class Label;
class PictureBox;
}  // namespace forms

namespace forms::native {

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form& form);
    Form& OwnerForm() const { return form_; }
    // The focus to the next (or previous) control in tab order.
    bool MoveFocus(bool forward) { return focusNextPrevChild(forward); }

    // Tells the form of its first exposure, before Qt paints it.
    void WatchExposure();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    Form& form_;
};

// A label or picture box, which can be made pressable: it then shows a focus
// rectangle while it has the focus from the keyboard (not after a click or
// the form's first focus), as the desktop's buttons do.
class DrawnWidget : public QWidget {
public:
    using QWidget::QWidget;
    bool ShowsFocus() const { return keyboardFocus_ && hasFocus(); }

protected:
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    bool keyboardFocus_ = false;
};

// The primary screen's logical DPI, which glyphs are sized by.
double LogicalDpi();

// A dotted rectangle just inside r, in a colour that shows on `under`.
void PaintFocus(QPainter& p, const QRect& r, const QColor& under);

class LabelWidget : public DrawnWidget {
public:
    LabelWidget(Label& label, QWidget* parent);
    Label& Control() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Label& label_;
};

class PictureWidget : public DrawnWidget {
public:
    PictureWidget(PictureBox& box, QWidget* parent);
    PictureBox& Control() const { return box_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PictureBox& box_;
};

}  // namespace forms::native
