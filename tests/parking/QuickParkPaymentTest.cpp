// "确认支付" on quick park: the three payment calls, the password-free decision and the password sheet,
// one payment per tap, and a berth that is no longer the field's.
#include "QuickParkFixture.h"

#include <QChildEvent>

#include <string_view>

#include "parking/QuickParkPayment.h"
#include "platform/Animation.h"
#include "support/AtRest.h"
#include "support/DesktopKeys.h"
#include "support/Screenshots.h"

using namespace quickparktest;

namespace {

QJsonObject freePass(const QJsonValue& on, const QJsonValue& limit)
{
    QJsonObject state{{QStringLiteral("userCode"), kPhone}, {QStringLiteral("isAuto"), QStringLiteral("0")}};
    if (!on.isUndefined())
        state.insert(QStringLiteral("isFreePassword"), on);
    if (!limit.isUndefined())
        state.insert(QStringLiteral("freeMoney"), limit);
    return state;
}

// The texts of the toasts shown straight on the window it watches.
struct WindowToasts : QObject
{
    QStringList texts;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto* toast = dynamic_cast<platform::Toast*>(static_cast<QChildEvent*>(event)->child()))
                texts.append(toast->text());
        }
        return false;
    }
};

QStringList keys(const QJsonObject& object)
{
    QStringList list = object.keys();
    list.sort();
    return list;
}

} // namespace

TEST_F(QuickParkTest, PostPayAndAutomaticDeductionSendTheirThreeKeysAndClose)
{
    server.setAnswer(appPath("/post/pay"), success(QJsonObject{}));
    server.setAnswer(appPath("/auto/deduction"), success(QJsonObject{}));
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic deduction" : "post-pay");
        window = std::make_unique<platform::Window>();
        WindowToasts onWindow;
        window->installEventFilter(&onWindow);
        open();
        typePricedBerth();
        tapTag(automatic ? LMParkNewViewController::AutoDeductionTag : LMParkNewViewController::PostPayTag);
        tapTag(LMParkNewViewController::PayMoneyBtnTag);
        const char* method = automatic ? "/auto/deduction" : "/post/pay";
        ASSERT_TRUE(waitUntil([&] { return requestsTo(method) == 1; }));
        const QJsonObject sent = body(lastTo(method));
        EXPECT_EQ(keys(sent), (QStringList{"berthCode", "phoneNumber", "plate"}));
        EXPECT_EQ(sent.value(QStringLiteral("phoneNumber")).toString(), kPhone);
        EXPECT_EQ(sent.value(QStringLiteral("plate")).toString(), QStringLiteral("澜A12345"));
        EXPECT_EQ(sent.value(QStringLiteral("berthCode")).toString(), QStringLiteral("100101"));
        if (!automatic) {
            ASSERT_TRUE(waitForToast(QStringLiteral("购买成功")));
            EXPECT_FALSE(platform::ProgressHUD::isVisible()); // it went with the answer
            EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
            // On the window itself, so that it outlives the screen that closes.
            EXPECT_EQ(onWindow.texts, QStringList{QStringLiteral("购买成功")});
            continue;
        }
        // The alert stays until "确定", which closes the screen.
        platform::AlertController* shown = waitForAlert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->message(), QStringLiteral("自动付费成功"));
        EXPECT_FALSE(platform::ProgressHUD::isVisible());
        testsupport::spin(50);
        EXPECT_EQ(navigation->topViewController(), screen);
        tap(shown->buttonForAction(QStringLiteral("确定")));
        EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    }
}

