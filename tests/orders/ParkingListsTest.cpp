// The parking lists against a scripted server: the pager and its tabs, paging, the rows' texts, the
// totals bar, the details a tap opens, and answers that come late.
#include "account/AccountScreenTest.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

#include "orders/CompletedOrder.h"
#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingCompletedInfoViewController.h"
#include "orders/LMParkingFinishedViewController.h"
#include "orders/LMParkingListViewController.h"
#include "orders/LMParkingNotCompletedViewController.h"
#include "orders/OrderCardCell.h"
#include "parking/LMPrakingInfoViewController.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "services/LMLocalDataSet.h"
#include "services/ValueText.h"
#include "support/AtRest.h"
#include "support/DesktopKeys.h"
#include "support/Screenshots.h"
#include "support/WholeInWindow.h"
#include "ui/PullTableView.h"

namespace {

using namespace accounttest;

// Drives the parking list screen against a scripted server. Its three tabs cover orders to renew,
// arrears and finished history, and the history tab also shows totals. SetUp logs in the demo
// user, scripts a first page of 20 rows for each list plus a totals answer, and shows a base root
// screen. Tests then open the list, replace answers and check the recorded requests, rows, footer
// and labels. Some answers are made late or never sent, to check requests that overlap or that
// arrive after the screen has closed. Plain TESTs further down check the row and detail texts, row
// heights and detail layout on their own.
const QString kUser = QStringLiteral("13800138000");
// The server matches answers and recorded requests by these paths, and each helper below filters
// requests by one of them.
const QByteArray kToRenew = appPath("/traarrears/orderrecordlist");
const QByteArray kArrears = appPath("/traarrears/recordlist");
const QByteArray kFinished = appPath("/traacom/orderlist");
const QByteArray kTotals = appPath("/consume/total");

// Builds one to-renew or arrears row whose id and address carry i. The other fields are fixed, so
// 90 minutes shows as 1.50 hours.
QJsonObject order(int i)
{
    return {{"arrearsorderid", i},
            {"seationaddress", QStringLiteral("中心大道%1号").arg(i)},
            {"applyactualduration", 90},
            {"payableprice", "12.5"},
            {"chargetimelength", "90"},
            {"arrearprice", 3.2},
            {"applytype", 2},
            {"orderstatus", 0}};
}

// The status runs i % 9 - 1, so i = 1 gives 0, i = 4 gives 3, i = 9 gives -1 and i = 10 gives 0
// again. A page of 9 or more rows therefore covers every status.
QJsonObject finished(int i)
{
    return {{"ocode", QStringLiteral("F%1").arg(i)},
            {"status", i % 9 - 1},
            {"price", "7.80"},
            {"actualprice", "6.5"},
            {"prepaytimelength", "45"},
            {"seationaddress", QStringLiteral("滨江路%1号").arg(i)}};
}

// Rows run from the id "from" to from + count - 1, and total becomes iTotalRecords. For example,
// page(order, 21, 5, 25) returns ids 21 to 25, the last page of 25.
ScriptedAnswer page(QJsonObject (*make)(int), int from, int count, int total)
{
    QJsonArray rows;
    for (int i = from; i < from + count; ++i)
        rows.append(make(i));
    return success(QJsonObject{{"aaData", rows}, {"iTotalRecords", total}});
}

class ParkingListsTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        // The account is set before any list opens, because it is sent as the usercode of each
        // list request.
        LMLocalDataSet::shared().account(kUser);
        // First pages of 20, with totals of 25 for to-renew and 45 for arrears and history, so
        // every list starts with more rows to fetch.
        server.setAnswer(kToRenew, page(order, 1, 20, 25));
        server.setAnswer(kArrears, page(order, 1, 20, 45));
        server.setAnswer(kFinished, page(finished, 1, 20, 45));
        server.setAnswer(kTotals, success(QJsonObject{{"consume", "123.5"}, {"sum", "35.00"}}));
        // A base root screen sits under the list, so that popping the list leaves a known screen
        // on top.
        root = new LMNaviBaseViewController;
        navigation = show(root);
    }
    void TearDown() override
    {
        // Some tests pin the clock. Resetting it here keeps a pinned time from leaking into the
        // next test.
        platform::Clock::reset();
        AccountScreenTest::TearDown();
    }

    void open()
    {
        list = new LMParkingListViewController;
        navigation->pushViewController(list, false);
        // The list is treated as open only once page 0 exists and holds the first 20 rows.
        ASSERT_TRUE(testsupport::waitUntil([&] { return toRenew() && toRenew()->arrayData().size() == 20; }));
    }
    LMParkingNotCompletedViewController* toRenew() const
    {
        // Only this accessor checks the list, because the QPointer turns null once the list is
        // deleted. The other two return null until their tab has been shown once.
        return list ? qobject_cast<LMParkingNotCompletedViewController*>(list->pager()->page(0)) : nullptr;
    }
    LMParkingArrearsNotCompletedViewController* arrears() const
    {
        return qobject_cast<LMParkingArrearsNotCompletedViewController*>(list->pager()->page(1));
    }
    LMParkingFinishedViewController* history() const
    {
        return qobject_cast<LMParkingFinishedViewController*>(list->pager()->page(2));
    }
    int requestsTo(const QByteArray& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }
    // Returns the start parameter of the last request to the path, or an empty string if no
    // request went there.
    QString lastStart(const QByteArray& path) const
    {
        QString start;
        for (const auto& request : server.requests()) {
            if (request.path == path)
                start = queryValue(request, QStringLiteral("start"));
        }
        return start;
    }
    // Reduces rows to their ids, in order, so that tests can compare the order, duplicates and
    // membership of rows.
    template<typename Row> static QStringList ids(const QList<Row>& rows, QString (*id)(const Row&))
    {
        QStringList out;
        for (const Row& row : rows)
            out.append(id(row));
        return out;
    }
    static QString arrearsId(const ArrearsModel& row) { return ValueText::text(row.arrearsorderid); }
    static QString finishedId(const CompletedOrder& row) { return row.ocode; }
    void selectTab(int index) { QTest::mouseClick(list->pager()->tabButton(index), Qt::LeftButton); }

    QPointer<LMNaviBaseViewController> root;
    platform::NavigationController* navigation = nullptr;
    QPointer<LMParkingListViewController> list;
};

} // namespace

