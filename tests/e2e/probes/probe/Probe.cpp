/*
 * Opens the command source (the FIFO named in argv[1], else non-blocking standard input), starts a
 * QApplication forced onto xcb, and installs the real desktop into the forms runtime before setUp
 * builds the probe. A socket notifier then collects the incoming bytes, splits them into lines and
 * answers each through the handler, flushing stdout after every line.
 */
#include "probe/Probe.h"

#include "platform/desktop/qt/QtDesktop.h"
#include "platform/forms/Runtime.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

namespace e2e {

void say(const QByteArray& tag, const QString& text) {
    std::printf("%s %s\n", tag.constData(), text.toUtf8().constData());
    std::fflush(stdout);
}

void report(const QString& text) { say("event", text); }

int runProbe(int argc, char** argv, const std::function<Handler(desktop::qt::QtDesktop&)>& setUp) {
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
    // As the program does: always X11, whatever the environment asks.
    static char arg0[] = "e2e_probe", arg1[] = "-platform", arg2[] = "xcb";
    // QApplication keeps references to argc and argv for its whole life, so they are static.
    static char* qtArgv[] = {argv[0] ? argv[0] : arg0, arg1, arg2, nullptr};
    static int qtArgc = 3;
    QApplication app(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::setlocale(LC_ALL, "");
    desktop::qt::QtDesktop real;
    forms::Runtime runtime(real);
    const Handler handle = setUp(real);

    QByteArray pending;
    QSocketNotifier commands(fd, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buf[512];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) pending.append(buf, n);
        // A read of zero on standard input means end of file. The FIFO, held open for writing as
        // well, never reads zero.
        if (n == 0 && fd == 0) commands.setEnabled(false);  // standard input closed
        qsizetype eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            Command command;
            command.line = pending.left(eol);
            pending.remove(0, eol + 1);
            QList<QByteArray> words = command.line.simplified().split(' ');
            // Blank lines and lines without a command get no answer. For example, "a7 visible 1"
            // gives tag a7 and args visible, 1.
            if (words.size() < 2 || words[0].isEmpty()) continue;
            command.tag = words.takeFirst();
            command.args = words;
            say(command.tag, handle(command));
        }
    });
    report("ready");
    return app.exec();
}

}  // namespace e2e
