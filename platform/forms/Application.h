#pragma once
// The toolkit's run time: the loaded forms, loading and unloading, event
// delivery, the end of the program and the start-up.
#include <functional>
#include <memory>
#include <type_traits>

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

// The first instance of a form class, as code that names the class means it.
Form* FindDefault(const std::function<bool(Form&)>& matches);
template <class F>
F& DefaultInstance() {
    Form* f = FindDefault([](Form& x) { return dynamic_cast<F*>(&x) != nullptr; });
    if (!f) Raise(errNoObject);
    return static_cast<F&>(*f);
}

// Deletes forms unloaded since the last call (they are kept while their own
// handlers may still run); the event loop calls it.
void CollectUnloaded();

// Starts the toolkit on the desktop with the start-up form, and runs it. A
// later start on the same desktop ends at once and runs onStartedAgain here.
int StartUp(const std::function<Form&()>& createStartupForm, const std::function<void()>& onStartedAgain = {});

}  // namespace forms