TEST_F(ParkingListsTest, ToRenewPagesThroughOrdersAndTheFooterGoesForGood)
{
    open();
    EXPECT_EQ(list->title(), QStringLiteral("停车清单"));
    EXPECT_EQ(list->pager()->page(1), nullptr) << "other tabs are made when first shown";
    EXPECT_EQ(list->pager()->page(2), nullptr);
    const auto first = requestTo(server, kToRenew);
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(queryValue(first, QStringLiteral("usercode")), kUser);
    EXPECT_EQ(queryValue(first, QStringLiteral("draw")), QStringLiteral("0"));
    EXPECT_EQ(queryValue(first, QStringLiteral("start")), QStringLiteral("0"));
    // The first request asks for page 0, 20 rows long.
    EXPECT_EQ(queryValue(first, QStringLiteral("length")), QStringLiteral("20"));
    PullTableView* table = toRenew()->tableView();
    EXPECT_TRUE(table->hasFooter());
    testsupport::Screenshots::save(window.get(), QStringLiteral("parking_list_to_renew"));

    server.setAnswer(kToRenew, page(order, 21, 5, 25));
    table->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toRenew()->arrayData().size() == 25; }));
    // The second page is requested with start 1, the page number, and not with start 20.
    EXPECT_EQ(lastStart(kToRenew), QStringLiteral("1")) << "a page number, not a row offset";
    // All 25 of 25 rows are now loaded, so the footer is removed.
    EXPECT_FALSE(table->hasFooter());
    EXPECT_FALSE(table->isLoadingMore());

    server.setAnswer(kToRenew, page(order, 1, 20, 25));
    table->beginRefreshing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toRenew()->arrayData().size() == 20; }));
    EXPECT_FALSE(table->isRefreshing());
    EXPECT_FALSE(table->hasFooter()) << "a refresh never brings the footer back";
    // Even an explicit addFooter cannot bring the footer back once it has been removed.
    table->addFooter();
    EXPECT_FALSE(table->hasFooter());
}

TEST_F(ParkingListsTest, EmptyOrMalformedFirstPagesLeaveNoRowsAndNoFooter)
{
    // An empty array, a reply that is not an object, an aaData that is not an array, and an array
    // of non-objects without a total. Each must leave the tab with no rows and no footer.
    const ScriptedAnswer answers[] = {
        success(QJsonObject{{"aaData", QJsonArray()}, {"iTotalRecords", 0}}),
        success(QJsonValue("not an object")),
        success(QJsonObject{{"aaData", "not an array"}, {"iTotalRecords", "0"}}),
        success(QJsonObject{{"aaData", QJsonArray{1, "x", QJsonValue::Null}}}),
    };
    int i = 0;
    for (const ScriptedAnswer& answer : answers) {
        SCOPED_TRACE(i++);
        server.setAnswer(kToRenew, answer);
        list = new LMParkingListViewController;
        navigation->pushViewController(list, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return toRenew() && !toRenew()->tableView()->hasFooter(); }));
        EXPECT_TRUE(toRenew()->arrayData().isEmpty());
        // Popping and then turning the event loop lets the old list go away before the next case
        // pushes a new one.
        navigation->popViewController(false);
        testsupport::turnEventLoop();
    }
}

