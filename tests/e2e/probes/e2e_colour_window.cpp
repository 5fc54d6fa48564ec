// A test client for the desktop harness: a borderless window of one colour.
//
//   e2e_colour_window #RRGGBB X Y [W H] [--opacity A] [--tray] [--title T]
//
// Maps the window at (X, Y), W x H pixels (200 x 150 unless given), with
// _NET_WM_WINDOW_OPACITY at A/255 when asked, and with --tray also puts an
// icon of the same colour in the notification area. Prints "window <id>"
// once shown, and "tray <0|1>" with --tray (whether a tray was there).
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

int usage() {
    std::fprintf(stderr, "usage: e2e_colour_window #RRGGBB X Y [W H] [--opacity 0-255] [--tray] [--title T]\n");
    return 2;
}

std::optional<int> toInt(const QString& s, int lo, int hi) {
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok || v < lo || v > hi) return std::nullopt;
    return v;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    QStringList pos;
    std::optional<int> opacity;
    bool tray = false;
    QString title = QStringLiteral("e2e colour window");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--tray")) {
            tray = true;
        } else if (a == QLatin1String("--opacity") && i + 1 < args.size()) {
            opacity = toInt(args[++i], 0, 255);
            if (!opacity) return usage();
        } else if (a == QLatin1String("--title") && i + 1 < args.size()) {
            title = args[++i];
        } else {
            pos << a;
        }
    }
    if (pos.size() != 3 && pos.size() != 5) return usage();
    const QColor colour = QColor::fromString(pos[0]);
    const auto x = toInt(pos[1], -10000, 10000), y = toInt(pos[2], -10000, 10000);
    const auto w = pos.size() == 5 ? toInt(pos[3], 1, 10000) : std::optional<int>(200);
    const auto h = pos.size() == 5 ? toInt(pos[4], 1, 10000) : std::optional<int>(150);
    if (!colour.isValid() || !x || !y || !w || !h) return usage();

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(title);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, colour);
    window.setPalette(pal);
    window.setGeometry(*x, *y, *w, *h);
    if (opacity) window.setWindowOpacity(*opacity / 255.0);
    window.show();
    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));

    QSystemTrayIcon icon;
    if (tray) {
        QPixmap pm(22, 22);
        pm.fill(colour);
        icon.setIcon(QIcon(pm));
        icon.setToolTip(title);
        icon.show();
        std::printf("tray %d\n", QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0);
    }
    std::fflush(stdout);
    return app.exec();
}
