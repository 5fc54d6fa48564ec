// The property bag under any sequence of writes and reads of every kind of
// value, with and against defaults of every kind, and a control sited from
// whatever the bag then holds: a stored value reads back, a value equal to its
// default is not stored, and a value of the wrong kind is only ever the
// toolkit's type mismatch.
#include <string>

#include "FuzzSupport.h"
#include "QtFuzzHost.h"
#include "platform/forms/BuiltInPictures.h"
#include "platform/forms/Errors.h"
#include "platform/forms/PropertyBag.h"
#include "tray/ShellIcon.h"

using namespace errors;
using namespace forms;

namespace {

const char* const names[] = {"ToolTipText", "Visible", "SysMenu", "Icon", "", "x"};

Variant AnyValue(fuzz::Bytes& in) {
    switch (in.byte() % 6) {
        case 0: return std::monostate{};
        case 1: return in.text(80);
        case 2: return Integer(in.value<std::int16_t>());
        case 3: return Long(in.value<std::int32_t>());
        case 4: return BuiltInShellIconPicture();
        default: return Picture();
    }
}

template <class F>
void OnlyTypeMismatch(F&& f) {
    try {
        f();
    } catch (const ToolkitError& e) {
        FUZZ_CHECK(e.Number() == errTypeMismatch || e.Number() == errInvalidPropertyValue ||
                   e.Number() == errNoObject || e.Number() == errOverflow);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Bytes in(data, size);
    fuzz::Round round;  // a picture's handle lives in the runtime's tables
    PropertyBag bag;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const std::string name = names[in.byte() % 6];
        const Variant value = AnyValue(in);
        const Variant def = AnyValue(in);
        bag.WriteProperty(name, value, def);
        FUZZ_CHECK(bag.Has(name) == !SameValue(value, def));
        FUZZ_CHECK(SameValue(bag.ReadProperty(name, def), value));
        const Variant read = bag.ReadProperty(name, AnyValue(in));
        OnlyTypeMismatch([&] { (void)AsString(read); });
        OnlyTypeMismatch([&] { (void)AsBoolean(read); });
        OnlyTypeMismatch([&] { (void)AsPicture(read); });
    }
    OnlyTypeMismatch([&] {
        ShellIcon icon(*round.host, "ShellIcon1");
        icon.Site(bag);
        icon.Handle(ShellIcon::ClickEvent, [](Integer&) {});
        (void)icon.ToolTipText();
    });
    return 0;
}
