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

Point PrimaryOrigin() {
    const std::vector<Rect> all = current().screens();
    return all.empty() ? Point{} : Point{all.front().left, all.front().top};
}

}  // namespace desktop
