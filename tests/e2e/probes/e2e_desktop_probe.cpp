// Drives the real desktop seam (QtDesktop) for the end-to-end tests.
//
//   e2e_desktop_probe [FIFO]
//
// Commands and answers as every probe takes them (probe/Probe.h); things that
// happen by themselves (tray messages, presses, close requests) are printed
// as "event ...".
//
//   window SKIP        a frameless 300x200 window at (100,100); answers its X id
//   show | plainshow | hide
//   opacity N          N/255
//   above 0|1
//   press move|resize|none   what a left press in the window starts
//   geometry           x y width height, as Qt has it
//   winid
//   tray add|addmenu|modify|delete | traygeom   (addmenu: a menu on right click)
//   panel | screen | pointer
//   menu               entries First, -, Greyed (disabled), Last at the pointer
//   color BBGGRR       hex, 0x00BBGGRR
//   timers             a timer that stops itself and starts another
//   closehandler       on a close request: print it, delete the icon, end
//   end
#include "platform/desktop/qt/NativeWindows.h"
#include "platform/desktop/qt/QtDesktop.h"
#include "platform/desktop/qt/TypeConversions.h"
#include "platform/win32/WindowMessages.h"
#include "probe/Probe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace {

using e2e::report;
using e2e::say;

desktop::qt::QtDesktop* desk = nullptr;
const desktop::TrayKey trayKey{1, 7};
const desktop::WindowId kWindowId = 1;

QString rect(const QRect& r) { return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QImage trayImage(QColor colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(2, 2, 12, 12, colour);
    return image;
}

class Window : public QWidget {
public:
    QString pressAction = "none";

    Window() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0x77, 0xBA, 0xF0));
        setPalette(pal);
        setMinimumSize(60, 40);
        setGeometry(100, 100, 300, 200);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        report("pressed " + pressAction);
        if (pressAction == "move") {
            desk->releaseCapture();
            desk->startSystemMove(kWindowId);
        } else if (pressAction == "resize") {
            desk->releaseCapture();
            desk->startSystemResize(kWindowId, desktop::BottomEdge | desktop::RightEdge);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) report("released");
    }
};

std::unique_ptr<Window> window;

QString run(const e2e::Command& command) {
    const QByteArray& tag = command.tag;
    const QByteArray cmd = command.arg(0);
    const QByteArray arg = command.arg(1);
    if (cmd == "window") {
        window = std::make_unique<Window>();
        desktop::qt::NameWindow(window.get(), kWindowId);
        desk->prepareTopLevel(kWindowId, arg != "0");
        return QString::number(window->winId());
    }
    if (cmd == "tray") {
        if (arg == "add" || arg == "addmenu") {
            // addmenu: a right click opens a modal menu from the icon's message.
            const bool menu = arg == "addmenu";
            desk->trayAdd(
                trayKey, desktop::qt::FromQImage(trayImage(Qt::red)), "probe icon", [menu](desktop::TrayAction action) {
                    report("tray " + QString::number(win32::MouseMessageOf(action)));
                    if (menu && action == desktop::TrayAction::RightUp)
                        report("menu " +
                               QString::number(desk->popupMenu({{"Show", true}, {"Exit", true}}, desk->pointer())));
                });
        } else if (arg == "modify")
            desk->trayModify(trayKey, desktop::qt::FromQImage(trayImage(Qt::blue)), "probe icon, changed");
        else if (arg == "delete") desk->trayDelete(trayKey);
        else return "error unknown tray command";
        return "ok";
    }
    if (cmd == "panel") {
        const auto p = desk->panel();
        return p ? QString("%1 %2").arg(p->edge).arg(rect(desktop::qt::ToQRect(p->rect))) : QString("none");
    }
    if (cmd == "screen") {
        const auto s = desk->screen();
        return QString("%1 %2 %3 %4").arg(s.widthTwips).arg(s.heightTwips).arg(s.twipsPerPixelX).arg(s.twipsPerPixelY);
    }
    if (cmd == "pointer") {
        const QPoint p = desktop::qt::ToQPoint(desk->pointer());
        return QString("%1 %2").arg(p.x()).arg(p.y());
    }
    if (cmd == "menu") {
        say(tag, "open");
        const int chosen = desk->popupMenu({{"First", true}, {"-", true}, {"Greyed", false}, {"Last", true}},
                                           desk->pointer());
        return QString::number(chosen);
    }
    if (cmd == "color") {
        say(tag, "open");
        bool ok = false;
        const auto chosen = desk->chooseColor(arg.toUInt(&ok, 16));
        return chosen ? QString::number(*chosen, 16).rightJustified(6, '0') : QString("cancel");
    }
    if (cmd == "timers") {
        // The first timer stops itself on its third tick and starts a second,
        // which stops itself (and an id never given out) on its second tick.
        auto first = std::make_shared<int>(0);
        auto firstId = std::make_shared<desktop::TimerId>(0);
        *firstId = desk->startTimer(5, true, [tag, first, firstId] {
            if (++*first < 3) return;
            desk->stopTimer(*firstId);
            auto second = std::make_shared<int>(0);
            auto secondId = std::make_shared<desktop::TimerId>(0);
            *secondId = desk->startTimer(5, false, [tag, first, second, secondId] {
                if (++*second < 2) return;
                desk->stopTimer(*secondId);
                desk->stopTimer(*secondId);
                desk->stopTimer(123456);
                say(tag, QString("first %1 second %2").arg(*first).arg(*second));
            });
        });
        return "started";
    }
    if (cmd == "closehandler") {
        desk->onCloseRequest([] {
            report("close-request");
            desk->trayDelete(trayKey);
            desk->endProgram();
        });
        return "ok";
    }
    if (cmd == "end") {
        say(tag, "ending");
        desk->endProgram();
    }
    if (!window) return "error no window";
    if (cmd == "show") desk->showWithoutActivating(kWindowId);
    else if (cmd == "plainshow") window->show();
    else if (cmd == "hide") window->hide();
    else if (cmd == "opacity") desk->setOpacity(kWindowId, arg.toDouble() / 255.0);
    else if (cmd == "above") desk->setKeepAbove(kWindowId, arg != "0");
    else if (cmd == "press") window->pressAction = QString::fromLatin1(arg);
    else if (cmd == "geometry") return rect(QRect(window->pos(), window->size()));
    else if (cmd == "winid") return QString::number(window->winId());
    else return "error unknown command";
    return "ok";
}

}  // namespace

int main(int argc, char** argv) {
    return e2e::runProbe(argc, argv, [](desktop::qt::QtDesktop& real) {
        desk = &real;
        return e2e::Handler(run);
    });
}
