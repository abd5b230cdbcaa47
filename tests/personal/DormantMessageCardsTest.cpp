// The renewal and back-pay message cards, their rows in the message centre, the single-plate screen and
// the invoice screen.
#include "personal/PersonalScreenTest.h"

#include "support/Screenshots.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>

#include "orders/LMArrearsSuppViewController.h"
#include "parking/LMParkingPayViewController.h"
#include "personal/LMApplyBillViewController.h"
#include "personal/LMMoreServerMsgViewController.h"
#include "personal/LMPersonalPlateViewController.h"
#include "personal/LMPushMsgCard.h"
#include "personal/LMPushMsgForBackPayView.h"
#include "personal/LMPushMsgForRenewView.h"
#include "platform/AlertController.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataKeys.h"
#include "services/LocalMsgManager.h"

using namespace personaltest;

namespace {

// Builds one renewal record whose fields the card tests read back: order 9001 is echoed by the
// delegate, the twelve-digit start stamp feeds the date label, and the 25 minutes left appear in
// the tip text.
LMPushMsgForRenew renewal()
{
    LMPushMsgForRenew msg;
    msg.orderID = QStringLiteral("9001");
    msg.startRenewTime = QStringLiteral("201603150830");
    msg.plate = QStringLiteral("澜A12345");
    msg.devCode = QStringLiteral("100001");
    msg.lastMin = 25;
    return msg;
}

// Builds a back-pay record where only the overtime minutes and the amount vary, since those two
// are what the overtime label formats; order 9002 is what the delegate test expects to see echoed.
LMPushMsgForBackPay backPay(long timeOut, float money)
{
    LMPushMsgForBackPay msg;
    msg.orderID = QStringLiteral("9002");
    msg.date = QStringLiteral("201611090710");
    msg.plate = QStringLiteral("澜B54321");
    msg.devCode = QStringLiteral("100002");
    msg.timeOut = timeOut;
    msg.money = money;
    return msg;
}

QString labelText(const QWidget* card, const char* name)
{
    const auto* label = card->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Implements both card delegate interfaces and records each call as a kind word plus the order ID,
// so one list shows which card called, with which record, and in what order.
struct RecordingDelegate : LMPushMsgForRenewViewDelegate, LMPushMsgForBackPayViewDelegate
{
    void LMPushMsgForRenewView_didRenew(const LMPushMsgForRenew& msg) override
    {
        calls << QStringLiteral("renew ") + msg.orderID;
    }
    void LMPushMsgForBackPayView_didRenew(const LMPushMsgForBackPay& msg) override
    {
        calls << QStringLiteral("backPay ") + msg.orderID;
    }
    // Filled in call order; tests compare the whole list at once.
    QStringList calls;
};

} // namespace

TEST(PushMsgCards, BackPayOvertimeReadsMinutesUpToAnHourThenWholeHours)
{
    struct Case
    {
        long timeOut;
        float money;
        const char* text;
    };
    // Worked cases: 60 minutes still reads "60分钟", while 61 and 119 both read "1小时" and 150 reads
    // "2小时", so hours are truncated, not rounded. Amounts keep two decimals, with 0.456 shown as
    // 0.46, and zero gives "0分钟" and "0.00元".
    const Case cases[] = {
        {60, 12.5f, "超时：60分钟    补交金额：12.50元"}, {61, 3.0f, "超时：1小时    补交金额：3.00元"},
        {119, 3.0f, "超时：1小时    补交金额：3.00元"},   {150, 0.456f, "超时：2小时    补交金额：0.46元"},
        {0, 0, "超时：0分钟    补交金额：0.00元"},
    };
    // Streaming timeOut into the failure message names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(LMPushMsgForBackPayView::overtimeText(c.timeOut, c.money), QString::fromUtf8(c.text)) << c.timeOut;
}

TEST(PushMsgCards, CardsShowTheirRecordAndCallTheirDelegate)
{
    const LMPushMsgForRenew renew = renewal();
    // initCustomView hands back a raw pointer; the test owns the card through unique_ptr so it is
    // deleted at the end of the test.
    std::unique_ptr<LMPushMsgForRenewView> renewCard(
        LMPushMsgForRenewView::initCustomView(QRect(5, 0, 310, 300), &renew));
    // The date label is cut from the start stamp by position into month, day, hour and minute; the
    // year digits are dropped.
    EXPECT_EQ(labelText(renewCard.get(), "dateLabel"), QStringLiteral("03月15日  08 : 30"));
    EXPECT_EQ(labelText(renewCard.get(), "plateLabel"), QStringLiteral("车牌号：澜A12345    泊位号：100001"));
    // The 25 in the tip is lastMin from renewal().
    EXPECT_EQ(labelText(renewCard.get(), "tipLabel"),
              QStringLiteral("温馨提示：\n    您购买的泊车时间剩余25分钟，如需继续泊停，请点击前往续费。"));
    auto* renewButton = renewCard->findChild<QPushButton*>(QStringLiteral("renewButton"));
    EXPECT_EQ(renewButton->text(), QStringLiteral("续费"));
    // QRect::right() is one less than x plus width, so adding 1 gives the button's right edge.
    // That edge must sit one card margin in from the card's right side, with the margin rounded
    // because widget geometry is integral.
    EXPECT_EQ(renewButton->geometry().right() + 1, renewCard->width() - qRound(LMPushMsgCard::margin()));
    // The card ends one 44-high button plus one margin below the button's top, so the card's
    // height is derived from where its button sits.
    EXPECT_DOUBLE_EQ(renewCard->height(), renewButton->y() + 44 + LMPushMsgCard::margin());

    // 150 minutes and 7.5 give "2小时" and "7.50元", following the rules of the first test.
    const LMPushMsgForBackPay pay = backPay(150, 7.5f);
    std::unique_ptr<LMPushMsgForBackPayView> payCard(
        LMPushMsgForBackPayView::initCustomView(QRect(5, 0, 310, 300), &pay));
    EXPECT_EQ(labelText(payCard.get(), "dateLabel"), QStringLiteral("11月09日  07 : 10"));
    EXPECT_EQ(labelText(payCard.get(), "plateLabel"), QStringLiteral("车牌号：澜B54321    泊位号：100002"));
    EXPECT_EQ(labelText(payCard.get(), "tipLabel"),
              QStringLiteral("温馨提示：\n    客户您好！您有一笔超时停车费用待补交，请您及时补交！"));
    EXPECT_EQ(labelText(payCard.get(), "overtimeLabel"), QStringLiteral("超时：2小时    补交金额：7.50元"));
    auto* payButton = payCard->findChild<QPushButton*>(QStringLiteral("backPayButton"));
    EXPECT_EQ(payButton->text(), QStringLiteral("立即补交"));
    EXPECT_DOUBLE_EQ(payCard->height(), payButton->y() + 44 + LMPushMsgCard::margin());

    // No delegate: a tap does nothing. A delegate gets the card's record; a gone one is not called.
    QTest::mouseClick(renewButton, Qt::LeftButton);
    // One delegate serves both cards, and each click should add exactly one entry.
    auto delegate = std::make_unique<RecordingDelegate>();
    renewCard->setDelegate(delegate.get());
    payCard->setDelegate(delegate.get());
    QTest::mouseClick(renewButton, Qt::LeftButton);
    QTest::mouseClick(payButton, Qt::LeftButton);
    // Renewal comes first and back-pay second, matching the click order, and each entry carries
    // its own card's order ID.
    EXPECT_EQ(delegate->calls, (QStringList{QStringLiteral("renew 9001"), QStringLiteral("backPay 9002")}));
    // No assertion follows this final click: getting past it without a crash is the check.
    delegate.reset();
    QTest::mouseClick(payButton, Qt::LeftButton);
}

TEST(PushMsgCards, NoRecordGivesNoCardAndShortDatesShowWhatTheyHave)
{
    // A null record gives a null card for both kinds, not an empty card.
    EXPECT_EQ(LMPushMsgForRenewView::initCustomView(QRect(0, 0, 300, 300), nullptr), nullptr);
    EXPECT_EQ(LMPushMsgForBackPayView::initCustomView(QRect(0, 0, 300, 300), nullptr), nullptr);
    struct Case
    {
        const char* date;
        const char* text;
    };
    // Short stamps are still cut by position, and missing pieces come out empty. Ten digits lose
    // the minutes, five digits leave only the first month digit, and an empty stamp keeps just the
    // fixed separators.
    const Case cases[] = {
        {"201603150830", "03月15日  08 : 30"},
        {"2016031508", "03月15日  08 : "},
        {"20160", "0月日   : "},
        {"", "月日   : "},
    };
    for (const Case& c : cases) {
        // Only the date differs between cases; every other field comes from backPay.
        LMPushMsgForBackPay pay = backPay(5, 1);
        pay.date = QString::fromLatin1(c.date);
        std::unique_ptr<LMPushMsgForBackPayView> card(
            LMPushMsgForBackPayView::initCustomView(QRect(0, 0, 300, 0), &pay));
        EXPECT_EQ(labelText(card.get(), "dateLabel"), QString::fromUtf8(c.text)) << c.date;
    }
}

namespace {

// Fixture that stores two push messages and opens the centre, so card rows can be checked against
// stored rows that already exist.
class MessageCardRowsTest : public PersonalScreenTest
{
protected:
    void SetUp() override
    {
        PersonalScreenTest::SetUp();
        // Opening the centre also asks for the complaint list; an empty success answer keeps that
        // request from failing.
        server.setAnswer(appPath("/complain/list"), success(QJsonArray{}));
        for (int i = 0; i < 2; ++i) {
            // The two messages are stored a minute apart, so their times differ and their order is
            // fixed.
            platform::Clock::setNow(QDateTime(QDate(2026, 5, 1), QTime(9, i), platform::Clock::timeZone()));
            LocalMsgManager::getLocalMsgManager().insertMessage(QStringLiteral("停车提醒 %1").arg(i));
        }
        navigation = open(centre);
    }
    // Card rows are the direct children named pushMsgCardCell under the push table's content
    // widget. Stored-message rows are reached through pushRows instead.
    QList<QWidget*> cardCells() const
    {
        return centre->tableView_pushMsg()->widget()->findChildren<QWidget*>(QStringLiteral("pushMsgCardCell"),
                                                                             Qt::FindDirectChildrenOnly);
    }

