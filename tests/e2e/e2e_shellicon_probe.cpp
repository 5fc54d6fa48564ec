// Hosts one ShellIcon on the real desktop for the end-to-end tests.
//
//   e2e_shellicon_probe [FIFO]
//
// Commands come one a line through FIFO (standard input without one) as
// "TAG COMMAND ARGS..."; each is answered on stdout as "TAG ANSWER...".
// The control's events are printed as they are raised:
//   "event MS NAME BUTTON"   MS: milliseconds of the monotonic clock
// and "event ready" once the control exists.
//
//   visible 0|1    the control's Visible
//   tip TEXT...    the control's ToolTipText (the rest of the line)
//   traygeom       x y width height of the icon as the panel shows it
//   traytip        the tooltip the notification-area icon carries
//   shown          the text of the tooltip on the screen, or "none"
//   end            ends the program as the toolkit's End does
#include <QApplication>
#include <QSocketNotifier>
#include <QToolTip>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

#include "platform/desktop/QtDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/BuiltInPictures.h"
#include "platform/forms/Form.h"
#include "tray/ShellIcon.h"

namespace {

desktop::QtDesktop* desk = nullptr;

void say(const std::string& tag, const std::string& text) {
    std::printf("%s %s\n", tag.c_str(), text.c_str());
    std::fflush(stdout);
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

std::string run(Host& host, const QByteArray& line) {
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray cmd = words.value(1);
    if (cmd == "visible") {
        host.ShellIcon1.setVisible(words.value(2) == "0" ? forms::False : forms::True);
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
    if (cmd == "traygeom") {
        const QRect r = desk->trayGeometry(host.key());
        return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    if (cmd == "traytip") return desk->trayToolTip(host.key()).toStdString();
    if (cmd == "shown") return QToolTip::isVisible() ? QToolTip::text().toStdString() : "none";
    if (cmd == "end") {
        say(words.value(0).toStdString(), "ending");
        forms::End();
    }
    return "error unknown command";
}

}  // namespace

int main(int argc, char** argv) {
    int fd = 0;
    if (argc > 1) {
        // Read and write, so that the pipe never reads as closed between writers.
        fd = ::open(argv[1], O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            std::perror(argv[1]);
            return 2;
        }
    } else {
        ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    }
    // As the program does: always X11.
    static char arg0[] = "e2e_shellicon_probe", arg1[] = "-platform", arg2[] = "xcb";
    static char* qtArgv[] = {arg0, arg1, arg2, nullptr};
    static int qtArgc = 3;
    QApplication app(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::setlocale(LC_ALL, "");
    desktop::QtDesktop real;
    desk = &real;
    desktop::install(&real);

    Host& host = forms::New<Host>();
    forms::Load(host);

    QByteArray pending;
    QSocketNotifier commands(fd, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buf[512];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) pending.append(buf, n);
        if (n == 0 && fd == 0) commands.setEnabled(false);  // standard input closed
        int eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(eol);
            pending.remove(0, eol + 1);
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() < 2) continue;
            say(words[0].toStdString(), run(host, line));
        }
    });
    say("event", "ready");
    return app.exec();
}
