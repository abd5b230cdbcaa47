// The payment password and the password-free limit end to end: the screens against the devserver.
#include "account/AccountScreenTest.h"

#include <QPointer>

#include "platform/AlertController.h"
#include "platform/NotificationCenter.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "support/DevServerProcess.h"
#include "wallet/LMPersonalFreeViewController.h"
#include "wallet/LMPersonalSetPassViewController.h"

namespace {

using namespace accounttest;

// The same phone number is registered anew in each SetUp, against a devserver started for that
// test.
const QString kUser = QStringLiteral("13900004444");

// One request through the app's client; the data on success, none on failure.
std::optional<QJsonValue> call(const QString& method, const QJsonObject& params, LMRequestType type)
{
    // Spins for up to 10 s until one of the callbacks runs. On failure it records a test failure
    // and returns an empty optional; the code and message of a success are ignored.
    std::optional<QJsonValue> answer;
    bool done = false;
    const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
        method, params, type,
        [&](const QJsonValue& data, int, const QString&) {
            answer = data;
            done = true;
        },
        [&](const QString& explain) {
            ADD_FAILURE() << method.toStdString() << ": " << explain.toStdString();
            done = true;
        });
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 10000)) << method.toStdString();
    return answer;
}

// The state every payment reads before it asks for the payment password.
LMGetFreePayPass serverState()
{
    // A failed call becomes an empty object, so initWithData still gets something to read.
    const auto data = call(QStringLiteral("/overage/get_no_pay_money"), {{"userCode", kUser}}, LMRequestTypeGET);
    return LMGetFreePayPass::initWithData(data.value_or(QJsonValue()).toObject());
}

class PayPassRoadTest : public AccountScreenTest
{
protected:
    // The order matters: the server starts, the app is pointed at it, and the SMS code is
    // requested before registering, because takeSmsCode reads the code that request produced. Only
    // after login are the token and user stored and the root shown.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        ASSERT_TRUE(devserver.start()) << devserver.log().toStdString();
        platform::Config::shared().setAppServer(devserver.baseUrl());
        // A new user: no payment password, password-free payment off.
        ASSERT_TRUE(call(QStringLiteral("/user/send/register_identifying_code"), {{"phoneNum", kUser}, {"type", "0"}},
                         LMRequestTypeGET));
        ASSERT_TRUE(call(QStringLiteral("/user/register"),
                         {{"usercode", kUser}, {"pwd", "abc123"}, {"msgpwd", devserver.takeSmsCode(kUser)}},
                         LMRequestTypePOST));
        const auto login =
            call(QStringLiteral("/user/login"),
                 {{"usercode", kUser}, {"password", "abc123"}, {"type", "1"}, {"clientid", ""}}, LMRequestTypePOST);
        ASSERT_TRUE(login);
        LMUserInfo user = LMUserInfo::initWithData(login->toObject());
        // The session token comes from the sid field of the login answer.
        user.setToken((*login)[QStringLiteral("sid")].toString());
        LMLocalDataSet::shared().loginStatus(true);
        LMLocalDataSet::shared().account(kUser);
        LMLocalDataSet::shared().userInfo(&user);
        root = new LMNaviBaseViewController;
        navigation = show(root);
    }

    testsupport::DevServerProcess devserver;
    QPointer<LMNaviBaseViewController> root;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(PayPassRoadTest, SetThePasswordThenChooseTwentyThenClose)
{
    // A payment password, typed as the user does.
    auto* setPass = new LMPersonalSetPassViewController;
    root->enterViewAction(setPass);
    QLineEdit* first = child(setPass, "textField_setPayPass");
    first->setFocus();
    type(first, QStringLiteral("135790"));
    type(child(setPass, "textField_confirmPayPass"), QStringLiteral("135790"));
    tap(child<QPushButton>(setPass, "button_finish"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }, 10000));

    auto* screen = new LMPersonalFreeViewController;
    root->enterViewAction(screen);
    LMPersonalFreeTableView* table = screen->contentTableView();
    // Waits until the screen has loaded the server settings and filled its five amount rows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->getFree() && screen->freeArr().size() == 5; }, 10000));

    EXPECT_FALSE(screen->switchButton()->isOn());
    // Amounts here are in hundredths of a yuan: after choosing 20元 below, 2000 (20.00) passes and
    // 2001 does not.
    EXPECT_FALSE(serverState().allowsWithoutPassword(100));

    tap(screen->switchButton());
    // This is row 2 of section 1, the 20元 choice.
    QTest::mouseClick(table->cellForRow(1, 2), Qt::LeftButton); // "20元/笔"
    auto* alert = qobject_cast<platform::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    // Switching on and choosing an amount both ask for the payment password in the alert's first
    // field.
    type(alert->textFields().value(0), QStringLiteral("135790"));
    tap(alert->buttonForAction(QStringLiteral("确定")));
    ASSERT_TRUE(waitForToast(QStringLiteral("修改免密金额成功！")));
    EXPECT_TRUE(table->cellForRow(1, 2)->hasCheckmark());
    const LMGetFreePayPass twenty = serverState();
    EXPECT_TRUE(twenty.allowsWithoutPassword(2000));
    EXPECT_FALSE(twenty.allowsWithoutPassword(2001));

    // A wrong payment password changes nothing.
    screen->textField()->setText(QStringLiteral("30"));
    tap(table->doneButton());
    alert = qobject_cast<platform::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    type(alert->textFields().value(0), QStringLiteral("000000"));
    tap(alert->buttonForAction(QStringLiteral("确定")));
    ASSERT_TRUE(waitForToast(QStringLiteral("支付密码错误")));
    // The limit stays at the 20 chosen before the wrong password.
    EXPECT_EQ(serverState().freeMoney, QStringLiteral("20"));

    // Clears the toasts recorded so far, so only one shown after this point can satisfy the wait
    // below.
    platform::Toast::clearRecentTexts();
    tap(screen->switchButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("关闭免密支付成功！")));
    EXPECT_FALSE(serverState().allowsWithoutPassword(100)) << "the next payment asks for the password";
}