    // QPointer clears itself if the navigation stack deletes the centre, so a later read sees null
    // rather than a dangling pointer.
    QPointer<LMMoreServerMsgViewController> centre = new LMMoreServerMsgViewController;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(MessageCardRowsTest, CardsGetRowsOfTheirOwnAfterTheStoredMessages)
{
    ASSERT_EQ(centre->pushRows().size(), 2);
    const LMPushMsgForRenew renew = renewal();
    const LMPushMsgForBackPay pay = backPay(61, 2);
    centre->insertPushMsgForRenewToTableView(&renew);
    centre->insertPushMsgForBackPayToTableView(&pay);
    // A null record adds nothing, which is why the view list below still has only two entries.
    centre->insertPushMsgForRenewToTableView(nullptr);

    // pushMsgViewMutArray holds only cards, while the height list holds every row with the stored
    // messages first. A card's height therefore sits at index 2 plus the card's place among the
    // cards.
    ASSERT_EQ(centre->pushMsgViewMutArray().size(), 2);
    ASSERT_EQ(centre->pushMsgCellHeightMutArray().size(), 4) << "two stored messages, then two cards";
    const auto* renewCard = qobject_cast<LMPushMsgForRenewView*>(centre->pushMsgViewMutArray().at(0).data());
    ASSERT_NE(renewCard, nullptr);
    // A card row is its card's height plus five units of screenBLWithWidth.
    EXPECT_DOUBLE_EQ(centre->pushMsgCellHeightMutArray().at(2).toDouble(),
                     renewCard->height() + 5 * LMDevice::screenBLWithWidth());
    // Card cells appear asynchronously, so the test waits for both before reading any geometry.
    ASSERT_TRUE(testsupport::waitUntil([&] { return centre->pushRows().size() == 2 && cardCells().size() == 2; }));
    const QRect lastStored = centre->pushRows().last()->geometry();
    // Each card must lie below the last stored row, and the second card below the first.
    EXPECT_GE(cardCells().at(0)->y(), lastStored.bottom());
    EXPECT_GE(cardCells().at(1)->y(), cardCells().at(0)->geometry().bottom());
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_message_cards"));

    // Deleting a stored message leaves the cards and their heights where they belong.
    centre->swipeableTableViewCell(centre->pushRows().first(), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return centre->pushRows().size() == 1; }));
    // The height list loses one entry, so the renewal card's height moves from index 2 to index 1
    // while keeping its value.
    EXPECT_EQ(centre->pushMsgCellHeightMutArray().size(), 3);
    EXPECT_DOUBLE_EQ(centre->pushMsgCellHeightMutArray().at(1).toDouble(),
                     renewCard->height() + 5 * LMDevice::screenBLWithWidth());
    EXPECT_GE(cardCells().at(0)->y(), centre->pushRows().last()->geometry().bottom());

