#pragma once
// Tells the user that another program holds the window key, Ctrl+Alt+N: on
// the standard error always, and where they see it and a screen reader speaks
// it, a desktop notification where a notification server answers.

namespace desktop::qt {

enum class KeyHeld {
    SecondKeyInstead,  // Ctrl+Alt+Shift+N does what Ctrl+Alt+N would
    NoKey,             // both are held: there is no window key
};

// Once the event loop runs, so that the launcher is on the screen first.
void TellKeyHeld(KeyHeld what);

}  // namespace desktop::qt
