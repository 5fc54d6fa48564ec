// Nimbet Note ++: the toolkit starts with the launcher as the start-up form. A
// later start on the same desktop asks the running program through the
// launcher's own handlers: a plain start brings the launcher back as "Restore"
// does, --new-note makes a note as "Load" does, --quit ends it as "Exit" does.
#include "app/Form1.h"
#include "platform/forms/Application.h"
#include "platform/forms/CommandLine.h"

int main(int argc, char** argv) {
    const forms::CommandLine line = forms::ReadCommandLine(argc, argv);
    if (line.answered) return *line.answered;
    const forms::Requests requests = {
        {forms::kRestoreRequest, [] { forms::DefaultInstance<Form1>().restoring_Click(); }},
        {forms::kNewNoteRequest, [] { forms::DefaultInstance<Form1>().loadvis_Click(); }},
        {forms::kQuitRequest, [] { forms::DefaultInstance<Form1>().exit_Click(); }},
    };
    return forms::StartUp(line, []() -> forms::Form& { return forms::New<Form1>(); }, requests);
}
