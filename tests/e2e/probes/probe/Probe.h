// The start-up every e2e probe shares: a Qt application on X11 with the real
// desktop seam installed, taking commands one a line as "TAG COMMAND ARGS..."
// and answering each on stdout as "TAG ANSWER"; what happens by itself is
// printed as "event ...", and "event ready" once commands are taken.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace desktop::qt {
class QtDesktop;
}

namespace e2e {

struct Command {
    QByteArray tag;
    QList<QByteArray> args;  // the words after the tag
    QByteArray line;         // the line as sent, inner spaces kept

    QByteArray arg(int i) const { return args.value(i); }
};

using Handler = std::function<QString(const Command&)>;

// Prints "TAG TEXT" at once.
void say(const QByteArray& tag, const QString& text);
// Prints "event TEXT" at once.
void report(const QString& text);

// Runs a probe: commands from the FIFO named in argv[1], else from standard
// input. setUp gets the installed desktop, builds what the probe hosts and
// returns the handler of its commands. Returns the exit code.
int runProbe(int argc, char** argv, const std::function<Handler(desktop::qt::QtDesktop&)>& setUp);

}  // namespace e2e
