#pragma once
// The standard controls.
#include <functional>
#include <string>

#include "platform/desktop/Desktop.h"
#include "platform/forms/Control.h"
#include "platform/forms/Types.h"

namespace forms {

class Label : public VisualControl {
public:
    Label(Container& container, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    Boolean AutoSize() const { return autoSize_; }
    void setAutoSize(Boolean autoSize);
    // 0 transparent, 1 opaque.
    Integer BackStyle() const { return backStyle_; }
    void setBackStyle(Integer style);
    bool TakesFocus() const override { return Pressable(); }

protected:
    void ApplyColours() override;
    void ApplyFont() override;

private:
    void Fit();
    std::string caption_;
    Boolean autoSize_ = False;
    Integer backStyle_ = 1;
};

class TextBox : public VisualControl {
public:
    TextBox(Container& container, std::string name, bool multiLine, int index = -1);
    // Line breaks read back as CR LF.
    std::string Text() const;
    void setText(const std::string& text);
    Boolean MultiLine() const { return multiLine_ ? True : False; }
    // 0 none, 1 fixed single.
    void setBorderStyle(Integer style);

protected:
    // The editor is made when the box is first shown (or asked for): a hidden
    // field costs no editor and no text layout.
    void MakeNative() override;

private:
    bool multiLine_;
    std::string text_;          // until the editor is made
    Integer borderStyle_ = 1;
};

class CheckBox : public VisualControl {
public:
    CheckBox(Container& container, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    // 0 clear, 1 ticked, 2 grey.
    Integer Value() const { return value_; }
    void setValue(Integer value);

    void FormExposed() override { Place(); }

protected:
    void Place() override;

private:
    std::string caption_;
    Integer value_ = 0;
};

class PictureBox : public VisualControl, public Container {
public:
    PictureBox(Container& container, std::string name, int index = -1);
    Form& OwnerForm() override { return VisualControl::OwnerForm(); }
    int ClientOriginX() const override;
    int ClientOriginY() const override;
    // 0 none, 1 fixed single (a sunken 2-pixel edge).
    Integer BorderStyle() const { return borderStyle_; }
    void setBorderStyle(Integer style);
    bool TakesFocus() const override { return Pressable(); }

protected:
    QWidget* ClientWidget() override { return Native(); }
    void ApplyColours() override;

private:
    Integer borderStyle_ = 1;
};

class OptionButton : public VisualControl {
public:
    OptionButton(Container& container, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    Boolean Value() const { return value_; }
    // True clears the other option buttons of the container and raises Click.
    void setValue(Boolean value);

private:
    std::string caption_;
    Boolean value_ = False;
};

class CommandButton : public VisualControl {
public:
    CommandButton(Container& container, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    void Press() override;

private:
    std::string caption_;
};

class Timer : public Control {
public:
    Timer(Container& container, std::string name, int index = -1);
    ~Timer() override;
    Boolean Enabled() const { return enabled_; }
    void setEnabled(Boolean enabled);
    Long Interval() const { return interval_; }
    void setInterval(Long milliseconds);
    std::function<void()> OnTimer;
    void Unloading() override;

private:
    void Restart();
    Boolean enabled_ = True;
    Long interval_ = 0;
    desktop::TimerId running_ = 0;
};

// The common dialog, used for its colour dialog.
class CommonDialog : public Control {
public:
    CommonDialog(Container& container, std::string name);
    // Modal; a confirmed colour becomes Color, a cancel leaves it unchanged.
    void ShowColor();
    Long Color() const { return color_; }
    void setColor(Long colour) { color_ = colour; }

private:
    Long color_ = 0;
};

}  // namespace forms