TEST_F(ParkingListsTest, AFailedPageKeepsRowsAndFooterAndShowsItsText)
{
    open();
    // A failed pull-up shows the server's text as a toast, keeps the 20 rows and the footer, and
    // ends the loading state.
    server.setAnswer(kToRenew, failure(QStringLiteral("网络开小差了")));
    toRenew()->tableView()->beginLoadingMore();
    EXPECT_TRUE(waitForToast(QStringLiteral("网络开小差了")));
    EXPECT_EQ(toRenew()->arrayData().size(), 20);
    EXPECT_TRUE(toRenew()->tableView()->hasFooter());
    EXPECT_FALSE(toRenew()->tableView()->isLoadingMore());
}

TEST_F(ParkingListsTest, ReturningToTheListReloadsFromTheFirstPageWithoutDoubles)
{
    open();
    server.setAnswer(kToRenew, page(order, 21, 5, 25));
    toRenew()->tableView()->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toRenew()->arrayData().size() == 25; }));

    // Tapping the third order opens its detail with that record.
    server.setAnswer(kToRenew, page(order, 1, 20, 24));
    // The table is scrolled back to the top first, so that the third row's cell exists to click.
    toRenew()->tableView()->verticalScrollBar()->setValue(0);
    QWidget* third = toRenew()->tableView()->cellForRow(2);
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(third, Qt::LeftButton);
    auto* detail = qobject_cast<LMPrakingInfoViewController*>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(ValueText::text(detail->data().arrearsorderid), QStringLiteral("3"));
    // A detail opened from the to-renew tab gets no delegate, unlike one opened from the arrears
    // tab.
    EXPECT_EQ(detail->delegate(), nullptr);

    // The return asks again for every page shown (two pages), so that every order stays reachable
    // although the footer is gone for good.
    server.setAnswer(kToRenew, page(order, 1, 24, 24));
    const int before = requestsTo(kToRenew);
    navigation->popViewController(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kToRenew) == before + 1; }));
    EXPECT_EQ(lastStart(kToRenew), QStringLiteral("0"));
    // Both shown pages are fetched again as one request: start 0 and a length of 2 × 20 = 40.
    EXPECT_EQ(queryValue(server.requests().back(), QStringLiteral("length")), QStringLiteral("40"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toRenew()->arrayData().size() == 24; }));
    const QStringList shown = ids(toRenew()->arrayData(), arrearsId);
    // removeDuplicates changes the list and returns how many items it dropped, so it runs on a
    // copy, and 0 means there are no doubles.
    EXPECT_EQ(QStringList(shown).removeDuplicates(), 0);
    EXPECT_EQ(shown.last(), QStringLiteral("24"));
}

// Each tab is shown once first, so that all three pages exist and hold 20 rows before the failures
// are scripted.
TEST_F(ParkingListsTest, AFailedPullUpIsAskedAgainForTheSamePageInEveryTab)
{
    open();
    selectTab(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return arrears() && arrears()->arrayData().size() == 20; }));
    selectTab(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return history() && history()->arrayData().size() == 20; }));
    struct Tab
    {
        QByteArray path;
        std::function<PullTableView*()> table;
        std::function<qsizetype()> rows;
    };
    const Tab tabs[] = {
        {kToRenew, [&] { return toRenew()->tableView(); }, [&] { return toRenew()->arrayData().size(); }},
        {kArrears, [&] { return arrears()->tableView(); }, [&] { return arrears()->arrayData().size(); }},
        {kFinished, [&] { return history()->tableView(); }, [&] { return history()->arrayData().size(); }},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.path.toStdString());
        server.setAnswer(tab.path, failure(QStringLiteral("网络开小差了")));
        // The first failed pull-up asks for page 1.
        tab.table()->beginLoadingMore();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !tab.table()->isLoadingMore(); }));
        EXPECT_EQ(lastStart(tab.path), QStringLiteral("1"));
        // A second failure of the same page steps back only once.
        tab.table()->beginLoadingMore();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !tab.table()->isLoadingMore(); }));
        EXPECT_EQ(lastStart(tab.path), QStringLiteral("1"));

        // The history path needs finished rows. The other two tabs use order rows.
        server.setAnswer(tab.path, page(tab.path == kFinished ? finished : order, 21, 5, 45));
        tab.table()->beginLoadingMore();
        ASSERT_TRUE(testsupport::waitUntil([&] { return tab.rows() == 25; }));
        EXPECT_EQ(lastStart(tab.path), QStringLiteral("1")) << "the page that failed, not the one after";
    }
}

