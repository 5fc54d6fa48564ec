#include "platform/forms/CommandOrigin.h"

namespace forms {

namespace {
Origin current = Origin::Other;
}

Origin CurrentOrigin() { return current; }

OriginScope::OriginScope(Origin origin) : previous_(current) { current = origin; }
OriginScope::~OriginScope() { current = previous_; }

}  // namespace forms
