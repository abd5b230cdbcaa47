// A desktop user who types at once, with the slides and fades on, against the devserver: what he types goes to
// the field in focus on the screen on top as it arrives (quick park's berth field, the password alert of the
// password-free limit, the payment-password sheet), while it still moves.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "app/LMMainViewController.h"
#include "parking/LMParkNewViewController.h"
#include "personal/LMMyPageViewController.h"
#include "platform/AlertController.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/InputGate.h"
#include "platform/Toast.h"
#include "support/AppRoadTest.h"
#include "support/DesktopKeys.h"
#include "support/DevLedger.h"
#include "ui/LMInputPass.h"
#include "ui/WSPaymentView.h"
#include "ui/WXInputView.h"
#include "wallet/LMPersonalFreeTableView.h"
#include "wallet/LMPersonalFreeViewController.h"

using testsupport::waitUntil;

namespace {

// The usercode that both SQL updates in this file match on.
const QString kDemoPhone = QStringLiteral("13800138000");

// Fixture in which every screen still moves when keys arrive: animations on, a fixed clock, a
// ledger on the devserver's database, and a logged-in main menu.
class TypedAtOnceRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        // Slides and fades must run so screens are still moving when keys are typed; every isHeld
        // check below depends on this.
        platform::Animation::setEnabled(true);
        // Ten in the morning on both clocks: the hours bought fall in charged windows.
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
        AppRoadTest::SetUp();
        // Account rows are edited directly in the devserver's database file, bypassing the app.
        ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
        // Every payment asks for the password.
        ASSERT_TRUE(
            ledger->exec(QStringLiteral("UPDATE accounts SET free_on = 0 WHERE usercode = '%1'").arg(kDemoPhone)));
        window.makeKeyAndVisible();
        menu = logIn();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override
    {
        // The ledger is dropped before the base fixture tears down, so the database is no longer
        // held open then.
        ledger.reset();
        AppRoadTest::TearDown();
    }

    void typeAtWindow(const QString& text) { testsupport::typeAtWindow(window.windowHandle(), text); }
    // ASSERT failures here only return from tap, and the calling test then goes on.
    void tap(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // Clicks go only to resting screens; the typing, not the clicking, is what happens
        // mid-slide.
        ASSERT_TRUE(testsupport::screensSettled());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Taps tag 1000 on the menu, then types at once without waiting for quick park to settle.
    // Returns null if quick park is not on top, so callers must check it.
    LMParkNewViewController* openQuickParkAndType(const QString& berth)
    {
        tap(platform::viewWithTag(menu, 1000));
        auto* park = qobject_cast<LMParkNewViewController*>(top());
        EXPECT_NE(park, nullptr) << "quick park did not slide in on the click";
        typeAtWindow(berth);
        // Held means the keys reached the field while the screen was still moving; if it had
        // settled first, the test would prove nothing.
        EXPECT_TRUE(platform::InputGate::isHeld()) << "quick park came to rest before the keys: the test says nothing";
        return park;
    }

    std::unique_ptr<testsupport::DevLedger> ledger;
    LMMainViewController* menu = nullptr;
};

} // namespace

TEST_F(TypedAtOnceRoadTest, IntoQuickParksBerthFieldAsItSlidesIn)
{
    LMParkNewViewController* park = openQuickParkAndType(QStringLiteral("100305"));
    ASSERT_NE(park, nullptr);
    // Checked once while sliding and again once at rest, so settling neither drops nor replaces
    // what was typed.
    EXPECT_EQ(park->berthTextField()->text(), QStringLiteral("100305"));
    ASSERT_EQ(waitForTop<LMParkNewViewController>(), park);
    EXPECT_EQ(park->berthTextField()->text(), QStringLiteral("100305"));
    EXPECT_TRUE(waitUntil([&] { return park->hasValidBerth(); }, 10000));
}

TEST_F(TypedAtOnceRoadTest, IntoThePaymentPasswordSheetAsItSlidesIn)
{
    LMParkNewViewController* park = openQuickParkAndType(QStringLiteral("100301"));
    ASSERT_NE(park, nullptr);
    // The pre-buy needs a valid berth and a seven-character plate before its buttons can be used.
    ASSERT_TRUE(waitUntil([&] { return park->hasValidBerth() && park->plateArray().size() == 7; }, 10000));
    tap(platform::viewWithTag(park, LMParkNewViewController::PreBuyTag));
    // Cleared just before paying, so only toasts from this payment are counted.
    platform::Toast::clearRecentTexts();
    tap(platform::viewWithTag(park, LMParkNewViewController::PayMoneyBtnTag));
    ASSERT_TRUE(waitUntil([&] { return park->passView() && park->passView()->paymentPasswordView(); }, 10000));
    // The password is typed while the sheet is still showing.
    typeAtWindow(QStringLiteral("135790"));
    EXPECT_TRUE(platform::InputGate::isHeld()) << "the sheet came to rest before the keys: the test says nothing";
    ASSERT_TRUE(waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("预买成功")); }, 10000))
        << platform::Toast::recentTexts().join(QLatin1Char('|')).toStdString();
    // Exactly one pre-buy request: the typed password submits once.
    EXPECT_EQ(requests(QStringLiteral("/xq-app-inf/prepay/prebuy")), 1);
}

TEST_F(TypedAtOnceRoadTest, IntoAnAlertsFieldAsItShows)
{
    // Overrides SetUp's setting: password-free is on, with a limit of 10000 fen.
    ASSERT_TRUE(
        ledger->exec(QStringLiteral("UPDATE accounts SET free_on = 1, free_limit_fen = 10000 WHERE usercode = '%1'")
                         .arg(kDemoPhone)));
    tap(platform::viewWithTag(menu, 1003));
    auto* centre = waitForTop<LMMyPageViewController>();
    ASSERT_NE(centre, nullptr);
    tap(centre->gridItem(2));
    auto* free = waitForTop<LMPersonalFreeViewController>();
    ASSERT_NE(free, nullptr);
    // cellForRow(1, 2) needs a third row in section 1.
    ASSERT_TRUE(waitUntil([&] { return free->contentTableView()->numberOfRowsInSection(1) >= 3; }, 10000));
    tap(free->contentTableView()->cellForRow(1, 2));
    // Fetched right after the tap, before the alert has finished showing.
    platform::AlertController* alert = free->alert_payWD();
    ASSERT_NE(alert, nullptr);
    typeAtWindow(QStringLiteral("135790"));
    EXPECT_TRUE(platform::InputGate::isHeld()) << "the alert came to rest before the keys: the test says nothing";
    EXPECT_EQ(alert->textFields().value(0)->text(), QStringLiteral("135790"));
    // Confirms with the typed password, which the server must accept for the success toast to
    // appear.
    tap(alert->buttonForAction(QStringLiteral("确定")));
    ASSERT_TRUE(
        waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("修改免密金额成功！")); }, 10000))
        << platform::Toast::recentTexts().join(QLatin1Char('|')).toStdString();
}