    // The list's frame follows its rows, and scrolls only when they are taller than the room.
    centre->updatePushMsgTableViewFrame();
    EXPECT_FALSE(centre->pushTableScrollEnabled());
    // Six more back-pay cards make the rows taller than the room, which turns scrolling on.
    for (int i = 0; i < 6; ++i)
        centre->insertPushMsgForBackPayToTableView(&pay);
    centre->updatePushMsgTableViewFrame();
    EXPECT_TRUE(centre->pushTableScrollEnabled());
}

TEST_F(MessageCardRowsTest, BackPayCardOpensTheArrearsPayment)
{
    const LMPushMsgForBackPay pay = backPay(30, 2);
    centre->insertPushMsgForBackPayToTableView(&pay);
    auto* card = qobject_cast<LMPushMsgForBackPayView*>(centre->pushMsgViewMutArray().value(0).data());
    ASSERT_NE(card, nullptr);
    // The button action is called directly. The arrears screen may be pushed later, so the test
    // waits for it to reach the top.
    card->backPayBtnAction();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<LMArrearsSuppViewController*>(navigation->topViewController()) != nullptr; }));
}

TEST_F(MessageCardRowsTest, RenewalCardOpensAnEmptyRenewalThatSendsNothing)
{
    const LMPushMsgForRenew renew = renewal();
    centre->insertPushMsgForRenewToTableView(&renew);
    auto* card = qobject_cast<LMPushMsgForRenewView*>(centre->pushMsgViewMutArray().value(0).data());
    ASSERT_NE(card, nullptr);
    card->renewBtnAction();
    LMParkingPayViewController* renewal = nullptr;
    // The assignment inside the lambda keeps the found screen for the checks below.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (renewal = qobject_cast<LMParkingPayViewController*>(navigation->topViewController())); }));
    // The renewal opened from a card has no data and a zero total.
    EXPECT_FALSE(renewal->data());
    EXPECT_EQ(renewal->totalMoney(), 0);
    // Submitting with an empty string, then spinning the event loop briefly, gives any request
    // time to be sent; none may go to the renew prepay path.
    renewal->submmit(QString());
    testsupport::spin(50);
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.path.endsWith("/prepay/renew"));
}

