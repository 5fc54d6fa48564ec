#pragma once
// The toolkit's running state, owned by the start-up (or by a test's fixture):
// the loaded forms, the tables the window calls keep, and the desktop they all
// talk to. While it lives it is the one the toolkit uses; each new one starts
// from nothing, so tests are isolated by construction.
#include <memory>

namespace desktop {
class Desktop;
}

namespace forms {

class Runtime {
public:
    explicit Runtime(desktop::Desktop& desktop);
    // Every form goes (their handlers no longer run), then the tables.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    struct State;   // the toolkit's side, in Application.cpp
    static State& Current();

private:
    std::unique_ptr<State> state_;
};

}  // namespace forms
