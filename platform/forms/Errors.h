#pragma once
// The toolkit's two error modes, over its run-time errors.
#include <utility>

#include "platform/errors/Errors.h"

namespace forms {

// Skip-on-error: each statement handed to it runs alone; a failing one is skipped
// and its error number kept for a later test. Creating one clears the error.
class SkipOnError {
public:
    template <class Statement>
    void operator()(Statement&& statement) {
        try {
            std::forward<Statement>(statement)();
        } catch (const errors::ToolkitError& e) {
            number_ = e.Number();
        }
    }
    int Number() const { return number_; }

private:
    int number_ = 0;
};

// Stop-on-error: the routine runs until the first failure and then gives its
// failure value.
template <class Result, class Body>
Result StopOnError(Result failure, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const errors::ToolkitError&) {
        return failure;
    }
}

}  // namespace forms
