#pragma once
// A note: a captionless translucent window with its text, a title strip of five
// glyph buttons, a size grip and a reminder panel.
#include "platform/forms/ControlArray.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

class Form2 : public forms::Form {
public:
    Form2();

    forms::TextBox Text1;
    // The title strip: 0 close, 1 roll up/down, 2 on top, 3 hide, 4 reminders.
    forms::ControlArray<forms::Label> Label2;
    forms::Label Label1;   // size grip
    // The reminder panel, created last so that it lies above the rest.
    forms::PictureBox Picture1;
    forms::OptionButton Option1;
    forms::TextBox Text2;
    forms::Label Label3;
    forms::OptionButton Option2;
    forms::TextBox Text3;
    forms::OptionButton Option3;
    forms::Label Label4;
    forms::Timer Timer1;

    // The height before the last roll-up, in whole twips.
    forms::Long m_RestoreHeight = 0;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_MouseMove(forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y) override;
    void Text1_MouseMove(forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y);
    void Label2_MouseDown(int Index, forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y);
    void Label2_MouseUp(int Index, forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y);
    void Label1_MouseDown(forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y);
    void Label1_MouseMove(forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y);
    void Label4_MouseDown(forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y);
    void Label4_MouseUp(forms::Integer Button, forms::Integer Shift, forms::Single X, forms::Single Y);
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Timer1_Timer();

private:
    void Design();
    void Wire();
    void RollUpOrDown();
    void ToggleOnTop();
    void StartSystemMove();
    void Remind();
};
