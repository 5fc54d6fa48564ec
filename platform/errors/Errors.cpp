#include "platform/errors/Errors.h"

#include <string>

namespace errors {

ToolkitError::ToolkitError(int number)
    : std::runtime_error("toolkit error " + std::to_string(number)), number_(number) {}

void Raise(int number) { throw ToolkitError(number); }

}  // namespace errors
