// What waits for the first frame: run after the first window is drawn (on a
// later turn, in the order asked), at once after that, and after the
// fallback when no window is ever drawn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <string>

#include "platform/desktop/qt/FirstFrame.h"

using desktop::qt::FirstFrame;

namespace {

void Turn() { QCoreApplication::processEvents(); }

TEST(FirstFrame, TasksWaitForTheFirstWindowDrawnThenRunInOrder) {
    FirstFrame frame;
    QWidget window;
    window.resize(40, 30);
    frame.watch(&window);
    std::string ran;
    frame.afterDrawn([&] { ran += "a"; });
    frame.afterDrawn([&] { ran += "b"; });
    for (int i = 0; i < 5; ++i) Turn();
    EXPECT_EQ(ran, "") << "ran before any window was shown";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(frame.drawn());
    QTest::qWait(10);
    EXPECT_EQ(ran, "ab");

    // Once drawn: on the next turn, never inside the caller.
    frame.afterDrawn([&] { ran += "c"; });
    EXPECT_EQ(ran, "ab");
    Turn();
    EXPECT_EQ(ran, "abc");
}

TEST(FirstFrame, AWindowMadeNativeAfterItWasWatchedStillCounts) {
    FirstFrame frame;
    QWidget window;
    frame.watch(&window);  // no native window yet
    bool ran = false;
    frame.afterDrawn([&] { ran = true; });
    window.winId();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(10);
    EXPECT_TRUE(ran);
}

TEST(FirstFrame, WithNoWindowDrawnTheTasksRunAfterTheFallback) {
    FirstFrame frame;
    bool ran = false;
    QElapsedTimer clock;
    clock.start();
    frame.afterDrawn([&] { ran = true; });
    QTest::qWait(100);
    EXPECT_FALSE(ran) << "ran long before the fallback";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    EXPECT_GE(clock.elapsed(), 240);
    EXPECT_TRUE(frame.drawn());
}

TEST(FirstFrame, AnEmptyTaskIsDropped) {
    FirstFrame frame;
    frame.afterDrawn({});
    QTest::qWait(400);
    EXPECT_FALSE(frame.drawn()) << "an empty task started the fallback";
}

}  // namespace