TEST_F(ParkingListsTest, OverlappingAnswersApplyWithTheirOwnPages)
{
    open();
    // Page 1 answers late; a refresh meanwhile answers at once. The late page is appended, not lost
    // and not taken for page 0.
    server.setAnswer(kToRenew, page(order, 21, 5, 25).late(400));
    toRenew()->tableView()->beginLoadingMore();
    // The page 1 request must have gone out before the answer is changed for the refresh.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kToRenew) == 2; }));
    server.setAnswer(kToRenew, page(order, 101, 20, 25));
    toRenew()->tableView()->beginRefreshing();
    // 20 refreshed rows (ids 101 to 120) plus the 5 late rows (ids 21 to 25) make 25, with the
    // late rows appended last.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toRenew()->arrayData().size() == 25; }));
    const QStringList shown = ids(toRenew()->arrayData(), arrearsId);
    EXPECT_EQ(shown.first(), QStringLiteral("101"));
    EXPECT_EQ(shown.last(), QStringLiteral("25"));
}

TEST_F(ParkingListsTest, AnAnswerAfterTheListClosedChangesNothing)
{
    // The first page is answered 300 late, and the list is closed before that answer arrives.
    server.setAnswer(kToRenew, page(order, 1, 20, 25).late(300));
    list = new LMParkingListViewController;
    navigation->pushViewController(list, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kToRenew) == 1; }));
    navigation->popViewController(false);
    // The wait lasts until the QPointer reads null, which means the list has been deleted. The
    // spin of 500 then lets the late answer arrive.
    ASSERT_TRUE(testsupport::waitUntil([&] { return list.isNull(); }));
    testsupport::spin(500);
    EXPECT_EQ(navigation->topViewController(), root.data());
}

TEST_F(ParkingListsTest, ArrearsTabLoadsWhenFirstShownAndReloadsOnlyOnRequest)
{
    open();
    // The arrears tab makes no request until it is first shown.
    EXPECT_EQ(requestsTo(kArrears), 0);
    selectTab(1);
    ASSERT_NE(arrears(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return arrears()->arrayData().size() == 20; }));
    EXPECT_EQ(lastStart(kArrears), QStringLiteral("0"));
    EXPECT_FALSE(arrears()->tableView()->isRefreshing());
    testsupport::Screenshots::save(window.get(), QStringLiteral("parking_list_arrears"));

    // Two pull-ups reach all 45 and remove the footer.
    server.setAnswer(kArrears, page(order, 21, 20, 45));
    arrears()->tableView()->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return arrears()->arrayData().size() == 40; }));
    server.setAnswer(kArrears, page(order, 41, 5, 45));
    arrears()->tableView()->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return arrears()->arrayData().size() == 45; }));
    // The third page is requested as start 2. Its 5 rows complete the 45, so the footer is
    // removed.
    EXPECT_EQ(lastStart(kArrears), QStringLiteral("2"));
    EXPECT_FALSE(arrears()->tableView()->hasFooter());

    // Switching tabs and coming back asks for nothing.
    const int before = requestsTo(kArrears);
    selectTab(0);
    selectTab(1);
    // The spin gives any request a tab switch might start time to reach the server.
    testsupport::spin(100);
    EXPECT_EQ(requestsTo(kArrears), before);

    // The second order's detail has the tab as delegate; its refreshList reloads page 0.
    arrears()->tableView()->verticalScrollBar()->setValue(0);
    QTest::mouseClick(arrears()->tableView()->cellForRow(1), Qt::LeftButton);
    auto* detail = qobject_cast<LMPrakingInfoViewController*>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(ValueText::text(detail->data().arrearsorderid), QStringLiteral("2"));
    // The delegate is the arrears tab itself, which is how a paid order can ask that tab to
    // reload.
    EXPECT_EQ(detail->delegate(), arrears());
    navigation->popViewController(false);
    testsupport::spin(100);
    EXPECT_EQ(requestsTo(kArrears), before) << "a return to the list does not reload arrears";

    // The first page now starts at id 2, and the total falls to 44.
    server.setAnswer(kArrears, page(order, 2, 20, 44));
    arrears()->refreshList();
    ASSERT_TRUE(testsupport::waitUntil([&] { return arrears()->arrayData().size() == 20; }));
    EXPECT_EQ(lastStart(kArrears), QStringLiteral("0"));
    EXPECT_EQ(arrears()->currentPage(), 0);
    EXPECT_EQ(ids(arrears()->arrayData(), arrearsId).first(), QStringLiteral("2"));
    // Only 20 of 44 rows are shown, yet the footer stays removed once it has been taken away.
    EXPECT_FALSE(arrears()->tableView()->hasFooter());
}

