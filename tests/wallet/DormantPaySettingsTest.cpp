// The convenient-payment screen with its automatic-deduction box, and the payment-password recovery form.
#include "personal/PersonalScreenTest.h"

#include "support/Screenshots.h"

#include <QPointer>

#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/UserDefaults.h"
#include "services/LMLocalDataKeys.h"
#include "wallet/LMPersonalFindPassViewController.h"
#include "wallet/LMPersonalFreeViewController.h"
#include "wallet/LMPersonalSafeViewController.h"

using namespace personaltest;
using accounttest::requestTo;

namespace {

// A state answer with password-free on, the given limit and the automatic-deduction flag; limit
// defaults to "20".
QJsonObject freeState(const char* isAuto, const QString& freeMoney = QStringLiteral("20"))
{
    return QJsonObject{{QStringLiteral("userCode"), kPhone},
                       {QStringLiteral("isFreePassword"), QStringLiteral("1")},
                       {QStringLiteral("freeMoney"), freeMoney},
                       {QStringLiteral("isAuto"), QString::fromLatin1(isAuto)}};
}

class PersonalSafeTest : public PersonalScreenTest
{
protected:
    // Dismisses any HUD a test left open before the base teardown runs.
    void TearDown() override
    {
        platform::ProgressHUD::dismiss();
        PersonalScreenTest::TearDown();
    }
    // The screen on top with the state answered.
    void openWith(const char* isAuto)
    {
        // The answer is set before opening, so the screen's first request gets it.
        server.setAnswer(appPath("/overage/get_no_pay_money"), success(freeState(isAuto)));
        navigation = open(screen);
        // Opening returns before the answer is in; getFree holds a value once it has been read.
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->getFree().has_value(); }));
    }
    // Counts requests by path; each match adds 1 through the bool.
    int requestsTo(const char* method) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == appPath(method);
        return count;
    }

    // QPointer, so it reads null if the screen is destroyed.
    QPointer<LMPersonalSafeViewController> screen = new LMPersonalSafeViewController;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(PersonalSafeTest, ShowsTheLimitAndOpensThePasswordFreeScreenWithTheState)
{
    openWith("0");
    // The request carries the user's phone as userCode.
    EXPECT_EQ(queryValue(requestTo(server, appPath("/overage/get_no_pay_money")), QStringLiteral("userCode")), kPhone);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return screen->contentView()->findChildren<QWidget*>(QStringLiteral("personalSafeTableViewCell")).size() == 1;
    }));
    QWidget* row = screen->contentView()->findChild<QWidget*>(QStringLiteral("personalSafeTableViewCell"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("textLabel"))->text(), QStringLiteral("小额免密支付"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("detailTextLabel"))->text(), QStringLiteral("20元/笔"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_personal_safe"));
    // Only the limit row is shown; the automatic-deduction box is on no shown row.
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("autoPayButton")), nullptr);

    // Tapping the limit row pushes the password-free screen.
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == screen->safeAvoidPassView(); }));
    EXPECT_NE(screen->safeAvoidPassView(), nullptr);

    // Each appearance asks again.
    navigation->popViewController(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo("/overage/get_no_pay_money") >= 2; }));
}

TEST_F(PersonalSafeTest, StateFailureIsToldWithTheServersText)
{
    server.setAnswer(appPath("/overage/get_no_pay_money"), failure(QStringLiteral("查询失败")));
    open(screen);
    // The toast carries the server's own failure text, and no state is kept.
    EXPECT_TRUE(waitForToast(QStringLiteral("查询失败")));
    EXPECT_FALSE(screen->getFree().has_value());
}

