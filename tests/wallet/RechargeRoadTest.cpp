// End to end against the devserver in a real window: from the main menu to the wallet, a recharge by each
// payment app paid in its sheet, and one cancelled; the wallet shows exactly what was paid.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "platform/PaymentSheet.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "services/LMLocalDataSet.h"
#include "services/Money.h"
#include "support/AppRoadTest.h"
#include "support/Screenshots.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletViewController.h"

using testsupport::waitUntil;

namespace {

class RechargeRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        AppRoadTest::SetUp();
        platform::Config::shared().setPayServer(devserver.baseUrl());
        platform::Toast::clearRecentTexts();
    }
    void TearDown() override
    {
        platform::Config::shared().reload();
        AppRoadTest::TearDown();
    }

    // A later launch, logged out, then the demo user's password login, and the main menu's "我的钱包".
    LMMyWalletViewController* openWallet()
    {
        auto* menu = logIn();
        if (!menu)
            return nullptr;
        auto* walletButton = qobject_cast<QAbstractButton*>(platform::viewWithTag(menu, 1002));
        EXPECT_NE(walletButton, nullptr);
        if (!walletButton)
            return nullptr;
        walletButton->click();
        auto* wallet = waitForTop<LMMyWalletViewController>();
        if (wallet) {
            EXPECT_TRUE(waitUntil([&] { return wallet->mebOver().has_value(); }, 10000));
        }
        return wallet;
    }

    // The balance the wallet shows, in fen.
    static qint64 shownBalance(LMMyWalletViewController* wallet)
    {
        const QString text = qobject_cast<QLabel*>(platform::viewWithTag(wallet->headView(), 887))->text();
        static const QRegularExpression figure(QStringLiteral(">([0-9.]+)<"));
        return Money::fen(figure.match(text).captured(1));
    }

    // From the wallet: 账户充值, the amount typed, the method chosen, 确认充值, and the sheet's choice;
    // back in the wallet once the screen told its outcome.
    void recharge(LMMyWalletViewController* wallet, const QString& amount, int method, const char* choice,
                  const QString& outcome)
    {
        platform::Toast::clearRecentTexts();
        QTest::mouseClick(wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")), Qt::LeftButton);
        auto* screen = waitForTop<LMAccountRechargeViewController>();
        ASSERT_NE(screen, nullptr);
        type(screen->amountField(), amount);
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("methodRow%1").arg(method)), Qt::LeftButton);
        QTest::mouseClick(screen->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([] { return platform::PaymentSheet::current() != nullptr; }, 10000));
        platform::PaymentSheet::current()->findChild<QPushButton*>(QString::fromLatin1(choice))->click();
        ASSERT_TRUE(waitUntil([&] { return platform::Toast::recentTexts().contains(outcome); }, 10000))
            << platform::Toast::recentTexts().join(u'|').toStdString();
        navigation()->popViewController(true);
        ASSERT_EQ(waitForTop<LMMyWalletViewController>(), wallet);
    }
};

} // namespace

TEST_F(RechargeRoadTest, EachPaidRechargeRaisesTheBalanceOnceACancelledOneNothing)
{
    LMMyWalletViewController* wallet = openWallet();
    ASSERT_NE(wallet, nullptr);
    const qint64 start = shownBalance(wallet);
    const qsizetype records = wallet->arrayData().size();

    recharge(wallet, QStringLiteral("50"), 0, "pay", QStringLiteral("支付成功"));
    ASSERT_TRUE(waitUntil([&] { return wallet->arrayData().size() == records + 1; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return shownBalance(wallet) == start + 5000; }, 10000));
    EXPECT_EQ(wallet->arrayData().first().rechargeprice.toString(), QStringLiteral("50.00"));
    testsupport::Screenshots::save(&window, QStringLiteral("wallet_after_recharge"));

    recharge(wallet, QStringLiteral("1.05"), 1, "pay", QStringLiteral("支付成功"));
    ASSERT_TRUE(waitUntil([&] { return wallet->arrayData().size() == records + 2; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return shownBalance(wallet) == start + 5105; }, 10000));
    EXPECT_EQ(wallet->arrayData().first().rechargeprice.toString(), QStringLiteral("1.05"));

    recharge(wallet, QStringLiteral("50"), 0, "cancel", QStringLiteral("订单支付失败,请重新支付"));
    recharge(wallet, QStringLiteral("20"), 1, "cancel", QStringLiteral("支付已取消"));
    testsupport::spin(500); // the wallet's own requests after the return
    EXPECT_EQ(shownBalance(wallet), start + 5105);
    EXPECT_EQ(wallet->arrayData().size(), records + 2);
}