// The detail tells the tab that the order it showed was paid: that row leaves the list at once, before the
// reloaded first page arrives, so that a tap in between opens no detail of a paid order.
TEST_F(ParkingListsTest, APaidOrderLeavesTheArrearsListAtOnce)
{
    open();
    selectTab(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return arrears()->arrayData().size() == 20; }));
    QTest::mouseClick(arrears()->tableView()->cellForRow(1), Qt::LeftButton);
    auto* detail = qobject_cast<LMPrakingInfoViewController*>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    // The reload never gets an answer, so only an immediate removal can explain the row count
    // checked below.
    server.setAnswer(kArrears, ScriptedAnswer::never());
    detail->delegate()->refreshList();
    navigation->popViewController(false);
    const QStringList shown = ids(arrears()->arrayData(), arrearsId);
    // Row 1 held id 2. It is gone, the list holds 19 rows, and id 3 has moved up into row 1.
    EXPECT_EQ(shown.size(), 19);
    EXPECT_FALSE(shown.contains(QStringLiteral("2")));
    EXPECT_EQ(shown.at(1), QStringLiteral("3"));
}

TEST_F(ParkingListsTest, HistoryPagesWithTotalsAndOpensTheDetail)
{
    // The totals answer has no sum, so the balance label must fall back to 0.0.
    server.setAnswer(kTotals, success(QJsonObject{{"consume", "123.5"}}));
    open();
    selectTab(2);
    ASSERT_NE(history(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->arrayData().size() == 20; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->label_MebOverage()->text().contains("123.5"); }));
    // totalText builds the whole label from a caption, a value and a colour, and the label is
    // compared with it in full.
    EXPECT_EQ(history()->label_MebOverage()->text(),
              LMParkingFinishedViewController::totalText("历史付费：", "123.5", "#2da6ec"));
    EXPECT_EQ(history()->label_totalMoney()->text(),
              LMParkingFinishedViewController::totalText("账户余额：", "0.0", "#ff6600"));
    // The totals request identifies the user by a phoneNum parameter.
    EXPECT_EQ(queryValue(requestTo(server, kTotals), QStringLiteral("phoneNum")), kUser);
    testsupport::Screenshots::save(window.get(), QStringLiteral("parking_list_history"));

    server.setAnswer(kFinished, page(finished, 21, 20, 45));
    history()->tableView()->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->arrayData().size() == 40; }));
    server.setAnswer(kFinished, page(finished, 41, 5, 45));
    history()->tableView()->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->arrayData().size() == 45; }));
    EXPECT_FALSE(history()->tableView()->hasFooter());
    server.setAnswer(kFinished, page(finished, 1, 20, 45));
    history()->tableView()->beginRefreshing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->arrayData().size() == 20; }));
    // After a refresh back to 20 rows of 45, the footer still stays away.
    EXPECT_FALSE(history()->tableView()->hasFooter());

    // A failed totals request keeps the texts.
    const QString shown = history()->label_MebOverage()->text();
    // A failed totals request shows its text as a toast and leaves the labels as they were.
    server.setAnswer(kTotals, failure(QStringLiteral("查询失败")));
    history()->requestConsumet();
    EXPECT_TRUE(waitForToast(QStringLiteral("查询失败")));
    EXPECT_EQ(history()->label_MebOverage()->text(), shown);

    // Order F4 has status 3.
    history()->tableView()->verticalScrollBar()->setValue(0);
    // The history rows start at F1, so row 3 is F4, whose status is 3. clickAtRest waits for the
    // list to settle before clicking.
    testsupport::clickAtRest(history()->tableView()->cellForRow(3));
    auto* detail = qobject_cast<LMParkingCompletedInfoViewController*>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->data().ocode, QStringLiteral("F4"));
    EXPECT_EQ(detail->title(), QStringLiteral("详情"));
    auto* second = qobject_cast<QLabel*>(platform::viewWithTag(detail, 900));
    ASSERT_NE(second, nullptr);
    // The label with tag 900 shows actualprice exactly as it arrived ("6.5"), not with two
    // decimals.
    EXPECT_EQ(second->text(), QStringLiteral("预付金额: 6.5元"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("parking_finished_detail"));

    // Back on the list the history asks for the totals again, not for its orders.
    server.setAnswer(kTotals, success(QJsonObject{{"consume", 130}, {"sum", "1.5"}}));
    const int pages = requestsTo(kFinished);
    navigation->popViewController(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->label_totalMoney()->text().contains(">1.5<"); }));
    EXPECT_TRUE(history()->label_MebOverage()->text().contains(">130<"));
    // On return the history fetches the totals again, but not its rows.
    EXPECT_EQ(requestsTo(kFinished), pages);
}

