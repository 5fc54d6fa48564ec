#pragma once
// The toolkit's run-time errors and its two error modes.
#include <stdexcept>
#include <string>
#include <utility>

namespace forms {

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

// Skip-on-error: each statement handed to it runs alone; a failing one is skipped
// and its error number kept for a later test. Creating one clears the error.
class SkipOnError {
public:
    template <class Statement>
    void operator()(Statement&& statement) {
        try {
            std::forward<Statement>(statement)();
        } catch (const ToolkitError& e) {
            number_ = e.Number();
        }
    }
    int Number() const { return number_; }
    void Clear() { number_ = 0; }

private:
    int number_ = 0;
};

// Stop-on-error: the routine runs until the first failure and then gives its
// failure value.
template <class Result, class Body>
Result StopOnError(Result failure, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const ToolkitError&) {
        return failure;
    }
}

}  // namespace forms