// Escape as the desktop sends it, to the berth field that still has the focus: it answers the alert with its
// one button, which closes the screen, and no alert is left over the screen beneath.
TEST_F(QuickParkTest, EscapeAnswersTheAutomaticDeductionAlert)
{
    server.setAnswer(appPath("/auto/deduction"), success(QJsonObject{}));
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typePricedBerth();
    tapTag(LMParkNewViewController::AutoDeductionTag);
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    QPointer<platform::AlertController> shown = waitForAlert();
    ASSERT_NE(shown, nullptr);
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return shown.isNull(); })) << "the alert is left over the screen beneath";
    EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(QuickParkTest, PreBuySendsElevenKeysWithTheAmountTwiceAndTheMinutes)
{
    // 3 hours at 2.50: 7.50 within the limit of 10, so no password.
    setFreePass(freePass(QStringLiteral("1"), QStringLiteral("10")));
    server.setAnswer(appPath("/prepay/prebuy"), success(QJsonObject{}));
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    tap(child("addNumBtn"));
    tap(child("addNumBtn"));
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额：7.50元"));
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/prebuy") == 1; }));
    EXPECT_EQ(query(lastTo("/overage/get_no_pay_money"), QStringLiteral("userCode")), kPhone);
    const QJsonObject sent = body(lastTo("/prepay/prebuy"));
    const QJsonObject expected{{"plate", "澜A12345"},
                               {"phonenumber", kPhone},
                               {"berthcode", "100101"},
                               {"actualprice", "7.50"},
                               {"applyactualduration", "180"},
                               {"applyprice", "7.50"},
                               {"prebuyLeaveTime", "2026-12-12 12:15:00"},
                               {"startCharge", "2026-12-12 09:15:00"},
                               {"payPsw", ""},
                               {"paysource", "0"},
                               {"isFreePsw", "1"}};
    EXPECT_EQ(sent, expected) << QJsonDocument(sent).toJson().toStdString();
    // The success toast is on the key window, which outlives the screen.
    ASSERT_TRUE(waitForToast(QStringLiteral("预买成功")));
    EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
}

// With the slides on, a tap on the pay button of the screen sliding out after its pre-buy buys nothing more.
TEST_F(QuickParkTest, ATapWhileThePaidScreenSlidesOutBuysNothingMore)
{
    setFreePass(freePass(QStringLiteral("1"), QStringLiteral("10")));
    server.setAnswer(appPath("/prepay/prebuy"), success(QJsonObject{}));
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    platform::Animation::setEnabled(true);
    QPointer<QWidget> pay = byTag(LMParkNewViewController::PayMoneyBtnTag);
    tap(pay);
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    if (pay)
        QTest::mouseClick(pay, Qt::LeftButton); // while it slides out, not once it is at rest
    ASSERT_TRUE(waitUntil([&] { return root->appearance() == platform::ViewController::Appearance::Appeared; }));
    testsupport::spin(100);
    EXPECT_EQ(requestsTo("/prepay/prebuy"), 1);
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 1);
}

