#pragma once
// A test with the fake desktop installed; every form goes at the end.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/desktop/fake/FakeDesktop.h"
#include "platform/forms/Application.h"

class DesktopTest : public ::testing::Test {
protected:
    // Installed at construction, so that fixture members may already make forms.
    DesktopTest() { desktop::install(&fake); }
    void TearDown() override {
        forms::ResetForTests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    desktop::FakeDesktop fake;
};
