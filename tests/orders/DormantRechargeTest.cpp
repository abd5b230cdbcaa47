// The older recharge form with the recharge amount rules, the two empty wallet pages and the history
// order record.
#include "personal/PersonalScreenTest.h"

#include "support/Screenshots.h"

#include <QLabel>
#include <QPointer>

#include "orders/LMParkingHistoryOrder.h"
#include "orders/LMScanPayViewController.h"
#include "platform/AlertController.h"
#include "support/LogCapture.h"
#include "wallet/LMSaveMoneyViewController.h"
#include "wallet/LMWalletViewController.h"

using namespace personaltest;

// Checks the older recharge screen, the two empty wallet pages and the default state of a parking
// history order. SaveMoneyTest opens the recharge screen in a navigation stack. Its tests then
// type into the amount field, tap confirm or a payment row, and read the alert the screen presents
// and the image on each row's accessory label. The first test needs no screen: a default-made
// LMParkingHistoryOrder must hold empty strings and zero numbers. The last test opens the wallet
// page and then pushes the scan-pay page onto the same stack.
TEST(ParkingHistoryOrder, StartsEmptyAndAtZero)
{
    const LMParkingHistoryOrder order;
    for (const QString& text :
         {order.orderID, order.orderDate, order.orderDescribe, order.parklotsCode, order.parklotsName,
          order.parklotsAddr, order.plate, order.startParkTime, order.endParkTime}) {
        // QString tells a null string from an empty one, so both checks are needed: every text
        // field must start as an empty, non-null string.
        EXPECT_FALSE(text.isNull());
        EXPECT_TRUE(text.isEmpty());
    }
    EXPECT_EQ(order.orderStatus, 0u);
    EXPECT_EQ(order.orderType, 0u);
    EXPECT_EQ(order.parktime, 0);
    EXPECT_EQ(order.parkMoney, 0.0f);
    EXPECT_EQ(order.payParkType, 0u);
}

namespace {

// The screen is held in a QPointer, so it reads as null if the navigation stack deletes it.
class SaveMoneyTest : public PersonalScreenTest
{
protected:
    void openScreen()
    {
        // The navigation controller that open returns is kept so that the tests can later check
        // which screen is on top.
        navigation = open(screen);
        ASSERT_NE(screen->textField_saveMoney(), nullptr);
    }
    platform::AlertController* alert() const
    {
        // Whatever the screen presents, cast to an alert. It is null when nothing is presented,
        // which is how the tests check that no alert appeared.
        return qobject_cast<platform::AlertController*>(screen->presentedViewController());
    }
    void closeAlert()
    {
        tap(alert()->buttonForAction(QStringLiteral("好的")));
        // Waits until the alert is gone, so that the next case's alert check cannot see the
        // previous alert.
        ASSERT_TRUE(testsupport::waitUntil([&] { return alert() == nullptr; }));
    }
    QString accessoryOf(int row) const
    {
        // The row's tick state is read from the "imageName" property of the QLabel named
        // accessoryView inside that row's cell.
        return screen->cellForRow(row)
            ->findChild<QLabel*>(QStringLiteral("accessoryView"))
            ->property("imageName")
            .toString();
    }

    QPointer<LMSaveMoneyViewController> screen = new LMSaveMoneyViewController;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(SaveMoneyTest, ConfirmRefusesAmountsOutOfRangeAndDoesNothingElse)
{
    openScreen();
    EXPECT_EQ(screen->label_myMoney()->text(), QStringLiteral("0.00元"));
    struct Case
    {
        const char* amount;
        bool alerts;
    };
    // Empty, 10000.01 and 0.00 must raise the alert, while 10000 and 0.5 must not. The accepted
    // range is therefore above zero and up to 10000 inclusive.
    const Case cases[] = {{"", true}, {"10000", false}, {"10000.01", true}, {"0.5", false}, {"0.00", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        screen->textField_saveMoney()->setText(QString::fromLatin1(c.amount));
        tap(screen->findChild<QPushButton*>(QStringLiteral("saveMoneyButton")));
        if (!c.alerts) {
            EXPECT_EQ(alert(), nullptr);
            continue;
        }
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->title(), QStringLiteral("提示"));
        EXPECT_EQ(alert()->message(), QStringLiteral("请正确输入充值金额！"));
        closeAlert();
    }
    // Not even the two accepted amounts may reach the server, and the screen must stay on top.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(SaveMoneyTest, TypingFollowsTheAmountRules)
{
    openScreen();
    QLineEdit* field = screen->textField_saveMoney();
    field->setFocus();
    // Letters, the leading point, a second point and any digit past two decimals are all refused
    // while typing, as is the leading 0. Only "12.34" remains.
    type(field, QStringLiteral(".0a12.3.456"));
    EXPECT_EQ(field->text(), QStringLiteral("12.34"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("orders_save_money"));
    // Once a point has been kept, isHaveDian reports it.
    EXPECT_TRUE(screen->isHaveDian());
    QTest::keyClick(field, Qt::Key_Return);
    // Pressing Return in the field must take the focus away from it.
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(SaveMoneyTest, TappedTypeAloneIsTicked)
{
    openScreen();
    ASSERT_EQ(screen->saveMoneyTypeArray(),
              (QStringList{QStringLiteral("支付宝"), QStringLiteral("微信"), QStringLiteral("银联在线")}));
    // Before any tap, all three rows show the unticked image.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(accessoryOf(row), QStringLiteral("maopao/like"));
    QTest::mouseClick(screen->cellForRow(1), Qt::LeftButton);
    EXPECT_EQ(accessoryOf(0), QStringLiteral("maopao/like"));
    EXPECT_EQ(accessoryOf(1), QStringLiteral("maopao/like_pre"));
    EXPECT_EQ(accessoryOf(2), QStringLiteral("maopao/like"));
    // Tapping another row moves the tick, so at most one row is ticked at any time.
    QTest::mouseClick(screen->cellForRow(2), Qt::LeftButton);
    EXPECT_EQ(accessoryOf(1), QStringLiteral("maopao/like"));
    EXPECT_EQ(accessoryOf(2), QStringLiteral("maopao/like_pre"));
}

namespace {
class DormantWalletPagesTest : public PersonalScreenTest
{
};
} // namespace

TEST_F(DormantWalletPagesTest, EmptyWalletAndScanPayPagesCarryTheirTitles)
{
    auto* wallet = new LMWalletViewController;
    auto* navigation = open(wallet);
    EXPECT_EQ(wallet->title(), QStringLiteral("我的钱包"));
    auto* scan = new LMScanPayViewController;
    // The push is not animated, but the test still waits until the scan page is on top before it
    // reads the title.
    navigation->pushViewController(scan, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == scan; }));
    EXPECT_EQ(scan->title(), QStringLiteral("扫码支付"));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}
