#pragma once
// A forms host for the fuzz targets that need the toolkit: one QApplication on
// the offscreen platform, the fake desktop, and a loaded form to site controls on.
#include <QApplication>
#include <QCoreApplication>

#include "platform/desktop/fake/FakeDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace fuzz {

class HostForm : public forms::Form {
public:
    HostForm() : Form("Host") {}
};

inline desktop::FakeDesktop& Fake() {
    static desktop::FakeDesktop* fake = new desktop::FakeDesktop;  // lives as long as the process
    return *fake;
}

inline void StartQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // lives as long as the process
    desktop::install(&Fake());
}

// A fresh form for one input; everything goes again at its end.
class Round {
public:
    Round() {
        desktop::install(&Fake());
        host = &forms::New<HostForm>();
        forms::Load(*host);
    }
    ~Round() {
        forms::ResetForTests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    HostForm* host;
};

}  // namespace fuzz
