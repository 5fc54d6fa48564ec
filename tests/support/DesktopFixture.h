#pragma once
// A test on the fake desktop, with a toolkit runtime of its own; every form
// goes with it.
#include <gtest/gtest.h>

#include "platform/desktop/fake/FakeDesktop.h"
#include "platform/forms/Application.h"
#include "platform/forms/Runtime.h"

class DesktopTest : public ::testing::Test {
protected:
    desktop::FakeDesktop fake;
    // Made at construction, so that fixture members may already make forms.
    forms::Runtime runtime{fake};
};
