// The icon's message decoder fed any sequence of the shell's mouse actions
// (as the window messages 512-520 they become) and of clock steps that tick
// its single-click timer, with the icon shown, hidden and its menu on or off
// on the way. Its events must keep their order: a click comes after its
// button went up, at most one single click per click, never a double click
// without a press.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "QtFuzzHost.h"
#include "tray/ShellIcon.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    fuzz::Round round;
    desktop::FakeDesktop& fake = fuzz::Fake();
    fake.menuAnswers.clear();
    ShellIcon icon(*round.host, "ShellIcon1");
    forms::PropertyBag bag;
    bag.WriteProperty("Visible", forms::True, forms::False);
    icon.Site(bag);
    long downs = 0, ups = 0, clicks = 0, singles = 0, doubles = 0;
    icon.Handle(ShellIcon::MouseDownEvent, [&](forms::Integer&) { ++downs; });
    icon.Handle(ShellIcon::MouseUpEvent, [&](forms::Integer&) { ++ups; });
    icon.Handle(ShellIcon::ClickEvent, [&](forms::Integer&) { ++clicks; });
    icon.Handle(ShellIcon::SingleClickEvent, [&](forms::Integer&) { ++singles; });
    icon.Handle(ShellIcon::DblClickEvent, [&](forms::Integer&) { ++doubles; });
    using A = desktop::TrayAction;
    const A actions[] = {A::PointerMove, A::LeftDown,  A::LeftUp,    A::LeftDoubleClick, A::RightDown,
                         A::RightUp,     A::RightDoubleClick, A::MiddleDown, A::MiddleUp};
    for (int step = 0; step < 256 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        switch (op % 8) {
        case 0: case 1: case 2: case 3: case 4:
            fake.deliverTray({icon.hWnd(), 1}, actions[in.byte() % 9]);
            break;
        case 5:
            fake.advance(in.byte() * 8);  // up to about two timer periods
            break;
        case 6:
            icon.setSysMenu(in.byte() & 1 ? forms::True : forms::False);
            break;
        default:
            icon.setVisible(in.byte() & 1 ? forms::True : forms::False);
            break;
        }
        FUZZ_CHECK(singles <= clicks);
        FUZZ_CHECK(clicks <= ups);
        FUZZ_CHECK(doubles <= downs);
    }
    fake.advance(2000);
    FUZZ_CHECK(singles <= clicks);
    return 0;
}
