// The driver's day run again with the app behind a fault proxy: before the day's own payments, a payment
// of the same kind meets the devserver stopped under the payment sheet, an answer that is not JSON, and a
// refused connection, each showing a failure and paying nothing; the day's own pre-buy and renewal meet a
// slow server within the app's time limit. The day then ends with every balance equal to its ledger and
// each payment booked once.
#include "DriverDay.h"

#include <QPushButton>

#include "orders/LMArrearsSuppViewController.h"
#include "orders/LMPersonalSuppViewController.h"
#include "parking/LMParkNewViewController.h"
#include "platform/PaymentSheet.h"
#include "platform/Toast.h"
#include "support/FaultProxy.h"
#include "ui/LMInputPass.h"
#include "ui/WXInputView.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletViewController.h"

using testsupport::FaultProxy;
using testsupport::waitUntil;

namespace {

class DriverDayFaultsRoadTest : public daytest::DriverDay
{
protected:
    void SetUp() override
    {
        DriverDay::SetUp();
        proxy = std::make_unique<FaultProxy>(devserver.port());
        pointAtProxy();
    }
    void TearDown() override
    {
        proxy.reset();
        DriverDay::TearDown();
    }

    // Every server of the app behind the proxy, which follows the devserver wherever it runs now.
    void pointAtProxy()
    {
        proxy->setUpstreamPort(devserver.port());
        auto& config = platform::Config::shared();
        config.setAppServer(proxy->baseUrl());
        config.setPayServer(proxy->baseUrl());
        config.setPlaceServer(proxy->baseUrl());
        config.setWebHost(proxy->baseUrl() + QStringLiteral("/pages/"));
    }

    // After a paying tap: the password sheet answered if it comes, then the first outcome shown; whether
    // it is a failure (and not the success).
    bool failureShown(const std::function<WSPaymentView*()>& sheet, const QString& success)
    {
        if (!waitUntil([&] { return (sheet() && sheet()->isShowing()) || !platform::Toast::recentTexts().isEmpty(); }))
            return false;
        if (sheet() && sheet()->isShowing())
            QTest::keyClicks(sheet()->paymentPasswordView()->inputView()->textField(), kPayPassword);
        const bool shown = waitUntil([] { return !platform::Toast::recentTexts().isEmpty(); }, 10000);
        const QStringList texts = platform::Toast::recentTexts();
        EXPECT_TRUE(shown) << "no outcome shown";
        EXPECT_FALSE(texts.contains(success)) << "a success shown for a failure";
        return shown && !texts.contains(success);
    }
    bool backToMenu()
    {
        navigation()->popToViewController(menu, false);
        return waitForTop<LMMainViewController>() == menu;
    }

