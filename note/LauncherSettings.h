#pragma once
// The launcher as a note reads it at its Load: the launcher's controls that
// hold the settings new notes take, by their names there. The launcher offers
// them; a note finds the one launcher among the loaded forms itself, so the
// note needs nothing of the launcher's own code.
#include "platform/forms/Controls.h"

struct LauncherSettings {
    const forms::TextBox& Text1;        // the opacity of new notes
    const forms::PictureBox& Picture1;  // their back colour
    const forms::PictureBox& Picture2;  // their text colour
    const forms::CheckBox& Check1;      // whether they start on top
};

class NoteSettingsSource {
public:
    virtual LauncherSettings NoteSettings() const = 0;

protected:
    ~NoteSettingsSource() = default;
};
