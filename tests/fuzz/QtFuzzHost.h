#pragma once
// A forms host for the fuzz targets that need the toolkit: one QApplication on
// the offscreen platform for the process, and for each input a fresh fake
// desktop and a loaded form to site controls on.
#include <QApplication>
#include <QCoreApplication>

#include "platform/desktop/fake/FakeDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/Runtime.h"

namespace fuzz {

class HostForm : public forms::Form {
public:
    HostForm() : Form("Host") {}
};

inline void StartQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
}

// One input's world: a fake desktop and a toolkit runtime of its own, so that
// nothing (the fake's records, the runtime's tables) grows from one input to
// the next; every form and control goes with it.
class Round {
public:
    Round() : runtime(fake) {
        host = &forms::New<HostForm>();
        forms::Load(*host);
    }
    desktop::fake::FakeDesktop fake;
    forms::Runtime runtime;
    HostForm* host;
};

}  // namespace fuzz

// Each target including this host is a program of its own: the toolkit starts
// once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQt();
    return 0;
}
