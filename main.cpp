// Nimbet Note ++: the toolkit starts with the launcher as the start-up form; a
// second start on the same desktop brings the launcher back as "Restore" does.
#include "app/Form1.h"
#include "platform/forms/Application.h"
#include "platform/forms/CommandLine.h"

int main(int argc, char** argv) {
    if (const auto answered = forms::AnswerCommandLine(argc, argv)) return *answered;
    return forms::StartUp([]() -> forms::Form& { return forms::New<Form1>(); },
                          [] { forms::DefaultInstance<Form1>().restoring_Click(); });
}
