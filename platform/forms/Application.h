#pragma once
// The toolkit's run time: the loaded forms, loading and unloading, event
// delivery, the end of the program and the start-up.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/forms/CommandLine.h"
#include "platform/forms/Errors.h"
#include "platform/forms/Form.h"

namespace forms {

// Runs an event handler as the toolkit does: not at all once the program has
// ended or its form is gone; a failure that reaches the toolkit is dropped.
void Fire(const std::function<void()>& handler);
void Fire(Form& form, const std::function<void()>& handler);

// Takes ownership of a new form instance, kept until it is unloaded.
Form& Adopt(std::unique_ptr<Form> form);

template <class F>
F& New() {
    auto form = std::make_unique<F>();
    F& ref = *form;
    Adopt(std::move(form));
    return ref;
}

void Load(Form& form);
void Unload(Form& form);
// Ends the program at once: no further event on any window.
void End();
bool Ended();

// Every loaded form, in order of creation.
std::vector<Form*> Forms();

// The first instance of a form class (or of a form with that base), as code
// that names the class means it.
Form* FindDefault(const std::function<bool(Form&)>& matches);
template <class F>
F& DefaultInstance() {
    Form* f = FindDefault([](Form& x) { return dynamic_cast<F*>(&x) != nullptr; });
    if (!f) errors::Raise(errors::errNoObject);
    return dynamic_cast<F&>(*f);
}

// Deletes forms unloaded since the last call (they are kept while their own
// handlers may still run); the event loop calls it.
void CollectUnloaded();

// What a later start on the same desktop can ask of the running program, by
// request name (CommandLine.h); each runs as an event handler of the start-up form.
using Requests = std::map<std::string, std::function<void()>>;

// Starts the toolkit on the desktop with the start-up form, and runs it; or,
// when a program already runs on this desktop, hands it the command line's
// request and ends. The exit status of the program or of the hand-over.
int StartUp(const CommandLine& line, const std::function<Form&()>& createStartupForm, const Requests& requests = {});

}  // namespace forms
