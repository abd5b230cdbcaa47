// The payment password and the password-free limit end to end: the screens against the devserver.
#include "account/AccountScreenTest.h"

#include "DemoData.h"

#include <QPointer>

#include "orders/LMPersonalFreeViewController.h"
#include "orders/LMPersonalSetPassViewController.h"
#include "platform/AlertController.h"
#include "platform/NotificationCenter.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "support/DevServerProcess.h"

namespace {

using namespace accounttest;

// The state every payment reads before it asks for the payment password.
std::optional<LMGetFreePayPass> serverState()
{
    // Fetches the free-payment state the devserver holds for the demo user and blocks until either
    // callback fires; the error callback leaves the optional empty.
    std::optional<LMGetFreePayPass> state;
    bool done = false;
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/get_no_pay_money"), {{"userCode", DemoData::kUser}}, LMRequestTypeGET,
        [&](const QJsonValue& data, int, const QString&) {
            state = LMGetFreePayPass::initWithData(data.toObject());
            done = true;
        },
        [&](const QString&) { done = true; });
    // Polls done for at most 10000 ms and reports a timeout as a non-fatal failure.
    EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
    return state;
}

// Each test gets its own devserver, with the app server pointed at it before the login request is
// sent, the demo user logged in, and a root navigation screen shown.
class PayPassRoadTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        // On a failed start the server's log is printed with the failure.
        ASSERT_TRUE(devserver.start()) << devserver.log().toStdString();
        platform::Config::shared().setAppServer(devserver.baseUrl());
        bool done = false;
        LMServerDataRequest::shared().requestWithMethod(
            QStringLiteral("/user/login"),
            {{"usercode", DemoData::kUser}, {"password", DemoData::kPassword}, {"type", "1"}, {"clientid", ""}},
            LMRequestTypePOST,
            [&](const QJsonValue& data, int, const QString&) {
                // Records the login in LMLocalDataSet: the logged-in flag, the account and the
                // user info, with the token taken from the response's sid field.
                LMUserInfo user = LMUserInfo::initWithData(data.toObject());
                user.setToken(data[QStringLiteral("sid")].toString());
                LMLocalDataSet::shared().loginStatus(true);
                LMLocalDataSet::shared().account(DemoData::kUser);
                LMLocalDataSet::shared().userInfo(&user);
                done = true;
            },
            [&](const QString&) { done = true; });
        // ASSERT ends SetUp here, so no screen is shown when the login never answers.
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        root = new LMNaviBaseViewController;
        navigation = show(root);
    }

    testsupport::DevServerProcess devserver;
    // QPointer turns null if the root screen is destroyed instead of dangling.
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
    // The password is taken once the set-password screen has been popped and root is on top again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == root; }, 10000));

    auto* screen = new LMPersonalFreeViewController;
    root->enterViewAction(screen);
    LMPersonalFreeTableView* table = screen->contentTableView();
    // Waits until the screen has loaded its free-payment state and section 1 holds its five amount
    // rows.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return screen->getFree() && table->numberOfRowsInSection(1) == 5; }, 10000));

    // Off first, so that the limit below is what turns it on.
    tap(screen->switchButton());
    // Turning the switch off is confirmed by a toast before the server is asked.
    ASSERT_TRUE(waitForToast(QStringLiteral("关闭免密支付成功！")));
    // Amounts here are in fen, so 100 is one yuan.
    EXPECT_FALSE(serverState()->allowsWithoutPassword(100));

    tap(screen->switchButton());
    // Row 2 of section 1 is the 20-yuan option; choosing it asks for the payment password in an
    // alert.
    QTest::mouseClick(table->cellForRow(1, 2), Qt::LeftButton); // "20元/笔"
    auto* alert = qobject_cast<platform::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    type(alert->textFields().value(0), QStringLiteral("135790"));
    tap(alert->buttonForAction(QStringLiteral("确定")));
    ASSERT_TRUE(waitForToast(QStringLiteral("修改免密金额成功！")));
    EXPECT_TRUE(table->cellForRow(1, 2)->hasCheckmark());
    const auto twenty = serverState();
    ASSERT_TRUE(twenty.has_value());
    // Twenty yuan is 2000 fen: exactly 2000 passes without the password and 2001 does not.
    EXPECT_TRUE(twenty->allowsWithoutPassword(2000));
    EXPECT_FALSE(twenty->allowsWithoutPassword(2001));

    // A wrong payment password changes nothing.
    screen->textField()->setText(QStringLiteral("30"));
    // A custom amount typed into the text field is submitted with the table's done button, again
    // behind the password alert.
    tap(table->doneButton());
    alert = qobject_cast<platform::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    type(alert->textFields().value(0), QStringLiteral("000000"));
    tap(alert->buttonForAction(QStringLiteral("确定")));
    ASSERT_TRUE(waitForToast(QStringLiteral("支付密码错误")));
    // The limit stays at the 20.00 set above.
    EXPECT_EQ(serverState()->freeMoney, QStringLiteral("20.00"));

    // Clears earlier toasts so that the wait below cannot match the identical toast from the first
    // switch-off.
    platform::Toast::clearRecentTexts();
    tap(screen->switchButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("关闭免密支付成功！")));
    EXPECT_FALSE(serverState()->allowsWithoutPassword(100)) << "the next payment asks for the password";
}
