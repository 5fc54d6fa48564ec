#pragma once
// The local time of day, as the desktop's clock gives it.
#include <ctime>

namespace forms {

std::tm Now();

}  // namespace forms
