/*
 * Tests that Animation::duration drops to 0 while animations are disabled. It also checks that
 * Toast::showText adds a plain-text label at the given geometry as the view's last child, that the
 * label is deleted once it fades, and that every shown text is recorded.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "platform/Animation.h"
#include "platform/Toast.h"
#include "support/Wait.h"

using platform::Animation;
using platform::Toast;

TEST(Animation, DurationIsZeroWhileDisabled)
{
    // The enabled switch is global, so it is set explicitly before each expectation.
    Animation::setEnabled(true);
    EXPECT_EQ(Animation::duration(250), 250);
    Animation::setEnabled(false);
    EXPECT_EQ(Animation::duration(250), 0);
    EXPECT_FALSE(Animation::enabled());
}

TEST(Toast, PlacedOnTopAndRemovedAtTheEndOfItsFade)
{
    QWidget view;
    view.resize(320, 568);
    auto* below = new QWidget(&view);
    below->show();
    Animation::setEnabled(true);
    // Clears the record so recentTexts at the end holds only this test's two texts.
    Toast::clearRecentTexts();

    QPointer<Toast> toast = Toast::showText(&view, QStringLiteral("已保存"), QRect(10, 20, 100, 30), QFont(), 40);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->parentWidget(), &view);
    EXPECT_EQ(toast->geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(toast->text(), QStringLiteral("已保存"));
    EXPECT_EQ(toast->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.children().last(), toast.data()); // on top of what was there
    EXPECT_TRUE(testsupport::waitUntil([&] { return toast.isNull(); }));

    // Without animations the toast goes on the next turn of the event loop; its text stays readable.
    Animation::setEnabled(false);
    toast = Toast::showText(&view, QStringLiteral("<b>second</b>"), QRect(0, 0, 50, 30), QFont(), 3000);
    ASSERT_TRUE(toast);
    EXPECT_TRUE(testsupport::waitUntil([&] { return toast.isNull(); }));
    // The texts are kept in the order shown, with markup left as typed.
    EXPECT_EQ(Toast::recentTexts(), (QStringList{QStringLiteral("已保存"), QStringLiteral("<b>second</b>")}));
}
