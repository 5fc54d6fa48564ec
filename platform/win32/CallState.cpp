#include "platform/win32/CallState.h"

#include <cassert>

namespace win32 {

// Only the toolkit's runtime installs, and its state is a CallState.
CallState& Current() {
    desktop::Installation* installed = desktop::installed();
    assert(installed && "no toolkit runtime");
    return static_cast<CallState&>(*installed);
}

}  // namespace win32