TEST_F(QuickParkTest, ThePasswordFreeRuleDecidesWhetherTheSheetComesUp)
{
    struct Case
    {
        const char* name;
        QJsonValue on;
        QJsonValue limit;
        const char* price; // one hour
        bool sheet;
        const char* isFreePsw;
    };
    const Case cases[] = {
        {"at the limit", "1", "10", "10", false, "1"},
        {"over the limit", "1", "9.99", "10", true, "1"},
        {"8.40 against 8.40", "1", "8.40", "8.4", false, "1"},
        {"limit as a number", 1, 20, "20", false, "1"},
        {"switched off", "0", "100", "1", true, "0"},
        {"switch missing", QJsonValue::Undefined, "100", "1", true, "(null)"},
        {"limit missing", "1", QJsonValue::Undefined, "0.01", true, "1"},
    };
    server.setAnswer(appPath("/prepay/prebuy"), failure(QStringLiteral("余额不足")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFreePass(freePass(c.on, c.limit));
        setBerth(QStringLiteral("100101"), QStringLiteral("2026-12-12 09:15:00"),
                 {dayRule(QString::fromLatin1(c.price))});
        server.clearRequests();
        window = std::make_unique<platform::Window>();
        open();
        typePricedBerth();
        tapTag(LMParkNewViewController::PreBuyTag);
        tapTag(LMParkNewViewController::PayMoneyBtnTag);
        if (!c.sheet) {
            ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/prebuy") == 1; }));
            EXPECT_EQ(body(lastTo("/prepay/prebuy")).value(QStringLiteral("payPsw")).toString(), QString());
            EXPECT_EQ(screen->passView(), nullptr);
        } else {
            ASSERT_TRUE(waitUntil([&] { return screen->passView() && screen->passView()->isShowing(); }));
            EXPECT_EQ(requestsTo("/prepay/prebuy"), 0);
            typePassword(QStringLiteral("135790"));
            ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/prebuy") == 1; }));
            EXPECT_EQ(body(lastTo("/prepay/prebuy")).value(QStringLiteral("payPsw")).toString(),
                      QStringLiteral("135790"));
            EXPECT_EQ(screen->passView(), nullptr); // dismissed and forgotten
        }
        EXPECT_EQ(body(lastTo("/prepay/prebuy")).value(QStringLiteral("isFreePsw")).toString(),
                  QString::fromLatin1(c.isFreePsw));
        ASSERT_TRUE(waitForToast(QStringLiteral("余额不足")));
    }
}

TEST_F(QuickParkTest, OneTapOnePaymentAndAFailureKeepsEveryInput)
{
    // The password-free lookup answers late: taps before it answers start nothing more.
    setFreePass(freePass(QStringLiteral("0"), QStringLiteral("0")));
    server.setAnswer(appPath("/overage/get_no_pay_money"),
                     success(freePass(QStringLiteral("0"), QStringLiteral("0"))).late(300));
    server.setAnswer(appPath("/prepay/prebuy"), failure(QStringLiteral("支付密码错误")).late(300));
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    tap(child("addNumBtn"));
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return screen->passView() && screen->passView()->isShowing(); }));
    testsupport::spin(400);
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 1);
    EXPECT_EQ(screen->findChildren<WSPaymentView*>().size(), 1);

    typePassword(QStringLiteral("111111"));
    ASSERT_TRUE(waitUntil([&] { return screen->isSummit(); }));
    EXPECT_TRUE(platform::ProgressHUD::isVisible());
    // While the pre-buy runs, a tap starts nothing: not even the lookup that would pay without a password.
    server.setAnswer(appPath("/overage/get_no_pay_money"),
                     success(freePass(QStringLiteral("1"), QStringLiteral("50"))));
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitForToast(QStringLiteral("支付密码错误")));
    testsupport::spin(100);
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 1);
    EXPECT_EQ(requestsTo("/prepay/prebuy"), 1);

    // The failure: indicator gone, screen still there with its berth, plate, style and hours.
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
    EXPECT_FALSE(screen->isSummit());
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->berthTextField()->text(), QStringLiteral("100101"));
    EXPECT_EQ(boxes(), (QStringList{"澜", "A", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(screen->parkPayStype(), LMParkNewViewController::PreBuy);
    EXPECT_EQ(hoursShown(), QStringLiteral("2 小时"));
}

// A tap on 确认支付 while a pre-buy runs opens no second sheet: were one up when the pre-buy fails for want of
// money, the password typed into it would send another pre-buy. A tap after the answer acts again.
TEST_F(QuickParkTest, ConfirmWhileAPreBuyRunsOpensNoSecondSheet)
{
    setFreePass(freePass(QStringLiteral("0"), QStringLiteral("0")));
    // Late enough that the second tap, once the sheet has slid away, lands while the pre-buy runs.
    server.setAnswer(appPath("/prepay/prebuy"), failure(QStringLiteral("余额不足")).late(3000));
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return screen->passView() && screen->passView()->isShowing(); }));
    typePassword(QStringLiteral("135790"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/prebuy") == 1; }));
    ASSERT_TRUE(testsupport::screensSettled());
    ASSERT_TRUE(screen->isSummit()) << "the pre-buy has answered already";
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    const auto sheetsUp = [&] {
        int up = 0;
        for (WSPaymentView* sheet : screen->findChildren<WSPaymentView*>())
            up += sheet->isShowing() ? 1 : 0;
        return up;
    };
    ASSERT_TRUE(waitForToast(QStringLiteral("余额不足")));
    testsupport::spin(100);
    EXPECT_EQ(sheetsUp(), 0);
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 1);
    EXPECT_EQ(requestsTo("/prepay/prebuy"), 1);

    // The answer ends the attempt: the next tap asks again and its password pays once more.
    server.setAnswer(appPath("/prepay/prebuy"), failure(QStringLiteral("余额不足")));
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return screen->passView() && screen->passView()->isShowing(); }));
    EXPECT_EQ(sheetsUp(), 1);
    typePassword(QStringLiteral("135790"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/prebuy") == 2; }));
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 2);
}

