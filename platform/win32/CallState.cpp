#include "platform/win32/CallState.h"

#include <cassert>

namespace win32 {

namespace {
CallState* installed = nullptr;
}

CallState& Current() {
    assert(installed && "no toolkit runtime");
    return *installed;
}

void Install(CallState* state) { installed = state; }

}  // namespace win32
