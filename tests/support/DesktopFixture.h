#pragma once
// A test with the fake desktop installed; every form goes at the end.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/desktop/FakeDesktop.h"
#include "platform/forms/Application.h"

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override { desktop::install(&fake); }
    void TearDown() override {
        forms::ResetForTests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    desktop::FakeDesktop fake;
};
