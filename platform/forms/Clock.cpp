#include "platform/forms/Clock.h"

#include "platform/desktop/Desktop.h"

namespace forms {

std::tm Now() { return desktop::current().now(); }

}  // namespace forms
