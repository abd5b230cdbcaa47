// The older arrears payment screen: sample orders, folding record views and the two segments.
#include "personal/PersonalScreenTest.h"

#include "support/Screenshots.h"

#include <QPointer>

#include "orders/LMPayMoneyForMeView.h"
#include "orders/LMPayMoneyViewController.h"

using namespace personaltest;

namespace {

// Tests for the older arrears payment screen. Two static text helpers are checked against tables
// of inputs. Fixture tests then open the controller, wait for its three sample order rows, and tap
// fold buttons and segments. Rows are read through lineText, which joins line1 with its amount
// label and gives an empty string when a line label does not exist. Folding replaces a row's view
// with a new object, so row pointers must be fetched again after each fold. openScreen must run
// before row or fold.
QString lineText(const LMPayMoneyForMeView* view, int line)
{
    if (line == 1) {
        return view->findChild<QLabel*>(QStringLiteral("line1"))->text() +
               view->findChild<QLabel*>(QStringLiteral("line1Amount"))->text();
    }
    const QLabel* label = view->findChild<QLabel*>(QStringLiteral("line%1").arg(line));
    return label ? label->text() : QString();
}

class PayMoneyTest : public PersonalScreenTest
{
protected:
    // Opening alone does not guarantee the rows are built, so this polls until exactly three row
    // views exist; any other count fails the test here.
    void openScreen()
    {
        navigation = open(screen);
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->myPayMoneySimpleViewArray().size() == 3; }));
    }
    // QList::value returns a null pointer for an index past the end, so callers get null rather
    // than a crash.
    LMPayMoneyForMeView* row(int index) const { return screen->myPayMoneySimpleViewArray().value(index); }
    void fold(int index)
    {
        // The QPointer turns null once the old view is destroyed, which is how the wait below
        // detects that the row was rebuilt.
        QPointer<LMPayMoneyForMeView> before(row(index));
        tap(before->btn_fold());
        ASSERT_TRUE(testsupport::waitUntil([&] { return before.isNull(); })) << "the row gets a new view";
    }

    // Held as a QPointer so any test touching it after destruction sees null instead of a dangling
    // pointer.
    QPointer<LMPayMoneyViewController> screen = new LMPayMoneyViewController;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST(PayMoneyTexts, DurationsByHoursAndMinutes)
{
    struct Case
    {
        long buy;
        long out;
        const char* text;
    };
    // Minutes stay bare up to 60 and switch to hours and minutes above it: 230 is 3×60+50, and 120
    // keeps its zero minutes.
    const Case cases[] = {
        {60, 60, "泊车收费时长：60分钟    超时长60分钟"},
        {61, 61, "泊车收费时长：1小时1分钟    超时长1小时1分钟"},
        {230, 100, "泊车收费时长：3小时50分钟    超时长1小时40分钟"},
        {120, 30, "泊车收费时长：2小时0分钟    超时长30分钟"},
        {0, 0, "泊车收费时长：0分钟    超时长0分钟"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMPayMoneyForMeView::durationText(c.buy, c.out), QString::fromUtf8(c.text)) << c.buy;
}

TEST(PayMoneyTexts, DateCutsNeverReadPastTheText)
{
    struct Case
    {
        const char* time;
        const char* parts; // month|day|hour|minute
    };
    // Month, day, hour and minute are cut from a yyyyMMddhhmm-style text; a short text yields
    // partial or empty pieces, as "2016031" gives month 03 and day 1.
    const Case cases[] = {
        {"20160315083000", "03|15|08|30"},
        {"201603150830", "03|15|08|30"},
        {"2016031508", "03|15|08|"},
        {"2016031", "03|1||"},
        {"2016", "|||"},
        {"", "|||"},
    };
    for (const Case& c : cases) {
        const QString time = QString::fromLatin1(c.time);
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << LMPayMoneyForMeView::timePart(time, i);
        EXPECT_EQ(parts.join(u'|'), QLatin1String(c.parts)) << c.time;
    }
    LMPayMoneyOrder shortTimes;
    shortTimes.startParkTime = QStringLiteral("2016");
    std::unique_ptr<LMPayMoneyForMeView> view(
        LMPayMoneyForMeView::initCustomView(QRect(0, 0, 300, 0), &shortTimes, true));
    // With only a year, every part is empty, leaving just the fixed month and day marks and the
    // colon.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("header"))->text(), QStringLiteral("月日  : "));
    // A null order yields no view at all.
    EXPECT_EQ(LMPayMoneyForMeView::initCustomView(QRect(0, 0, 300, 0), nullptr, false), nullptr);
}

TEST_F(PayMoneyTest, SampleOrderFoldsOpenWithItsDetailsAndClosesAgain)
{
    openScreen();
    EXPECT_EQ(screen->payMoneyForWho(), 1);
    EXPECT_EQ(screen->numberOfRows(), 3);
    LMPayMoneyForMeView* first = row(0);
    EXPECT_EQ(lineText(first, 1), QStringLiteral("补交金额：4.50元"));
    EXPECT_EQ(lineText(first, 2), QStringLiteral("车  牌  号：澜A12345"));
    EXPECT_EQ(lineText(first, 3), QStringLiteral("泊  位  号：100001"));
    EXPECT_EQ(lineText(first, 4), QString());
    EXPECT_EQ(first->btn_fold()->text(), QStringLiteral("详情"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("header"))->text(), QStringLiteral("03月15日 08 : 30"));
    // Kept so the height after unfolding and folding again can be compared with the original.
    const double foldedHeight = screen->heightForRow(0);
    EXPECT_DOUBLE_EQ(screen->myTotalPayMoneyViewHeight(),
                     screen->heightForRow(0) + screen->heightForRow(1) + screen->heightForRow(2));

    fold(0);
    // Fetched again because fold destroyed the earlier view.
    LMPayMoneyForMeView* open = row(0);
    EXPECT_TRUE(open->isUnfolded());
    EXPECT_EQ(open->btn_fold()->text(), QStringLiteral("收起"));
    EXPECT_EQ(lineText(open, 4), QStringLiteral("路        段：澄岚中心广场停车场"));
    EXPECT_EQ(lineText(open, 5), QStringLiteral("泊车时间：03/15  08 : 30 -- 14 : 20"));
    EXPECT_EQ(lineText(open, 6), QStringLiteral("已付金额：12.50元"));
    EXPECT_EQ(lineText(open, 7), QStringLiteral("泊车收费时长：3小时50分钟    超时长1小时40分钟"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_pay_money_unfolded"));
    EXPECT_GT(screen->heightForRow(0), foldedHeight);
    // In the unfolded layout the fold button sits on the same row as the last detail line.
    EXPECT_EQ(open->btn_fold()->y(), open->findChild<QLabel*>(QStringLiteral("line7"))->y());
    EXPECT_FALSE(row(1)->isUnfolded()) << "only the tapped row";

    fold(0);
    EXPECT_FALSE(row(0)->isUnfolded());
    EXPECT_DOUBLE_EQ(screen->heightForRow(0), foldedHeight);

    // Orders 2 and 3 read two hours and half an hour; a new appearance folds everything again.
    fold(1);
    EXPECT_EQ(lineText(row(1), 7), QStringLiteral("泊车收费时长：2小时0分钟    超时长30分钟"));
    // Pushing and popping another controller makes the screen appear again, which resets every row
    // to folded.
    navigation->pushViewController(new platform::ViewController, false);
    navigation->popViewController(false);
    // Checks row(1) for null first, since the rows may be rebuilt while waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(1) && !row(1)->isUnfolded(); }));
}

TEST_F(PayMoneyTest, SecondSegmentIsAnEmptyWhitePage)
{
    openScreen();
    EXPECT_TRUE(screen->myPayMoneyView()->isVisible());
    EXPECT_FALSE(screen->otherPayMoneyView()->isVisible());
    tap(screen->segmented_title()->findChild<QAbstractButton*>(QStringLiteral("segment1")));
    EXPECT_FALSE(screen->myPayMoneyView()->isVisible());
    EXPECT_TRUE(screen->otherPayMoneyView()->isVisible());
    EXPECT_TRUE(screen->label_otherPayMoneyViewDefault()->text().isEmpty());
    EXPECT_EQ(screen->tableView_otherPayMoney()->height(), 0);
    EXPECT_TRUE(screen->otherPayMoneyOrderArray().isEmpty());
    // Only segments 0 and 1 exist, so index 2 leaves the current visibility as it is.
    screen->updateSelectPayMoneyView(2); // no such segment: nothing changes
    EXPECT_TRUE(screen->otherPayMoneyView()->isVisible());
}