TEST_F(QuickParkTest, TheDefaultBoxesAndNoPlateAreSentAsTheEmptyPlate)
{
    server.setAnswer(appPath("/plate/list"), success(QJsonArray{}));
    server.setAnswer(appPath("/post/pay"), failure(QStringLiteral("请选择正确的车牌号")));
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PostPayTag);
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/post/pay") == 1; }));
    EXPECT_EQ(body(lastTo("/post/pay")).value(QStringLiteral("plate")).toString(), QString());
    ASSERT_TRUE(waitForToast(QStringLiteral("请选择正确的车牌号")));
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(QuickParkTest, WhileANewBerthIsAskedForNothingActsOnThePreviousOne)
{
    setFreePass(freePass(QStringLiteral("1"), QStringLiteral("100")));
    server.setAnswer(appPath("/prepay/prebuy"), success(QJsonObject{}));
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);

    // The driver types another code; its answer has not come yet.
    server.setAnswer(appPath("/charge_rules/berth_price"), ScriptedAnswer::never());
    screen->berthTextField()->clear();
    typeBerth(QStringLiteral("100205"));
    EXPECT_FALSE(screen->hasValidBerth());
    platform::Toast::clearRecentTexts();
    // 确认支付 waits for the lookup under way with the indicator up; it does not call the berth wrong.
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    EXPECT_TRUE(platform::ProgressHUD::isVisible());
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
    tap(child("addNumBtn"));
    EXPECT_EQ(lastToast(), QStringLiteral("请输入泊位号"));
    EXPECT_EQ(hoursShown(), QStringLiteral("1 小时"));
    tap(child("viewChargingRules"));
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入泊位号"));
    testsupport::spin(50);
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 0);
    EXPECT_EQ(requestsTo("/prepay/prebuy"), 0);

    // A lookup under way when the code changes ends without paying for the old berth.
    setBerth(QStringLiteral("100101"), QStringLiteral("2026-12-12 09:15:00"), {dayRule(QStringLiteral("2.5"))});
    screen->berthTextField()->clear();
    typePricedBerth();
    server.setAnswer(appPath("/overage/get_no_pay_money"),
                     success(freePass(QStringLiteral("1"), QStringLiteral("100"))).late(200));
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    screen->berthTextField()->setText(QStringLiteral("10020"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/overage/get_no_pay_money") == 1; }));
    ASSERT_TRUE(waitForToast(QStringLiteral("请正确输入泊位号")));
    EXPECT_EQ(requestsTo("/prepay/prebuy"), 0);
}

// A lookup that got no answer is no verdict on the berth the field holds: 确认支付 asks for it again and, when
// that gets no answer either, says what went wrong. Once it is answered the berth is priced and shown, and
// the next tap goes on to pay. "请正确输入泊位号" stays for a field without a whole code.
TEST_F(QuickParkTest, ConfirmAfterALookupWithoutAnAnswerAsksForTheBerthAgain)
{
    const QString badBerth = QStringLiteral("请正确输入泊位号");
    setFreePass(freePass(QStringLiteral("1"), QStringLiteral("100")));
    server.setAnswer(appPath("/prepay/prebuy"), success(QJsonObject{}));
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    server.setAnswer(appPath("/charge_rules/berth_price"), ScriptedAnswer::close());
    screen->berthTextField()->clear();
    typeBerth(QStringLiteral("100104"));
    ASSERT_TRUE(waitForToast(QStringLiteral("服务器连接错误")));

    // Still no answer: the tap says so, not that the berth is wrong.
    platform::Toast::clearRecentTexts();
    int lookups = requestsTo("/charge_rules/berth_price");
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    // (The client may send a GET again once when the connection closes unanswered.)
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/charge_rules/berth_price") > lookups; }));
    EXPECT_EQ(query(lastTo("/charge_rules/berth_price"), QStringLiteral("berthCode")), QStringLiteral("100104"));
    ASSERT_TRUE(waitForToast(QStringLiteral("服务器连接错误")));
    EXPECT_FALSE(platform::Toast::recentTexts().contains(badBerth));
    EXPECT_EQ(screen->berthTextField()->text(), QStringLiteral("100104"));

    // Answered: the berth and its amount are shown; nothing is paid until the driver taps again.
    setBerth(QStringLiteral("100104"), QStringLiteral("2026-12-12 09:15:00"), {dayRule(QStringLiteral("4"))});
    platform::Toast::clearRecentTexts();
    lookups = requestsTo("/charge_rules/berth_price");
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return screen->hasValidBerth(); }));
    EXPECT_EQ(requestsTo("/charge_rules/berth_price"), lookups + 1);
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额：4.00元"));
    testsupport::spin(50);
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 0);
    EXPECT_FALSE(platform::Toast::recentTexts().contains(badBerth));
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/prebuy") == 1; }));
    EXPECT_EQ(body(lastTo("/prepay/prebuy")).value(QStringLiteral("berthcode")).toString(), QStringLiteral("100104"));

    // A field that does not hold a whole code is still told so, and nothing is asked.
    navigation->popViewController(false);
    open();
    typeBerth(QStringLiteral("10010"), false);
    lookups = requestsTo("/charge_rules/berth_price");
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    EXPECT_EQ(lastToast(), badBerth);
    testsupport::spin(50);
    EXPECT_EQ(requestsTo("/charge_rules/berth_price"), lookups);
}