namespace {
// Fixture for screens that are checked only for what they show; it adds nothing to
// PersonalScreenTest.
class DormantPersonalScreensTest : public PersonalScreenTest
{
};
} // namespace

TEST_F(DormantPersonalScreensTest, SinglePlateSavesOnlyASevenCharacterPlate)
{
    auto* screen = new LMPersonalPlateViewController;
    open(screen);
    QLineEdit* field = screen->textField_plate();
    QPushButton* save = screen->button_save();
    // The province button starts with the prefix that is put in front of the typed characters when
    // saving.
    EXPECT_EQ(screen->button_province()->text(), QStringLiteral("澜A"));

    // Four characters are too few: the gray gesture stays on, and saving shows an alert instead of
    // storing.
    type(field, QStringLiteral("1234"));
    EXPECT_TRUE(screen->hasGrayGesture());
    tap(save);
    auto* alert = qobject_cast<platform::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("请正确输入车牌号码"));
    tap(alert->buttonForAction(QStringLiteral("好的")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    // The refused save leaves no plate key in UserDefaults.
    EXPECT_FALSE(platform::UserDefaults::standard().contains(LMLocalDataKeys::plate));

    field->setFocus();
    // The field keeps at most five characters, which with the two-character prefix makes seven.
    type(field, QStringLiteral("56"));
    EXPECT_EQ(field->text(), QStringLiteral("12345")) << "a sixth character is dropped";
    // Reaching full length removes the gray gesture, selects the save button and takes focus away
    // from the field.
    EXPECT_FALSE(screen->hasGrayGesture());
    EXPECT_TRUE(save->property("selected").toBool());
    EXPECT_FALSE(field->hasFocus());
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_single_plate"));
    tap(save);
    // The stored plate is the province prefix followed by the five typed characters.
    EXPECT_EQ(platform::UserDefaults::standard().text(LMLocalDataKeys::plate), QStringLiteral("澜A12345"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // setText without typing also updates the state, so the gray state follows the text itself and
    // not key events.
    field->setText(QStringLiteral("1234"));
    EXPECT_TRUE(screen->hasGrayGesture()) << "pale again below seven characters";
    EXPECT_FALSE(save->property("selected").toBool());
}

TEST_F(DormantPersonalScreensTest, InvoiceScreenIsATitleOnly)
{
    auto* screen = new LMApplyBillViewController;
    open(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("发票申领"));
}
