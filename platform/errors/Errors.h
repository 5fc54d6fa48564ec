#pragma once
// The toolkit's run-time errors: a number carried by an exception. They sit
// below the window calls, which raise them too (a missing entry point).
#include <stdexcept>

namespace errors {

enum ErrorNumber : int {
    errInvalidProcedureCall = 5,
    errOverflow = 6,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errNoObject = 91,
    errInvalidPropertyValue = 380,
    errNoSuchProperty = 438,
    errEntryPointMissing = 453,
};

class ToolkitError : public std::runtime_error {
public:
    explicit ToolkitError(int number);
    int Number() const { return number_; }

private:
    int number_;
};

[[noreturn]] void Raise(int number);

}  // namespace errors