    // 我的钱包 → 账户充值 by Alipay; the devserver stops while the payment sheet is up and starts again
    // after the failure.
    bool rechargeWhileTheServerStops()
    {
        tap(platform::viewWithTag(menu, 1002));
        auto* wallet = waitForTop<LMMyWalletViewController>();
        if (!wallet)
            return false;
        auto* screen =
            opened<LMAccountRechargeViewController>(wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")));
        if (!screen)
            return false;
        type(screen->amountField(), QStringLiteral("100"));
        tap(screen->findChild<QWidget*>(QStringLiteral("methodRow0")));
        platform::Toast::clearRecentTexts();
        tap(screen->confirmButton());
        if (!waitUntil([] { return platform::PaymentSheet::current() != nullptr; }, 10000))
            return false;
        devserver.stop();
        tap(platform::PaymentSheet::current()->findChild<QPushButton*>(QStringLiteral("pay")));
        const bool failed = failureShown([] { return nullptr; }, QStringLiteral("支付成功"));
        if (!devserver.start())
            return false;
        pointAtProxy();
        return failed && backToMenu();
    }
    // 快速停车 on the day's berth, two hours, paid while the server answers what is not JSON.
    bool preBuyAnsweredWithGarbage()
    {
        auto* park = opened<LMParkNewViewController>(platform::viewWithTag(menu, 1000));
        if (!park)
            return false;
        type(park->berthTextField(), kBerth);
        if (!waitUntil([&] { return park->hasValidBerth(); }, 10000))
            return false;
        tap(platform::viewWithTag(park, LMParkNewViewController::PreBuyTag));
        tap(park->findChild<QPushButton*>(QStringLiteral("addNumBtn")));
        proxy->setFault({FaultProxy::Kind::Garbage, QStringLiteral("/prepay/prebuy$"),
                         FaultProxy::answer("<html>502 Bad Gateway</html>", "text/html"), 0});
        platform::Toast::clearRecentTexts();
        tap(platform::viewWithTag(park, LMParkNewViewController::PayMoneyBtnTag));
        const QPointer<LMParkNewViewController> screen = park;
        const bool failed =
            failureShown([&] { return screen ? screen->passView() : nullptr; }, QStringLiteral("预买成功"));
        EXPECT_EQ(proxy->faultsMet(), 1);
        proxy->pass();
        return failed && backToMenu();
    }
    // 更多服务 → 欠费补交, the own arrears ticked and paid while the server refuses the payment.
    bool ownArrearsRefused()
    {
        LMArrearsSuppViewController* container = openArrearsPayment();
        if (!container)
            return false;
        LMPersonalSuppViewController* own = container->personalSupp();
        if (!waitUntil([&] { return own->selection().count() >= 1; }, 10000))
            return false;
        tap(own->tableView()->cellForRow(0)->findChild<QPushButton*>(QStringLiteral("checkBtn")));
        proxy->setFault({FaultProxy::Kind::Refuse, QStringLiteral("/payment/arrearpayment$"), {}, 0});
        platform::Toast::clearRecentTexts();
        tap(own->payBtn());
        const bool failed = failureShown([&] { return own->passView(); }, QStringLiteral("补交成功"));
        // Qt's HTTP layer sends a request again, once, on a connection reset before any answer.
        EXPECT_GE(proxy->faultsMet(), 1);
        proxy->pass();
        return failed && backToMenu();
    }
    void slowWithinTheLimit(const QString& path) { proxy->setFault({FaultProxy::Kind::Hold, path, {}, 300}); }

    std::unique_ptr<FaultProxy> proxy;
};

} // namespace

TEST_F(DriverDayFaultsRoadTest, FailedPaymentsOnTheWayPayNothingAndTheDayEndsWithTheLedger)
{
    ASSERT_TRUE(firstStartGuideAndRegistration());
    ASSERT_TRUE(logInAsTheNewDriver());
    ASSERT_TRUE(bindPlate());
    ASSERT_TRUE(setPaymentPassword());
    ASSERT_TRUE(choosePasswordFreeLimit());

    ASSERT_TRUE(rechargeWhileTheServerStops());
    EXPECT_EQ(ledger->balanceFen(kPhone), 0);
    ASSERT_TRUE(recharge(QStringLiteral("100"), 0));
    ASSERT_TRUE(recharge(QStringLiteral("1.05"), 1));
    ASSERT_TRUE(walletShowsTheLedger());

    ASSERT_TRUE(preBuyAnsweredWithGarbage());
    ASSERT_TRUE(walletShowsTheLedger());
    slowWithinTheLimit(QStringLiteral("/prepay/prebuy$"));
    ASSERT_TRUE(preBuyTwoHours());
    EXPECT_EQ(proxy->faultsMet(), 1);
    slowWithinTheLimit(QStringLiteral("/prepay/renew$"));
    ASSERT_TRUE(renewOneHourFromTheList());
    EXPECT_EQ(proxy->faultsMet(), 1);
    proxy->pass();
    ASSERT_TRUE(walletShowsTheLedger());

    ASSERT_TRUE(devserverEndsTheStayWithOvertime());
    pointAtProxy(); // the day restarted the devserver and pointed the app at it
    ASSERT_TRUE(arrearsListed());
    ASSERT_TRUE(ownArrearsRefused());
    ASSERT_TRUE(walletShowsTheLedger());
    ASSERT_TRUE(payOwnArrears());
    ASSERT_TRUE(walletShowsTheLedger());

    // Each payment booked once; the failed ones not at all.
    EXPECT_EQ(ledger->balanceFen(kPhone), 10105 - 800 - 300 - ownArrearsFen);
    EXPECT_EQ(ledger->doubleBookings(), 0);
    EXPECT_TRUE(proxy->paths().contains(QStringLiteral("/xq-alipay/alipay/notify")))
        << "the day went through the proxy";
    const std::pair<const char*, qint64> movements[] = {{"recharge", 2}, {"prebuy", 1}, {"renewal", 1}, {"arrears", 1}};
    for (const auto& [kind, count] : movements)
        EXPECT_EQ(ledger->movementCount(kPhone, QString::fromLatin1(kind)), count) << kind;
}