// With the server hung, every request a tap of 确认支付 starts shows the progress indicator while it waits,
// whichever the pay style; so does the second look at a berth whose lookup got no answer.
TEST_F(QuickParkTest, EveryRequestOfConfirmShowsTheIndicatorWhileItWaits)
{
    struct Case
    {
        const char* name;
        int style;
        const char* hung;
        bool lookupUnanswered;
    };
    const Case cases[] = {
        {"pre-buy", LMParkNewViewController::PreBuyTag, "/overage/get_no_pay_money", false},
        {"post-pay", LMParkNewViewController::PostPayTag, "/post/pay", false},
        {"automatic deduction", LMParkNewViewController::AutoDeductionTag, "/auto/deduction", false},
        {"berth asked again", LMParkNewViewController::PreBuyTag, "/charge_rules/berth_price", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBerth(QStringLiteral("100101"), QStringLiteral("2026-12-12 09:15:00"), {dayRule(QStringLiteral("2.5"))});
        open();
        typePricedBerth();
        tapTag(c.style);
        if (c.lookupUnanswered) {
            server.setAnswer(appPath("/charge_rules/berth_price"), ScriptedAnswer::close());
            screen->berthTextField()->clear();
            typeBerth(QStringLiteral("100104"));
            ASSERT_TRUE(waitForToast(QStringLiteral("服务器连接错误")));
        }
        server.setAnswer(appPath(c.hung), ScriptedAnswer::never());
        ASSERT_TRUE(waitUntil([] { return !platform::ProgressHUD::isVisible(); }));
        const int before = requestsTo(c.hung);
        tapTag(LMParkNewViewController::PayMoneyBtnTag);
        ASSERT_TRUE(waitUntil([&] { return requestsTo(c.hung) > before; }));
        testsupport::spin(50);
        EXPECT_TRUE(platform::ProgressHUD::isVisible());
        // Leaving the screen drops the request and takes the indicator down with it.
        navigation->popViewController(false);
        EXPECT_TRUE(waitUntil([] { return !platform::ProgressHUD::isVisible(); }));
        server.setAnswer(appPath(c.hung), success(QJsonObject{}));
    }
}

// The tap that opens quick park starts two requests, the plates and the balance: the indicator stays up while
// either waits.
TEST_F(QuickParkTest, OpeningShowsTheIndicatorWhileThePlatesOrTheBalanceWait)
{
    for (const char* hung : {"/overage/detail_money", "/plate/list"}) {
        SCOPED_TRACE(hung);
        const ScriptedAnswer answer =
            std::string_view(hung) == "/plate/list"
                ? success(QJsonArray{QJsonObject{{QStringLiteral("plate"), QStringLiteral("澜A12345")}}})
                : success(QJsonObject{{QStringLiteral("overageprice"), QStringLiteral("88.50")}});
        server.setAnswer(appPath(hung), ScriptedAnswer::never());
        open(false);
        // The other one answered and shown.
        ASSERT_TRUE(waitUntil([&] {
            return std::string_view(hung) == "/plate/list"
                       ? plainText(label("label_MebOverage")).contains(QStringLiteral("88.50"))
                       : screen->plateArray().join(QString()) == QStringLiteral("澜A12345");
        }));
        ASSERT_TRUE(waitUntil([&] { return requestsTo(hung) == 1; }));
        EXPECT_TRUE(platform::ProgressHUD::isVisible());
        navigation->popViewController(false);
        EXPECT_TRUE(waitUntil([] { return !platform::ProgressHUD::isVisible(); }));
        server.setAnswer(appPath(hung), answer);
        server.clearRequests();
    }
}

TEST_F(QuickParkTest, AnAnswerAfterTheScreenClosedChangesNothing)
{
    server.setAnswer(appPath("/charge_rules/berth_price"),
                     success(berthData("100101", QStringLiteral("2026-12-12 09:15:00"), {dayRule("2")})).late(200));
    open();
    typeBerth(QStringLiteral("100101"));
    QPointer<LMParkNewViewController> closing(screen);
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    testsupport::spin(300);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST(QuickParkPlate, OnlySevenCharactersAreSentAsAPlate)
{
    struct Case
    {
        QStringList boxes;
        const char* sent;
    };
    const Case cases[] = {
        {{"澜", "A", "1", "2", "3", "4", "5"}, "澜A12345"},
        {{"澜", "A", "", "", "", "", ""}, ""},           // the boxes at load
        {{"", "", "", "", "", "", ""}, ""},              // "空" chosen
        {{"澜", "A", "1", "2", "3"}, ""},                // a short bound plate
        {{"澜", "A", "1", "2", "3", "4", "5", "6"}, ""}, // eight characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickParkPayment::plateSent(c.boxes), QString::fromUtf8(c.sent)) << c.boxes.join(',').toStdString();
}

// The password sheet says what it asks for, dims what is above it, and Escape closes it as its close button
// does: nothing is paid, and the screen keeps its inputs.
TEST_F(QuickParkTest, ThePasswordSheetShowsItsAmountDimsTheScreenAndEscapeCloses)
{
    setFreePass(freePass(QStringLiteral("0"), QStringLiteral("0")));
    setBerth(QStringLiteral("100101"), QStringLiteral("2026-12-12 09:15:00"), {dayRule(QStringLiteral("11.5"))});
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    tap(child("addNumBtn"));
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return screen->passView() && screen->passView()->isShowing(); }));
    LMInputPass* panel = screen->passView()->paymentPasswordView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->amountText(), QStringLiteral("支付金额：23.00元"));
    auto* amount = panel->findChild<QLabel*>(QStringLiteral("amountLabel"));
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->isVisible());
    EXPECT_TRUE(panel->rect().contains(amount->geometry()));
    // A tap above the panel lands on the dimming, not on the screen.
    QWidget* above = window->childAt(QPoint(window->width() / 2, 100));
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->objectName(), QStringLiteral("paymentDim"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("quick_park_password_sheet"));

    testsupport::keyClickAtRest(panel->inputView()->textField(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !screen->passView() || !screen->passView()->isShowing(); }));
    ASSERT_TRUE(waitUntil([&] { return !window->findChild<QWidget*>(QStringLiteral("paymentDim")); }));
    EXPECT_EQ(requestsTo("/prepay/prebuy"), 0);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(hoursShown(), QStringLiteral("2 小时"));
}

// The desktop's Tab does not take the focus out of the password sheet to the form under it, so Escape as the
// desktop sends it still closes the sheet, not the screen.
TEST_F(QuickParkTest, TabKeepsTheFocusInThePasswordSheetAndEscapeClosesOnlyTheSheet)
{
    setFreePass(freePass(QStringLiteral("0"), QStringLiteral("0")));
    setBerth(QStringLiteral("100101"), QStringLiteral("2026-12-12 09:15:00"), {dayRule(QStringLiteral("11.5"))});
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    tapTag(LMParkNewViewController::PayMoneyBtnTag);
    ASSERT_TRUE(waitUntil([&] { return screen->passView() && screen->passView()->isShowing(); }));
    LMInputPass* panel = screen->passView()->paymentPasswordView();
    ASSERT_NE(panel, nullptr);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        testsupport::pressKey(key);
        EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget())) << QApplication::focusWidget();
    }
    testsupport::pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !screen->passView() || !screen->passView()->isShowing(); }));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(requestsTo("/prepay/prebuy"), 0);
}