// Totals asked for again before the earlier answer came: an older answer arriving last shows no stale balance.
TEST_F(ParkingListsTest, OnlyTheLatestTotalsRequestIsShown)
{
    open();
    selectTab(2);
    ASSERT_NE(history(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->label_totalMoney()->text().contains(">35.00<"); }));
    const int before = requestsTo(kTotals);
    // The earlier totals request is answered 400 late, and the later one is answered at once.
    server.setAnswer(kTotals, success(QJsonObject{{"consume", "1.0"}, {"sum", "9.00"}}).late(400));
    history()->requestConsumet();
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kTotals) == before + 1; }));
    server.setAnswer(kTotals, success(QJsonObject{{"consume", "2.0"}, {"sum", "8.00"}}));
    history()->requestConsumet();
    ASSERT_TRUE(testsupport::waitUntil([&] { return history()->label_totalMoney()->text().contains(">8.00<"); }));
    // The spin of 700 outlasts the delayed answer. The later totals must still be shown after it
    // arrives.
    testsupport::spin(700);
    EXPECT_TRUE(history()->label_totalMoney()->text().contains(">8.00<"));
    EXPECT_TRUE(history()->label_MebOverage()->text().contains(">2.0<"));
}

TEST(ParkingListRowTexts, ToRenewAndArrearsRows)
{
    struct Case
    {
        QJsonObject row;
        QString renewDuration, renewAmount, kind, arrearsDuration, arrearsAmount;
    };
    // Renew duration comes from applyactualduration in minutes, for example 90 → 1.50 and "45" →
    // 0.75. Arrears duration comes from chargetimelength. Negative or missing durations give 0. An
    // amount of 8.405 rounds to 8.41, and null, empty or missing amounts give 0.00. For the kind,
    // applytype 2 and 6 have their own texts, 0 or a missing type gives the pre-pay text, and 1, 5
    // or null give the "other" text.
    const Case cases[] = {
        {{{"applyactualduration", 90},
          {"payableprice", "12.5"},
          {"applytype", 2},
          {"chargetimelength", "90"},
          {"arrearprice", 12.5}},
         "预付时长: 1.50小时",
         "预付金额: 12.50元",
         "后付费清单",
         "付费时长: 1.50小时",
         "需补交金额: 12.50元"},
        {{{"applyactualduration", 0}, {"payableprice", ""}, {"applytype", 6}, {"arrearprice", QJsonValue::Null}},
         "预付时长: 0小时",
         "预付金额: 0.00元",
         "自动扣费清单",
         "付费时长: 0小时",
         "需补交金额: 0.00元"},
        {{{"applyactualduration", -30}, {"applytype", 0}, {"chargetimelength", "-5"}, {"arrearprice", "0.29"}},
         "预付时长: 0小时",
         "预付金额: 0.00元",
         "预付清单",
         "付费时长: 0小时",
         "需补交金额: 0.29元"},
        {{{"applyactualduration", QJsonValue::Null}, {"applytype", QJsonValue::Null}, {"payableprice", 8.405}},
         "预付时长: 0小时",
         "预付金额: 8.41元",
         "其他",
         "付费时长: 0小时",
         "需补交金额: 0.00元"},
        {{{"applytype", 1}, {"applyactualduration", "45"}},
         "预付时长: 0.75小时",
         "预付金额: 0.00元",
         "其他",
         "付费时长: 0小时",
         "需补交金额: 0.00元"},
        {{{"applytype", 5}}, "预付时长: 0小时", "预付金额: 0.00元", "其他", "付费时长: 0小时", "需补交金额: 0.00元"},
        {{}, "预付时长: 0小时", "预付金额: 0.00元", "预付清单", "付费时长: 0小时", "需补交金额: 0.00元"},
    };
    for (const Case& c : cases) {
        const ArrearsModel row = ArrearsModel::initWithData(c.row);
        // The row's compact JSON is streamed with each failure, to show which case failed.
        const QByteArray where = QJsonDocument(c.row).toJson(QJsonDocument::Compact);
        EXPECT_EQ(LMParkingNotCompletedViewController::durationLine(row), c.renewDuration) << where.constData();
        EXPECT_EQ(LMParkingNotCompletedViewController::amountLine(row), c.renewAmount) << where.constData();
        EXPECT_EQ(LMParkingArrearsNotCompletedViewController::kindText(row), c.kind) << where.constData();
        EXPECT_EQ(LMParkingArrearsNotCompletedViewController::durationLine(row), c.arrearsDuration)
            << where.constData();
        EXPECT_EQ(LMParkingArrearsNotCompletedViewController::amountLine(row), c.arrearsAmount) << where.constData();
    }
}

