#include "platform/desktop/Desktop.h"

#include <cassert>

namespace desktop {

namespace {
Installation* theInstallation = nullptr;
}

void install(Installation* installation) { theInstallation = installation; }
Installation* installed() { return theInstallation; }

Desktop& current() {
    assert(theInstallation && "no desktop installed");
    return theInstallation->desktop;
}

Point PrimaryOrigin() {
    const std::vector<Rect> all = current().screens();
    return all.empty() ? Point{} : Point{all.front().left, all.front().top};
}

}  // namespace desktop
