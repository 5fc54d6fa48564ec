#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/desktop/qt/SingleInstance.h"
#include "platform/desktop/qt/X11Display.h"

namespace {

using desktop::qt::SingleInstance;
using Claim = SingleInstance::Claim;

// A desktop of this test process alone.
std::string Key(const char* which) { return "test-" + std::to_string(getpid()) + "-" + which; }

// A later start made on another thread while this one runs the event loop, as
// a second process would.
Claim StartAgain(const std::string& key, int waitMs = 5000) {
    std::atomic<bool> done{false};
    Claim result = Claim::Alone;
    std::thread later([&] {
        SingleInstance again(key);
        result = again.claim(waitMs);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    later.join();
    return result;
}

TEST(SingleInstance, LaterStartsHandOverToTheHolder) {
    SingleInstance first(Key("a"));
    ASSERT_EQ(first.claim(), Claim::Holder);
    int restored = 0;
    first.listen([&] { ++restored; });

    EXPECT_EQ(StartAgain(Key("a")), Claim::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return restored == 1; }, 2000));
    EXPECT_EQ(StartAgain(Key("a")), Claim::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return restored == 2; }, 2000));

    // Another display is another desktop: its first start holds it.
    SingleInstance elsewhere(Key("b"));
    EXPECT_EQ(elsewhere.claim(), Claim::Holder);
    QTest::qWait(50);
    EXPECT_EQ(restored, 2);
}

TEST(SingleInstance, AHolderThatIsGoneLeavesNothingBehind) {
    {
        SingleInstance first(Key("c"));
        ASSERT_EQ(first.claim(), Claim::Holder);
    }
    SingleInstance next(Key("c"));
    EXPECT_EQ(next.claim(), Claim::Holder);
}

TEST(SingleInstance, AHolderThatDoesNotAnswer) {
    SingleInstance first(Key("d"));
    ASSERT_EQ(first.claim(), Claim::Holder);  // never listens on the event loop
    EXPECT_EQ(StartAgain(Key("d"), 200), Claim::NoAnswer);
}

TEST(SingleInstance, NamedAfterTheUserAndTheDisplay) {
    EXPECT_EQ(SingleInstance::SocketName(1000, ":0"), "nimbet-note/1000/:0");
    EXPECT_NE(SingleInstance::SocketName(1000, ":0"), SingleInstance::SocketName(1001, ":0"));
}

TEST(DisplayKey, OneKeyPerDesktopWhateverTheScreen) {
    const char* saved = std::getenv("DISPLAY");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", ":0"},          {":0.1", ":0"},           {"unix:0", ":0"},
        {":12", ":12"},        {"host:3.0", "host:3"},  {"", ""},
        {"nonsense", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        setenv("DISPLAY", c.display, 1);
        EXPECT_EQ(desktop::qt::DisplayKey(), c.key);
    }
    unsetenv("DISPLAY");
    EXPECT_EQ(desktop::qt::DisplayKey(), "");
    EXPECT_EQ(desktop::qt::DisplayProblem(), "no X display: DISPLAY is not set");
    if (before) setenv("DISPLAY", before->c_str(), 1);
}

}  // namespace
