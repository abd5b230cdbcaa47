// Quick park end to end against the devserver in a real window: login, the main menu's quick-park entry,
// and a stay started with each of the three pay styles; the devserver's ledger and orders checked after.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>

#include "account/LMLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/LMMainViewController.h"
#include "parking/LMParkNewViewController.h"
#include "platform/AlertController.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/Switch.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMNet.h"
#include "support/AppRoadTest.h"
#include "support/AtRest.h"
#include "support/DevLedger.h"
#include "support/FakeReachability.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "ui/LMInputPass.h"
#include "ui/WXInputView.h"
#include "wallet/LMPersonalFreeViewController.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");

QString plainText(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

class QuickParkRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        // Both clocks at ten in the morning of today (the devserver takes the app's clock at its start), so
        // that the demo cars came in today and the hours bought fall in charged windows at any hour of the
        // real day.
        const QDateTime now = QDateTime::currentDateTime().toTimeZone(platform::Clock::timeZone());
        platform::Clock::setNow(QDateTime(now.date(), QTime(10, 0), platform::Clock::timeZone()));
        AppRoadTest::SetUp();
        platform::UserDefaults::standard().setBoolean(QStringLiteral("everLaunched"), true);
        ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
    }

    // Pre-buy on the berth for the hours, then "确认支付": whether the payment-password sheet was asked for.
    bool preBuyAsksForThePassword(LMMainViewController* menu, const QString& berth, int hours)
    {
        LMParkNewViewController* park = openQuickPark(menu);
        if (!park)
            return false;
        typeBerth(park, berth);
        tapTag(park, LMParkNewViewController::PreBuyTag);
        // The list starts at the first hour that ends after now.
        for (int i = park->firstHour().value_or(hours); i < hours; ++i)
            testsupport::clickAtRest(park->findChild<QPushButton*>(QStringLiteral("addNumBtn")), Qt::LeftButton);
        platform::Toast::clearRecentTexts();
        tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
        // A payment without the password closes the screen, which is deleted soon after.
        const QPointer<LMParkNewViewController> screen = park;
        bool asked = false;
        EXPECT_TRUE(waitUntil(
            [&] {
                asked = screen && screen->passView() && screen->passView()->isShowing();
                return asked || platform::Toast::recentTexts().contains(QStringLiteral("预买成功"));
            },
            10000));
        if (asked) {
            park->passView()->dismiss();
            navigation()->popViewController(false);
            waitForTop<LMMainViewController>();
        }
        return asked;
    }

    static void tapTag(QWidget* screen, int tag)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        auto* button = qobject_cast<QAbstractButton*>(platform::viewWithTag(screen, tag));
        ASSERT_NE(button, nullptr) << tag;
        testsupport::clickAtRest(button, Qt::LeftButton);
    }
    qint64 number(const QString& sql) { return ledger->number(sql); }
    qint64 balance() { return ledger->balanceFen(kDemoPhone); }

    // Quick park from the main menu, with the first bound plate in its boxes.
    LMParkNewViewController* openQuickPark(LMMainViewController* menu)
    {
        tapTag(menu, 1000);
        auto* park = waitForTop<LMParkNewViewController>();
        EXPECT_NE(park, nullptr);
        if (park) {
            EXPECT_TRUE(waitUntil([&] { return park->plateArray().join(QString()) == QStringLiteral("澜A12345"); }));
        }
        return park;
    }
    void typeBerth(LMParkNewViewController* park, const QString& code)
    {
        type(park->berthTextField(), code);
        ASSERT_TRUE(waitUntil([&] { return park->hasValidBerth(); })) << code.toStdString();
    }

    std::unique_ptr<testsupport::DevLedger> ledger;
};

} // namespace

