// The icon's message decoder fed any sequence of the shell's mouse actions and
// of clock steps that tick its single-click timer, with the icon shown and
// hidden and its menu on and off on the way. Held throughout: a click follows
// its button's release at once; a hidden icon raises nothing; a right release
// with the menu on shows the menu instead of raising events; a single click
// comes once, 500 ms after a release that no second release followed within
// the interval, and never otherwise.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "QtFuzzHost.h"
#include "tray/ShellIcon.h"

namespace {

struct Event {
    int number;
    int button;
    long long at;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    fuzz::Round round;
    desktop::fake::FakeDesktop& fake = round.fake;
    ShellIcon icon(*round.host, "ShellIcon1");
    forms::PropertyBag bag;
    bag.WriteProperty("Visible", forms::True, forms::False);
    icon.Site(bag);
    std::vector<Event> events;
    for (int n : {ShellIcon::MouseMoveEvent, ShellIcon::MouseDownEvent, ShellIcon::MouseUpEvent,
                  ShellIcon::DblClickEvent, ShellIcon::ClickEvent, ShellIcon::SingleClickEvent})
        icon.Handle(n, [&events, &fake, n](forms::Integer& b) { events.push_back({n, b, fake.clockMs()}); });
    const desktop::TrayKey key{icon.hWnd(), 1};

    // The model of the single-click timer: a release starts it, a second one
    // within the interval stops it; when it runs out, one single click.
    bool pending = false;
    long long due = 0;
    long long singles = 0;

    using A = desktop::TrayAction;
    const A actions[] = {A::PointerMove, A::LeftDown,         A::LeftUp,     A::LeftDoubleClick, A::RightDown,
                         A::RightUp,     A::RightDoubleClick, A::MiddleDown, A::MiddleUp};
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        const std::size_t before = events.size();
        const std::size_t menusBefore = fake.menusShown.size();
        switch (op % 8) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: {
                const A action = actions[in.byte() % 9];
                const bool shown = fake.trayHas(key);
                const bool menu = icon.SysMenu() != forms::False;
                fake.deliverTray(key, action);
                const std::vector<Event> got(events.begin() + long(before), events.end());
                if (!shown) {
                    FUZZ_CHECK(got.empty());
                    break;
                }
                if (action == A::LeftUp) {
                    FUZZ_CHECK(got.size() == 2 && got[0].number == ShellIcon::MouseUpEvent &&
                               got[1].number == ShellIcon::ClickEvent && got[1].button == 1);
                    pending = !pending;
                    due = fake.clockMs() + 500;
                } else if (action == A::RightUp && menu) {
                    FUZZ_CHECK(got.empty() && fake.menusShown.size() == menusBefore + 1);
                } else if (action == A::RightUp) {
                    FUZZ_CHECK(got.size() == 2 && got[0].number == ShellIcon::MouseUpEvent &&
                               got[1].number == ShellIcon::ClickEvent && got[1].button == 2);
                } else if (action == A::MiddleDown || action == A::MiddleUp) {
                    FUZZ_CHECK(got.empty());
                } else {
                    FUZZ_CHECK(got.size() == 1 && got[0].number != ShellIcon::ClickEvent &&
                               got[0].number != ShellIcon::SingleClickEvent);
                }
                break;
            }
            case 5: {
                const long long until = fake.clockMs() + in.byte() * 8;  // up to about four intervals
                fake.advance(until - fake.clockMs());
                if (pending && due <= until) {
                    pending = false;
                    ++singles;
                    FUZZ_CHECK(events.size() == before + 1 && events.back().number == ShellIcon::SingleClickEvent &&
                               events.back().at == due && events.back().button == 1);
                } else {
                    FUZZ_CHECK(events.size() == before);
                }
                break;
            }
            case 6:
                icon.setSysMenu(in.byte() & 1 ? forms::True : forms::False);
                FUZZ_CHECK(events.size() == before);
                break;
            default:
                icon.setVisible(in.byte() & 1 ? forms::True : forms::False);
                FUZZ_CHECK(fake.trayHas(key) == (icon.Visible() != forms::False));
                FUZZ_CHECK(events.size() == before);
                break;
        }
    }
    long long counted = 0;
    for (const Event& e : events) counted += e.number == ShellIcon::SingleClickEvent;
    FUZZ_CHECK(counted == singles);
    return 0;
}
