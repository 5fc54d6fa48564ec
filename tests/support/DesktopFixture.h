#pragma once
// A test on the fake desktop, with a toolkit runtime of its own; every form
// goes with it.
#include <gtest/gtest.h>

#include <optional>

#include "platform/desktop/fake/FakeDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Runtime.h"

class DesktopTest : public ::testing::Test {
protected:
    // A table-driven test that needs a new desktop and runtime for each case.
    void StartAfresh() {
        runtime.reset();
        fake = desktop::fake::FakeDesktop();
        runtime.emplace(fake);
    }

    desktop::fake::FakeDesktop fake;
    // Made at construction, so that fixture members may already make forms.
    std::optional<forms::Runtime> runtime{std::in_place, fake};
};