TEST_F(PersonalSafeTest, AutoDeductionBoxSwitchesByStateAndTellsTheOutcome)
{
    struct Case
    {
        const char* isAuto;
        bool succeeds;
        const char* method;
        const char* toast;
        const char* imageAfter;
        const char* isAutoAfter;
    };
    // Each case holds the starting flag, whether the server succeeds, the request path, the
    // expected toast, and the box image and flag afterwards. On success the flag flips; on failure
    // image and flag stay at the start.
    const Case cases[] = {
        {"0", true, "/overage/set_auto_charging", "开启自动扣费成功！", "my/checkboxFront", "1"},
        {"1", true, "/overage/close_auto_charging", "关闭自动扣费成功！", "my/checkboxNo", "0"},
        {"0", false, "/overage/set_auto_charging", "开启自动扣费失败！", "my/checkboxNo", "0"},
        {"1", false, "/overage/close_auto_charging", "关闭自动扣费失败！", "my/checkboxFront", "1"},
    };
    // The screen is opened once; each round reloads the state instead.
    openWith("0");
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + std::string(c.succeeds ? " succeeds" : " fails"));
        // A limit of its own for each round tells this round's state answer from earlier ones.
        const QString limit = QString::number(++round);
        server.setAnswer(appPath("/overage/get_no_pay_money"), success(freeState(c.isAuto, limit)));
        screen->loadData();
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->getFree()->freeMoney == limit; }));
        ASSERT_EQ(screen->getFree()->isAuto, QLatin1String(c.isAuto));
        server.setAnswer(appPath(c.method),
                         c.succeeds ? success(QJsonValue::Null) : failure(QStringLiteral("服务器内部错误")));
        // cellForRow builds a fresh cell; unique_ptr deletes it at the end of the round.
        std::unique_ptr<QWidget> cell(screen->cellForRow(1));
        auto* box = cell->findChild<QPushButton*>(QStringLiteral("autoPayButton"));
        ASSERT_NE(box, nullptr);
        // The starting image follows the starting flag through checkboxImageName.
        EXPECT_EQ(box->property("imageName").toString(),
                  LMPersonalSafeViewController::checkboxImageName(QLatin1String(c.isAuto) == QLatin1String("1")));
        const int before = requestsTo(c.method);
        // Cleared so the check at the end of the round sees only this round's toasts.
        platform::Toast::clearRecentTexts();
        tap(box);
        EXPECT_TRUE(box->property("selected").toBool()) << "flipped before the answer";
        // The HUD shows while the request is out.
        EXPECT_TRUE(platform::ProgressHUD::isVisible());
        ASSERT_TRUE(waitForToast(QString::fromUtf8(c.toast)));
        EXPECT_EQ(requestsTo(c.method), before + 1);
        EXPECT_EQ(queryValue(server.requests().back(), QStringLiteral("userCode")), kPhone);
        EXPECT_EQ(box->property("imageName").toString(), QLatin1String(c.imageAfter));
        EXPECT_EQ(screen->getFree()->isAuto, QLatin1String(c.isAutoAfter));
        EXPECT_FALSE(platform::ProgressHUD::isVisible());
        // The server's error text is never shown; the screen's own failure toast is.
        EXPECT_FALSE(platform::Toast::recentTexts().contains(QStringLiteral("服务器内部错误")));
    }
}

// A second tap on the box while the switch is under way neither flips it back nor sends again.
TEST_F(PersonalSafeTest, ASecondTapOnTheBoxWhileSwitchingSendsNothing)
{
    openWith("0");
    // The answer comes 300 ms late, so the second tap lands while the first request is pending.
    server.setAnswer(appPath("/overage/set_auto_charging"), success(QJsonValue::Null).late(300));
    std::unique_ptr<QWidget> cell(screen->cellForRow(1));
    auto* box = cell->findChild<QPushButton*>(QStringLiteral("autoPayButton"));
    ASSERT_NE(box, nullptr);
    tap(box);
    tap(box);
    EXPECT_TRUE(box->property("selected").toBool());
    ASSERT_TRUE(waitForToast(QStringLiteral("开启自动扣费成功！")));
    // Waits past the delay, so a second answer or request would have come by now.
    testsupport::spin(400);
    EXPECT_EQ(requestsTo("/overage/set_auto_charging"), 1);
    EXPECT_EQ(box->property("imageName").toString(), QStringLiteral("my/checkboxFront"));
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
}

