// The floor of our toolkit: what Qt itself costs for a program of this kind.
// One borderless window the launcher's size and one notification-area icon,
// on the same platform the program asks for, nothing else.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main() {
    static char arg0[] = "nimbet-floor", arg1[] = "-platform", arg2[] = "xcb";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    int argc = 3;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(257, 110);
    window.show();

    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x77, 0xBA, 0xF0));
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();

    return app.exec();
}
