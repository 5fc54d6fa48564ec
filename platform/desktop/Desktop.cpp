#include "platform/desktop/Desktop.h"

#include <cassert>

namespace desktop {

namespace {
Desktop* installed = nullptr;
}

Desktop& current() {
    assert(installed && "no desktop installed");
    return *installed;
}

void install(Desktop* desktop) { installed = desktop; }

}  // namespace desktop