namespace {

class FindPassTest : public PersonalScreenTest
{
protected:
    void openScreen()
    {
        navigation = open(screen);
        ASSERT_NE(screen->textField_payPassWord(), nullptr);
    }
    QPointer<LMPersonalFindPassViewController> screen = new LMPersonalFindPassViewController;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(FindPassTest, FieldsAreCutAndTheCodeMovesOnToThePassword)
{
    openScreen();
    EXPECT_EQ(child<QLabel>(screen, "phoneLabel")->text(), QStringLiteral("手机号：") + kPhone);
    screen->textField_payPassWord()->setFocus();
    // Tab and Backtab move focus between the two fields.
    QTest::keyClick(focused(), Qt::Key_Tab); // Tab and Shift+Tab between the two fields
    EXPECT_EQ(focused(), screen->textField_setPayPass());
    QTest::keyClick(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), screen->textField_payPassWord());
    // The code field keeps 4 of 5 digits and hands focus on to the password field.
    type(screen->textField_payPassWord(), QStringLiteral("12345"));
    EXPECT_EQ(screen->textField_payPassWord()->text(), QStringLiteral("1234"));
    EXPECT_EQ(focused(), screen->textField_setPayPass());
    // The password field keeps 6 of 7 digits and then lets go of focus.
    type(screen->textField_setPayPass(), QStringLiteral("1234567"));
    EXPECT_EQ(screen->textField_setPayPass()->text(), QStringLiteral("123456"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_find_pay_pass"));
    EXPECT_FALSE(screen->textField_setPayPass()->hasFocus());
}

TEST_F(FindPassTest, FinishChecksLengthsAndNeverClaimsARecovery)
{
    openScreen();
    int announced = 0;
    QObject observer;
    // Counts every notification of this name, to show that no success is announced.
    platform::NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("lmFindPassSuccesss"),
                                                              [&](const auto&) { ++announced; });
    struct Case
    {
        const char* code;
        const char* password;
        QString toast;
    };
    // The code must be 4 characters and the password 6. Only when both are right does the toast
    // become notChangedText; a wrong code is reported before a wrong password.
    const Case cases[] = {
        {"", "", QStringLiteral("请输入正确的验证码！")},
        {"123", "123456", QStringLiteral("请输入正确的验证码！")},
        {"1234", "12345", QStringLiteral("请输入正确的支付密码！")},
        {"1234", "", QStringLiteral("请输入正确的支付密码！")},
        {"1234", "123456", LMPersonalFindPassViewController::notChangedText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.password);
        screen->textField_payPassWord()->setText(QString::fromLatin1(c.code));
        screen->textField_setPayPass()->setText(QString::fromLatin1(c.password));
        platform::Toast::clearRecentTexts();
        tap(screen->button_finishPayPass());
        EXPECT_EQ(lastToast(), c.toast);
    }
    // The code is kept as typed; nothing is announced and the form stays.
    EXPECT_EQ(platform::UserDefaults::standard().text(LMLocalDataKeys::yzwd), QStringLiteral("1234"));
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(navigation->topViewController(), screen);
    // Finishing sends nothing to any server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FindPassTest, CountdownRunsThirtyToOneThenFreesTheButton)
{
    openScreen();
    QPushButton* button = screen->button_getPayPass();
    // Tapping starts the countdown at 30 and disables the button.
    tap(button);
    EXPECT_EQ(button->text(), QStringLiteral("30秒后重新发送"));
    EXPECT_FALSE(button->isEnabled());
    // Ticks are driven by hand, so the test needs no real waiting: 29 ticks reach 1.
    for (int i = 0; i < 29; ++i)
        screen->payCountdownTick();
    EXPECT_EQ(button->text(), QStringLiteral("1秒后重新发送"));
    EXPECT_FALSE(button->isEnabled());
    // The thirtieth tick ends the countdown and re-enables the button.
    screen->payCountdownTick();
    EXPECT_EQ(button->text(), QStringLiteral("重新获取验证码"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(screen->countdownRunning());
    EXPECT_TRUE(server.requests().empty()) << "no code is asked of any server";
}

TEST_F(FindPassTest, LoggedOutDeviceGetsNoCountdown)
{
    // With the account set to this identifier, tapping the button ends in a toast and starts no
    // countdown.
    LMLocalDataSet::shared().account(QStringLiteral("5A3C1E2B-0000-4000-8000-00000000ABCD"));
    openScreen();
    tap(screen->button_getPayPass());
    EXPECT_EQ(lastToast(), QStringLiteral("手机号码不正确！"));
    EXPECT_FALSE(screen->countdownRunning());
    EXPECT_EQ(screen->button_getPayPass()->text(), QStringLiteral("获取验证码"));
}

TEST_F(FindPassTest, LeavingEmptiesBothFields)
{
    openScreen();
    screen->textField_payPassWord()->setText(QStringLiteral("12"));
    screen->textField_setPayPass()->setText(QStringLiteral("123"));
    // Pushing another screen hides the form; its fields are emptied as it leaves, so the test
    // waits for that.
    navigation->pushViewController(new platform::ViewController, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->textField_setPayPass()->text().isEmpty(); }));
    EXPECT_TRUE(screen->textField_payPassWord()->text().isEmpty());
}