TEST_F(QuickParkRoadTest, LoginThenParkWithEachPayStyle)
{
    // This road asks for the payment password: password-free payment off for the demo user.
    ASSERT_TRUE(ledger->exec(QStringLiteral("UPDATE accounts SET free_on = 0 WHERE usercode = '13800138000'")));

    LMMainViewController* menu = logIn();
    ASSERT_NE(menu, nullptr);

    // Pre-buy two hours on 100301 with the payment password. Its lot charges every hour of the day (first
    // hour 6, then 4); its car came in an hour ago, so the first hour, ending now, is past and two come first.
    const qint64 before = balance();
    LMParkNewViewController* park = openQuickPark(menu);
    ASSERT_NE(park, nullptr);
    typeBerth(park, QStringLiteral("100301"));
    tapTag(park, LMParkNewViewController::PreBuyTag);
    EXPECT_EQ(park->firstHour(), 2);
    auto* amountLabel = park->findChild<QLabel*>(QStringLiteral("label_totalMoney"));
    const qint64 amount = park->totalMoney();
    ASSERT_EQ(amount, 1000);
    const QString shown = plainText(amountLabel);
    EXPECT_EQ(shown, QStringLiteral("应付金额：%1.%2元").arg(amount / 100).arg(amount % 100, 2, 10, QLatin1Char('0')));
    EXPECT_TRUE(waitUntil([&] {
        return plainText(park->findChild<QLabel*>(QStringLiteral("label_MebOverage"))) ==
               QStringLiteral("账户金额：88.50元");
    }));
    testsupport::Screenshots::save(&window, QStringLiteral("quick_park_road_price"));

    tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return park->passView() && park->passView()->isShowing(); }));
    testsupport::keyClicksAtRest(park->passView()->paymentPasswordView()->inputView()->textField(),
                                 QStringLiteral("135790"));
    ASSERT_TRUE(waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("预买成功")); }, 10000));
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM orders WHERE berth_code = '100301' AND status = 0"
                                    " AND applytype = 0 AND prepaid_minutes = 120 AND paid_fen = %1")
                         .arg(amount)),
              1);
    EXPECT_EQ(balance(), before - amount);

    // Post-pay on another berth: a running order, nothing taken now.
    park = openQuickPark(menu);
    ASSERT_NE(park, nullptr);
    typeBerth(park, QStringLiteral("100104"));
    tapTag(park, LMParkNewViewController::PostPayTag);
    tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("购买成功")); }, 10000));
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM orders WHERE berth_code = '100104' AND status = 0"
                                    " AND applytype = 2 AND plate = '澜A12345'")),
              1);
    EXPECT_EQ(balance(), before - amount);

    // Automatic deduction on a third: the alert, then back to the menu.
    park = openQuickPark(menu);
    ASSERT_NE(park, nullptr);
    typeBerth(park, QStringLiteral("100201"));
    tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
    platform::AlertController* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (alert = window.findChild<platform::AlertController*>()) != nullptr; }));
    EXPECT_EQ(alert->message(), QStringLiteral("自动付费成功"));
    testsupport::clickAtRest(alert->buttonForAction(QStringLiteral("确定")), Qt::LeftButton);
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM orders WHERE berth_code = '100201' AND status = 0"
                                    " AND applytype = 6")),
              1);

    // The same berth cannot be bought twice: the server refuses and nothing is taken.
    park = openQuickPark(menu);
    ASSERT_NE(park, nullptr);
    typeBerth(park, QStringLiteral("100301"));
    tapTag(park, LMParkNewViewController::PostPayTag);
    tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil(
        [] { return platform::Toast::recentTexts().contains(QStringLiteral("该泊位已有进行中的订单")); }, 10000));
    EXPECT_EQ(top(), park);
    EXPECT_EQ(balance(), before - amount);
}

TEST_F(QuickParkRoadTest, PasswordFreeLimitChosenOnItsScreenDecidesWhetherQuickParkAsks)
{
    ASSERT_TRUE(ledger->exec(QStringLiteral("UPDATE accounts SET free_on = 0 WHERE usercode = '13800138000'")));
    LMMainViewController* menu = logIn();
    ASSERT_NE(menu, nullptr);

    // 20 yuan a payment, chosen on the password-free screen with the payment password.
    auto* free = new LMPersonalFreeViewController;
    menu->enterViewAction(free);
    ASSERT_TRUE(waitUntil([&] { return free->getFree() && free->freeArr().size() == 5; }, 10000));
    testsupport::clickAtRest(free->switchButton(), Qt::LeftButton);
    testsupport::clickAtRest(free->contentTableView()->cellForRow(1, 2), Qt::LeftButton); // "20元/笔"
    auto* alert = qobject_cast<platform::AlertController*>(free->presentedViewController());
    ASSERT_NE(alert, nullptr);
    type(alert->textFields().value(0), QStringLiteral("135790"));
    testsupport::clickAtRest(alert->buttonForAction(QStringLiteral("确定")), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("修改免密金额成功！")); }, 10000));
    navigation()->popViewController(false);
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);

    // 100101 (first hour 5, then 3): six hours make 20.00 and pass without the password, seven (23.00) ask.
    const qint64 before = balance();
    EXPECT_FALSE(preBuyAsksForThePassword(menu, QStringLiteral("100101"), 6));
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    EXPECT_EQ(balance(), before - 2000);
    EXPECT_TRUE(preBuyAsksForThePassword(menu, QStringLiteral("100104"), 7));
    EXPECT_EQ(balance(), before - 2000);

    // Password-free closed: the next payment, however small, asks.
    free = new LMPersonalFreeViewController;
    menu->enterViewAction(free);
    ASSERT_TRUE(waitUntil([&] { return free->getFree() && free->switchButton()->isOn(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return free->freeArr().size() == 5; }, 10000));
    EXPECT_TRUE(free->contentTableView()->cellForRow(1, 2)->hasCheckmark()) << "the limit chosen is ticked";
    EXPECT_EQ(free->textField()->text(), QStringLiteral("20"));
    testsupport::clickAtRest(free->switchButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("关闭免密支付成功！")); }, 10000));
    navigation()->popViewController(false);
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    EXPECT_TRUE(preBuyAsksForThePassword(menu, QStringLiteral("100104"), 1));
    EXPECT_EQ(balance(), before - 2000);
}
