// Hosts one ShellIcon on the real desktop for the end-to-end tests.
//
//   e2e_shellicon_probe [FIFO]
//
// Commands and answers as every probe takes them (probe/Probe.h). The
// control's events are printed as they are raised:
//   "event MS NAME BUTTON"   MS: milliseconds of the monotonic clock
// and "event ready" once the control exists.
//
//   visible 0|1    the control's Visible
//   tip TEXT...    the control's ToolTipText (the rest of the line)
//   traygeom       x y width height of the icon as the panel shows it
//   traytip        the tooltip the notification-area icon carries
//   shown          the text of the tooltip on the screen, or "none"
//   end            ends the program as the toolkit's End does
#include <QToolTip>

#include <chrono>
#include <string>

#include "platform/desktop/qt/QtDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/BuiltInPictures.h"
#include "platform/forms/Form.h"
#include "probe/Probe.h"
#include "tray/ShellIcon.h"

namespace {

desktop::qt::QtDesktop* desk = nullptr;

void say(const std::string& tag, const std::string& text) {
    e2e::say(QByteArray::fromStdString(tag), QString::fromStdString(text));
}

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The form that holds the control; never shown, as the launcher's icon needs
// no window of its own on the screen.
class Host : public forms::Form {
public:
    Host() : Form("Host"), ShellIcon1(*this, "ShellIcon1") {
        setBorderStyle(0);
        setShowInTaskbar(forms::False);
        ShellIcon1.setIcon(forms::BuiltInShellIconPicture());
        const char* names[] = {"", "MouseMove", "MouseDown", "MouseUp", "DblClick", "Click", "SingleClick"};
        for (int number = ShellIcon::MouseMoveEvent; number <= ShellIcon::SingleClickEvent; ++number) {
            const std::string name = names[number];
            ShellIcon1.Handle(number, [name](forms::Integer& Button) {
                say("event", std::to_string(nowMs()) + " " + name + " " + std::to_string(Button));
            });
        }
    }

    desktop::TrayKey key() const { return {ShellIcon1.hWnd(), 1}; }

    ShellIcon ShellIcon1;
};

std::string run(Host& host, const e2e::Command& command) {
    const QByteArray& line = command.line;
    const QByteArray cmd = command.arg(0);
    if (cmd == "visible") {
        host.ShellIcon1.setVisible(command.arg(1) == "0" ? forms::False : forms::True);
        return "ok";
    }
    if (cmd == "tip") {
        // The text as given, inner spaces kept: everything after "TAG tip ".
        const qsizetype at = line.indexOf(" tip");
        QByteArray text = line.mid(at + 4);
        if (text.startsWith(' ')) text.remove(0, 1);
        host.ShellIcon1.setToolTipText(text.toStdString());
        return "ok";
    }
    if (cmd == "traytip") return desk->trayToolTip(host.key()).toStdString();
    if (cmd == "shown") return QToolTip::isVisible() ? QToolTip::text().toStdString() : "none";
    if (cmd == "end") {
        say(command.tag.toStdString(), "ending");
        forms::End();
    }
    return "error unknown command";
}

}  // namespace

int main(int argc, char** argv) {
    return e2e::runProbe(argc, argv, [](desktop::qt::QtDesktop& real) {
        desk = &real;
        Host& host = forms::New<Host>();
        forms::Load(host);
        return e2e::Handler(
            [&host](const e2e::Command& command) { return QString::fromStdString(run(host, command)); });
    });
}
