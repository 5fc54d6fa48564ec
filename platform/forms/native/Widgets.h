#pragma once
// The native widgets behind forms and the controls Qt has no match for.
#include <QWidget>

namespace forms {

class Form;
class Label;
class PictureBox;

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form& form);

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
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    Form& form_;
};

class LabelWidget : public QWidget {
public:
    LabelWidget(Label& label, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Label& label_;
};

class PictureWidget : public QWidget {
public:
    PictureWidget(PictureBox& box, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PictureBox& box_;
};

}  // namespace forms