TEST(ParkingListRowTexts, FinishedOrdersByStatusOnCardAndDetail)
{
    struct Case
    {
        QJsonValue status;
        QString kind;
        QColor colour;
        QString card;
        int height;
        QStringList detail; // the amount lines (tags 501 and 900) in order
    };
    const QColor black(Qt::black);
    // Statuses 3, 4, 6, 7 and -1 give two detail lines and height 215. The others give one line
    // and height 185. Card amounts use two decimals, while detail lines that show actualprice keep
    // "6.5" as it arrived. A null status behaves like 0.
    const Case cases[] = {
        {0, "正常清单", black, "预付金额: 6.50元", 185, {"预付金额: 6.5元"}},
        {1, "正常清单", black, "付费金额: 6.50元", 185, {"付费金额: 6.5元"}},
        {2, "退费清单", black, "退费金额: -7.80元", 185, {"退费金额: -7.80元"}},
        {3, "续费清单", QColor("#ff6600"), "续费金额: 6.50元", 215, {"续费金额: 7.80元", "预付金额: 6.5元"}},
        {4, "超时清单", QColor("#ff0000"), "补交金额: 6.50元", 215, {"预付金额: 6.50元", "补交金额: 7.80元"}},
        {5, "自动付费清单", black, "扣费金额: 7.80元", 185, {"自动扣费金额: 7.80元"}},
        {6, "自动付费清单", black, "付费金额: 6.50元", 215, {"预付金额: 6.50元", "补交金额: 7.80元"}},
        {7, "自动付费清单", black, "付费金额: 6.50元", 215, {"预付金额: 6.50元", "补交金额: 7.80元"}},
        {-1, "自动付费清单", black, "付费金额: 6.50元", 215, {"预付金额: 6.50元", "补交金额: 7.80元"}},
        {QJsonValue::Null, "正常清单", black, "预付金额: 6.50元", 185, {"预付金额: 6.5元"}},
    };
    for (const Case& c : cases) {
        const CompletedOrder order = CompletedOrder::initWithData(
            {{"status", c.status}, {"price", "7.80"}, {"actualprice", "6.5"}, {"prepaytimelength", 45}});
        // The status text as the order stored it labels each failure.
        const QString where = order.status;
        EXPECT_EQ(order.kindText(), c.kind) << where.toStdString();
        EXPECT_EQ(order.kindColor(), c.colour) << where.toStdString();
        EXPECT_EQ(order.cardAmountLine(), c.card) << where.toStdString();
        EXPECT_EQ(order.detailHeight(), c.height) << where.toStdString();
        // 45 minutes always shows as 0.75 hours, whatever the status.
        EXPECT_EQ(order.durationLine(), QStringLiteral("泊车收费时长: 0.75小时"));
        QStringList amounts;
        for (const auto& line : LMParkingCompletedInfoViewController::lines(order)) {
            if (line.tag == 501 || line.tag == 900)
                amounts.append(line.text);
        }
        EXPECT_EQ(amounts, c.detail) << where.toStdString();
    }
    EXPECT_EQ(CompletedOrder::initWithData({{"prepaytimelength", ""}}).durationLine(), "泊车收费时长: 0小时");
    // A refund of price "-3.2" is shown on the card as 3.20, with the sign removed.
    EXPECT_EQ(CompletedOrder::initWithData({{"status", 2}, {"price", "-3.2"}}).cardAmountLine(), "退费金额: 3.20元");
}

TEST(ParkingListRowTexts, FinishedTimesInThePinnedZone)
{
    // Both the zone and now are pinned, because the time texts depend on which day and year it is
    // in that zone.
    platform::Clock::setTimeZone(QTimeZone("Asia/Shanghai"));
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(15, 0), QTimeZone("Asia/Shanghai")));
    const auto millis = [](const QDateTime& time) { return QString::number(time.toMSecsSinceEpoch()); };
    const QTimeZone zone("Asia/Shanghai");
    const CompletedOrder order = CompletedOrder::initWithData(
        {{"recordtime", millis(QDateTime(QDate(2026, 12, 12), QTime(9, 5), zone))},
         {"berthstarttime", millis(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 7), zone)) + "999"},
         {"berthendtime", QJsonValue::Null}});
    // A recordtime on the same day as now shows only the time of day.
    EXPECT_EQ(order.recordtime, QStringLiteral("09:05"));
    EXPECT_EQ(order.berthendtime, QString());
    const auto lines = LMParkingCompletedInfoViewController::lines(order);
    // A null end time leaves the last detail line as its caption with nothing after it.
    EXPECT_EQ(lines.last().text, QStringLiteral("驶出时间: "));
    EXPECT_EQ(
        CompletedOrder::initWithData({{"berthstarttime", millis(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 7), zone))}})
            .berthstarttime,
        QStringLiteral("2026-03-01 08:00:07"));
    EXPECT_EQ(CompletedOrder::initWithData({{"recordtime", millis(QDateTime(QDate(2026, 3, 1), QTime(8, 0), zone))}})
                  .recordtime,
              QStringLiteral("03-01 08:00"));
    EXPECT_EQ(CompletedOrder::initWithData({{"recordtime", millis(QDateTime(QDate(2025, 3, 1), QTime(8, 0), zone))}})
                  .recordtime,
              QStringLiteral("2025-03-01 08:00"));
    // This is a plain TEST with no TearDown, so it resets the clock itself.
    platform::Clock::reset();
}

