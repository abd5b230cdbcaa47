/*
 * Drives a code countdown on a button by hand. prepare disables the button while the request runs,
 * and start shows 30 seconds. Each reloadCode counts one down until the button is enabled with its
 * retry title, and cancel gives the button back at once without counting.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "support/Wait.h"
#include "ui/LMCodeCountdown.h"

namespace {

class CodeCountdownTest : public ::testing::Test
{
protected:
    // A day-long tick keeps the timer from firing during a test, so only the test's reloadCode
    // calls move the count.
    void SetUp() override { LMCodeCountdown::setTickInterval(24 * 3600 * 1000); }

    QPushButton button{QStringLiteral("获取验证码")};
    LMCodeCountdown countdown{&button};
};

} // namespace

// 30 shows at once, 29 ticks later the button is ready again: "2" is the last count seen.
TEST_F(CodeCountdownTest, TitlesOverTheTicks)
{
    countdown.prepare();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), QStringLiteral("获取验证码")) << "unchanged while the request runs";

    countdown.start();
    QStringList titles{button.text()};
    // Ticks 1..29 leave 30 titles: index i shows 30 - i, so index 14 shows 16 and index 28 shows
    // 2, and the 29th tick ends the count.
    for (int tick = 1; tick < 30; ++tick) {
        EXPECT_FALSE(button.isEnabled()) << tick;
        countdown.reloadCode();
        titles.append(button.text());
    }
    EXPECT_EQ(titles.first(), QStringLiteral("30秒后重新获取"));
    EXPECT_EQ(titles.at(14), QStringLiteral("16秒后重新获取"));
    EXPECT_EQ(titles.at(28), QStringLiteral("2秒后重新获取"));
    EXPECT_EQ(titles.last(), QStringLiteral("重新获取验证码"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(countdown.isActive());

    // A new request starts again from 30.
    countdown.prepare();
    countdown.start();
    EXPECT_EQ(button.text(), QStringLiteral("30秒后重新获取"));
}

TEST_F(CodeCountdownTest, FailedRequestEnablesAtOnceWithoutCounting)
{
    countdown.prepare();
    countdown.cancel();
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), QStringLiteral("获取验证码"));
    EXPECT_FALSE(countdown.isActive());
}

TEST_F(CodeCountdownTest, RunsToTheEndOnItsTimer)
{
    // A 1 ms tick lets the countdown's own timer run it to the end within waitUntil's time.
    LMCodeCountdown::setTickInterval(1);
    countdown.prepare();
    countdown.start();
    EXPECT_TRUE(countdown.isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return button.isEnabled(); }));
    EXPECT_EQ(button.text(), QStringLiteral("重新获取验证码"));
    EXPECT_FALSE(countdown.isActive());
}

TEST_F(CodeCountdownTest, StopsWhenItsButtonIsGone)
{
    auto* doomed = new QPushButton;
    LMCodeCountdown orphan(doomed);
    LMCodeCountdown::setTickInterval(1);
    orphan.prepare();
    orphan.start();
    // The button goes while counting, and the next tick is expected to leave the countdown
    // inactive.
    delete doomed;
    orphan.reloadCode();
    EXPECT_FALSE(orphan.isActive());
}
