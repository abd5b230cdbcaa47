// The parking lists end to end against the devserver, both clocks at 10:00: a pre-bought stay shows to
// renew, is renewed from its detail and shows again with the added hour; the history pages through the
// demo user's finished orders with the totals.
#include <gtest/gtest.h>

#include <QPointer>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingFinishedViewController.h"
#include "orders/LMParkingListViewController.h"
#include "orders/LMParkingNotCompletedViewController.h"
#include "parking/BerthRulePricing.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "parking/QuickParkPayment.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "support/AppRoadTest.h"
#include "support/Screenshots.h"
#include "ui/LMInputPass.h"
#include "ui/PullTableView.h"
#include "ui/WSPaymentView.h"
#include "ui/WXInputView.h"

using testsupport::waitUntil;

namespace {

// Runs the parking lists end to end against the devserver, with the clock pinned at 10:00 Shanghai
// time. The first test buys two hours through direct server calls and finds that record on the
// to-renew tab. It then renews the record through the detail and renewal screens and waits until
// the list shows the extra hour. After that it pages the history three times and checks the
// statuses found. The second test pays the first arrears from its detail and types the payment
// password if asked. It then checks that the row is gone and the balance has dropped by the amount
// owed.
const QString kDemoPhone = QStringLiteral("13800138000");

class ParkingListsRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        // The clock is pinned before the base SetUp runs, so that everything SetUp starts already
        // sees 10:00 on the fixed date.
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
        AppRoadTest::SetUp();
    }

    // The row of the to-renew tab for the order, -1 while it is not there.
    static int rowOf(LMParkingNotCompletedViewController* tab, const QJsonValue& recordId)
    {
        // Both ids go through ValueText::text, so they are compared in one text form whatever JSON
        // type each one arrived as.
        for (int i = 0; i < tab->arrayData().size(); ++i) {
            if (ValueText::text(tab->arrayData().at(i).arrearsorderid) == ValueText::text(recordId))
                return i;
        }
        return -1;
    }
    static void tap(QWidget* screen, const char* name)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(name));
        // A failed ASSERT here returns only from this helper. The test goes on, but the failure is
        // still recorded.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace

TEST_F(ParkingListsRoadTest, PreBoughtStayRenewedFromTheListAndHistoryPagedWithTotals)
{
    ASSERT_NE(logIn(), nullptr);

    // Two hours bought on 100301.
    const Berth parked = Berth::initWithData(
        call(QStringLiteral("/charge_rules/berth_price"),
             {{QStringLiteral("berthCode"), QStringLiteral("100301")}, {QStringLiteral("buyStatus"), "1"}},
             LMRequestTypeGET)
            .toObject());
    // The price covers two hours starting at the pinned now. The pre-buy below is sent only if
    // that price is valid.
    const BerthRulePricing::Result bought = BerthRulePricing::price(parked, 2, platform::Clock::now());
    ASSERT_TRUE(bought.valid);
    const QuickParkPayment::PreBuy preBuy{kDemoPhone,
                                          QStringLiteral("澜A12345"),
                                          QStringLiteral("100301"),
                                          bought.amountFen,
                                          2,
                                          bought.startBillingTime,
                                          bought.endBillingTime,
                                          QStringLiteral("135790"),
                                          QStringLiteral("1")};
    // The record id the server gives the pre-buy is the key that rowOf later uses to find the stay
    // in the list.
    const QJsonValue recordId =
        call(QStringLiteral("/prepay/prebuy"), QuickParkPayment::preBuyBody(preBuy), LMRequestTypePOST)
            .toObject()
            .value(QStringLiteral("recordid"));

    // The list shows it to renew.
    auto* list = new LMParkingListViewController;
    navigation()->pushViewController(list, false);
    // The page is looked up afresh on each call rather than kept, because it may not exist yet
    // just after the list is pushed.
    auto toRenew = [list] { return qobject_cast<LMParkingNotCompletedViewController*>(list->pager()->page(0)); };
    // Server-backed steps get a longer wait of 10000.
    ASSERT_TRUE(waitUntil([&] { return toRenew() && rowOf(toRenew(), recordId) >= 0; }, 10000));
    const int row = rowOf(toRenew(), recordId);
    // Two bought hours are shown with two decimals, as 2.00.
    EXPECT_EQ(LMParkingNotCompletedViewController::durationLine(toRenew()->arrayData().at(row)),
              QStringLiteral("预付时长: 2.00小时"));
    testsupport::Screenshots::save(&window, QStringLiteral("parking_lists_road_to_renew"));

    // Its detail → 续费 → one hour → 确定; back on the list it shows three hours.
    QWidget* cell = toRenew()->tableView()->cellForRow(row);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    auto* detail = waitForTop<LMPrakingInfoViewController>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(ValueText::text(detail->data().arrearsorderid), ValueText::text(recordId));
    tap(detail, "stateButton");
    auto* renewal = waitForTop<LMParkingPayViewController>();
    ASSERT_NE(renewal, nullptr);
    // The renewal is confirmed without changing anything on that screen. The history below shows
    // that this renewal paid for 1.00 hour.
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("续费成功")); }, 10000));
    // After the success toast, the same detail object must be on top again, not a new one.
    ASSERT_EQ(waitForTop<LMPrakingInfoViewController>(), detail);
    detail->returnBtnAction();
    ASSERT_EQ(waitForTop<LMParkingListViewController>(), list);
    // The original 2 hours plus the 1 renewed hour should show as 3.00, once the list has
    // reloaded.
    ASSERT_TRUE(waitUntil(
        [&] {
            const int shown = rowOf(toRenew(), recordId);
            return shown >= 0 && LMParkingNotCompletedViewController::durationLine(toRenew()->arrayData().at(shown)) ==
                                     QStringLiteral("预付时长: 3.00小时");
        },
        10000));

    // The history: the renewal and the pre-buy first, then the demo history, 20 a page, with the totals.
    QTest::mouseClick(list->pager()->tabButton(2), Qt::LeftButton);
    auto* history = qobject_cast<LMParkingFinishedViewController*>(list->pager()->page(2));
    ASSERT_NE(history, nullptr);
    // The first history page holds 20 rows, starting with the two orders made above.
    ASSERT_TRUE(waitUntil([&] { return history->arrayData().size() == 20; }, 10000));
    EXPECT_EQ(history->arrayData().at(0).kindText(), QStringLiteral("续费清单"));
    EXPECT_EQ(history->arrayData().at(1).kindText(), QStringLiteral("正常清单"));
    // Each shows the hours it paid for, not the order's three.
    EXPECT_EQ(history->arrayData().at(0).durationLine().toStdString(), "泊车收费时长: 1.00小时");
    EXPECT_EQ(history->arrayData().at(1).durationLine().toStdString(), "泊车收费时长: 2.00小时");
    // The label is rich text. The wait ends once ">0.0<" is gone from it, which means the totals
    // answer has been applied.
    ASSERT_TRUE(waitUntil([&] { return !history->label_MebOverage()->text().contains(">0.0<"); }, 10000));
    testsupport::Screenshots::save(&window, QStringLiteral("parking_lists_road_history"));
    // Each pull-up adds one page. The third page takes the count from 40 to 50, which is fewer
    // than 20 more, so the footer is removed.
    for (int size : {40, 50}) {
        history->tableView()->beginLoadingMore();
        ASSERT_TRUE(waitUntil([&] { return history->arrayData().size() == size; }, 10000)) << size;
    }
    EXPECT_FALSE(history->tableView()->hasFooter());
    QSet<int> statuses;
    for (const CompletedOrder& order : history->arrayData())
        statuses.insert(order.statusValue());
    // The demo history must contain every status from -1 to 7 across the 50 rows.
    EXPECT_EQ(statuses, (QSet<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ParkingListsRoadTest, ArrearsPaidFromTheirDetailLeaveTheArrearsTab)
{
    ASSERT_NE(logIn(), nullptr);
    // Each call reads the balance in fen straight from the server, so before and after are both
    // server figures.
    const auto balance = [&] {
        return Money::fen(
            call(QStringLiteral("/overage/detail_money"), {{QStringLiteral("userCode"), kDemoPhone}}, LMRequestTypeGET)
                .toObject()
                .value(QStringLiteral("overageprice")));
    };
    const qint64 before = balance();

    // The demo user's arrears, listed on the second tab.
    auto* list = new LMParkingListViewController;
    navigation()->pushViewController(list, false);
    QTest::mouseClick(list->pager()->tabButton(1), Qt::LeftButton);
    LMParkingArrearsNotCompletedViewController* arrears = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            arrears = qobject_cast<LMParkingArrearsNotCompletedViewController*>(list->pager()->page(1));
            return arrears && !arrears->arrayData().isEmpty();
        },
        10000));
    const int owedBefore = int(arrears->arrayData().size());
    // The first row is copied by value, because the tab's data is replaced when it reloads after
    // the payment.
    const ArrearsModel first = arrears->arrayData().at(0);
    testsupport::Screenshots::save(&window, QStringLiteral("parking_lists_road_arrears"));

    // Its detail → 去支付 (with the payment password when above the limit) → back on the tab, reloaded.
    QWidget* cell = arrears->tableView()->cellForRow(0);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    auto* detail = waitForTop<LMPrakingInfoViewController>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(ValueText::text(detail->data().arrearsorderid), ValueText::text(first.arrearsorderid));
    auto* pay = detail->findChild<QPushButton*>(QStringLiteral("payButton"));
    ASSERT_NE(pay, nullptr);
    QTest::mouseClick(pay, Qt::LeftButton);
    // A payment without the password closes the detail, which is deleted soon after.
    const QPointer<LMPrakingInfoViewController> screen = detail;
    // Two outcomes are accepted here: either the password view shows on a detail that still
    // exists, or the success toast has already appeared.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (screen && screen->passView() && screen->passView()->isShowing())
                return true;
            return platform::Toast::recentTexts().contains(QStringLiteral("补交成功"));
        },
        10000));
    // The password is typed only when the payment has not already succeeded and the detail still
    // exists.
    if (!platform::Toast::recentTexts().contains(QStringLiteral("补交成功")) && screen)
        QTest::keyClicks(screen->passView()->paymentPasswordView()->inputView()->textField(), QStringLiteral("135790"));
    ASSERT_TRUE(waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("补交成功")); }, 10000));
    ASSERT_EQ(waitForTop<LMParkingListViewController>(), list);
    // The reload must show exactly one row fewer, and the paid id must not be among the rows.
    ASSERT_TRUE(waitUntil([&] { return arrears->arrayData().size() == owedBefore - 1; }, 10000));
    for (const ArrearsModel& owed : arrears->arrayData())
        EXPECT_NE(ValueText::text(owed.arrearsorderid), ValueText::text(first.arrearsorderid));
    // The balance must drop by exactly the paid row's arrear price in fen.
    EXPECT_EQ(balance(), before - Money::fen(first.arrearprice));
}