TEST(ParkingListRowTexts, RowHeightsFollowTheWholeAddress)
{
    const double w = 1, h = 1, W = 320;
    // With no address, a row is 90 plus the gap.
    EXPECT_EQ(OrderCardCell::rowHeight(w, h, W, QString()), 90 + OrderCardCell::kGap);
    const int one = OrderCardCell::rowHeight(w, h, W, QStringLiteral("中心大道1号"));
    // 200 characters of one CJK character make a long address that wraps over many lines.
    const int many = OrderCardCell::rowHeight(w, h, W, QString(200, QChar(0x8def)));
    EXPECT_GT(one, 90 + OrderCardCell::kGap);
    EXPECT_GT(many, one * 2) << "the row makes room for every line, the label shows three";
}

// Escape as the desktop sends it (to the widget with the focus, here the list tapped): it closes a history
// detail, then the lists, each time.
TEST_F(ParkingListsTest, EscapeClosesAHistoryDetailAndThenTheLists)
{
    open();
    selectTab(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return history() && history()->arrayData().size() == 20; }));
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        QWidget* cell = nullptr;
        // The cell is waited for, because after a return the list may not have laid out row 3 yet.
        ASSERT_TRUE(testsupport::waitUntil([&] { return (cell = history()->tableView()->cellForRow(3)); }));
        testsupport::clickAtRest(cell);
        QPointer<platform::ViewController> detail;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            detail = qobject_cast<LMParkingCompletedInfoViewController*>(navigation->topViewController());
            return !detail.isNull();
        }));
        testsupport::pressKey(Qt::Key_Escape);
        // The next visit starts only when the list is on top and fully appeared again.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return navigation->topViewController() == list &&
                   list->appearance() == platform::ViewController::Appearance::Appeared;
        }));
    }
    // With no detail open, Escape closes the list itself and leaves the root on top.
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
}

// Every line of an order's detail, the running stay's, the arrears' and the history's in each of its states,
// lies whole within its card and the window, or scrolling brings it there, at every screen size and with an
// address of one line or three.
TEST(OrderDetailSizes, EveryLineOfADetailIsShownAtEverySize)
{
    const QString addresses[] = {QStringLiteral("中心大道1号"), QString(60, QChar(0x8def))};
    // The screen size is set before the window is made, so that each size gets its own window and
    // stack.
    for (const QSize size : {QSize(320, 480), QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
        platform::Config::shared().setScreenSize(size);
        platform::Window window;
        auto* root = new platform::ViewController;
        auto* navigation = new platform::NavigationController(root);
        window.setRootViewController(navigation);
        window.show();
        const auto shows = [&](platform::ViewController* detail, const QString& what) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(what).arg(size.width()).arg(size.height()).toStdString());
            navigation->pushViewController(detail, false);
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return detail->appearance() == platform::ViewController::Appearance::Appeared; }));
            // cutOff returns the labels that are not wholly within their card and the window, even
            // after scrolling. The list must be empty.
            const QStringList cut =
                testsupport::cutOff(detail, &window, [](QWidget* widget) { return qobject_cast<QLabel*>(widget); });
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
            // Screenshots are saved only at height 480 with the one-line address.
            if (size.height() == 480 && what.endsWith(QStringLiteral("one line")))
                testsupport::Screenshots::save(&window,
                                               QStringLiteral("order_detail_%1").arg(what).replace(u' ', u'_'));
            navigation->popViewController(false);
            ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }));
        };
        for (const QString& address : addresses) {
            // The 60-character address is what the label names "three lines". Any address over 20
            // characters counts as that.
            const QString lines = address.size() > 20 ? QStringLiteral("three lines") : QStringLiteral("one line");
            // Running stays (0), arrears (4) and status 2 are each shown with the given address
            // and a fixed end time.
            for (const int state : {0, 4, 2}) {
                QJsonObject data = order(state);
                data.insert("orderstatus", state);
                data.insert("seationaddress", address);
                data.insert("berthendtime", "2026-12-12 11:30:00");
                auto* detail = new LMPrakingInfoViewController;
                detail->setData(ArrearsModel::initWithData(data));
                shows(detail, QStringLiteral("order %1 %2").arg(state).arg(lines));
            }
            // History states 0, 3, 4 and 5 cover both the one-line and the two-line amount
            // layouts.
            for (const int status : {0, 3, 4, 5}) {
                auto* detail = new LMParkingCompletedInfoViewController;
                detail->setData(CompletedOrder::initWithData({{"status", status},
                                                              {"price", "7.80"},
                                                              {"actualprice", "6.5"},
                                                              {"prepaytimelength", 45},
                                                              {"seationaddress", address},
                                                              {"berthcode", "100101"},
                                                              {"plate", QStringLiteral("澜A12345")}}));
                shows(detail, QStringLiteral("history %1 %2").arg(status).arg(lines));
            }
        }
    }
}
