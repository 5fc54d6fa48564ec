// The floor of our toolkit: what Qt itself costs for a program of this kind.
// One borderless window the launcher's size and one notification-area icon,
// on the same platform the program asks for, nothing else.
//
//   nimbet-floor             the start, memory and idle floor
//   nimbet-floor --create    the same window, in the launcher's corner, with
//                            a button where the launcher's Create button is
//                            that opens an empty window of a note's kind:
//                            borderless, its size, translucent, no taskbar
//                            entry (the floor of note creation)
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Qt has no call for it: the state goes on the native window before its map.
void SkipTaskbar(QWidget& w) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t states[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w.winId()), Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        2, states);
}

}  // namespace

int main(int argc, char** argv) {
    const bool create = argc > 1 && std::strcmp(argv[1], "--create") == 0;
    static char arg0[] = "nimbet-floor", arg1[] = "-platform", arg2[] = "xcb";
    static char* qtArgv[] = {arg0, arg1, arg2, nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The launcher: 3855 x 1650 twips at 15 twips a pixel.
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(257, 110);
    if (create) {
        const QRect work = app.primaryScreen()->availableGeometry();
        window.move(work.right() + 1 - window.width(), work.bottom() + 1 - window.height());
        // Create: twips (150, 1200), 1095 x 270.
        auto* button = new QPushButton("Create", &window);
        button->setGeometry(10, 80, 73, 18);
        QObject::connect(button, &QPushButton::clicked, [] {
            auto* note = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
            note->resize(149, 135);
            note->setWindowOpacity(150.0 / 255);
            SkipTaskbar(*note);
            note->show();
        });
    }
    window.show();

    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x77, 0xBA, 0xF0));
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();

    return app.exec();
}
