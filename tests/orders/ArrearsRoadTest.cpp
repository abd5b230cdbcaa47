// Arrears payment end to end against the devserver, both clocks at 10:00: three stays of the demo user end
// into arrears, two of them are ticked and paid with the password; then another user's arrears are found
// by his plate and paid for him from the demo user's wallet.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <httplib.h>

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "orders/LMArrearsSuppViewController.h"
#include "parking/QuickParkPayment.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/Money.h"
#include "support/AppRoadTest.h"
#include "support/DevLedger.h"
#include "support/Screenshots.h"
#include "ui/LMInputPass.h"
#include "ui/WXInputView.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");
const QString kOtherPhone = QStringLiteral("13900139000");
const QString kOtherPlate = QStringLiteral("澜C55555");

// Fixture for both road tests: the base AppRoadTest provides the devserver and the app window; the
// helpers here talk to the devserver directly, as a second phone or a staff tool would, so one
// user's actions can be set up while the app shows another's.
class ArrearsRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        // The clock is fixed before the base SetUp, so whatever that SetUp starts already sees
        // 10:00; a stay begun now and left 9 h 59 min later ends at 19:59 on the same day.
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
        // The DEMO-AR cleanup below needs the devserver that this base SetUp starts, so it has to
        // come after it.
        AppRoadTest::SetUp();
        // The road makes its own arrears: the demo user's seeded history of arrears is set aside.
        EXPECT_TRUE(testsupport::DevLedger(devserver.databasePath())
                        .exec(QStringLiteral("DELETE FROM orders WHERE ocode LIKE 'DEMO-AR-%'")));
    }

    // A devserver call made directly, as another phone would make it; its data.
    QJsonValue direct(const char* method, const QJsonObject& params, bool post, const QString& xtoken = {})
    {
        // A fresh client on the devserver's local port is made for each call, so no connection
        // state carries from one helper call to the next.
        httplib::Client client("127.0.0.1", devserver.port());
        httplib::Headers headers;
        // Registration, the code request and login run before any token exists, so an empty xtoken
        // sends no X-Token header at all.
        if (!xtoken.isEmpty())
            headers.emplace("X-Token", xtoken.toStdString());
        const std::string path = std::string("/xq-app-inf") + method;
        // The same params also become the GET query; QJsonValue::toString gives an empty string
        // for a non-string value, which is why every param in this file is passed as a string.
        QUrlQuery query;
        for (auto it = params.begin(); it != params.end(); ++it)
            query.addQueryItem(it.key(), it.value().toString());
        const httplib::Result result =
            post ? client.Post(path, headers, QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString(),
                               "application/json")
                 : client.Get(path + "?" + query.toString(QUrl::FullyEncoded).toStdString(), headers);
        // These checks fail the test but do not stop it; the method name is streamed in so the
        // failing call can be told apart.
        EXPECT_TRUE(result && result->status == 200) << method;
        // With no HTTP result, the answer is an empty object, so its resultCode is empty and the
        // next check fails too.
        const QJsonObject answer =
            result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
        EXPECT_EQ(answer.value(QStringLiteral("resultCode")).toString(), QStringLiteral("000000"))
            << method << ": " << answer.value(QStringLiteral("resultMsg")).toString().toStdString();
        // Only the data member is returned; a caller reading a field from a missing data value
        // gets an empty or zero value.
        return answer.value(QStringLiteral("data"));
    }
    // Registers the user and signs him in; his X-Token.
    QString registerAndSignIn(const QString& phone)
    {
        // Type "0" asks for a registration code; the devserver keeps the code it would have sent,
        // and takeSmsCode hands it back.
        direct("/user/send/register_identifying_code",
               {{QStringLiteral("phoneNum"), phone}, {QStringLiteral("type"), QStringLiteral("0")}}, false);
        const QString code = devserver.takeSmsCode(phone);
        direct("/user/register",
               {{QStringLiteral("usercode"), phone},
                {QStringLiteral("pwd"), QStringLiteral("654321")},
                {QStringLiteral("msgpwd"), code}},
               true);
        // The password registered just above, 654321, is the one used to sign in.
        return signIn(phone, QStringLiteral("654321"));
    }
    QString signIn(const QString& phone, const QString& password)
    {
        // Login type "1" with the password; the session id comes from data.sid.
        const QString sid = direct("/user/login",
                                   {{QStringLiteral("usercode"), phone},
                                    {QStringLiteral("password"), password},
                                    {QStringLiteral("type"), QStringLiteral("1")}},
                                   true)
                                .toObject()
                                .value(QStringLiteral("sid"))
                                .toString();
        const QString now = LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyyMMddHHmmss"));
        // The token is built by the app's own LMServerDataRequest::xTokenText from phone, current
        // time and sid, so direct calls carry a token of the same form the app sends.
        return LMServerDataRequest::xTokenText(phone, now, sid);
    }
    // The answer's message when it is refused; empty on success.
    QString refusal(const char* method, const QJsonObject& params, bool post, const QString& xtoken)
    {
        // Same request as direct, but with no expectations: here a refusal is the expected
        // outcome, and the caller compares its message.
        httplib::Client client("127.0.0.1", devserver.port());
        httplib::Headers headers{{"X-Token", xtoken.toStdString()}};
        const std::string path = std::string("/xq-app-inf") + method;
        QUrlQuery query;
        for (auto it = params.begin(); it != params.end(); ++it)
            query.addQueryItem(it.key(), it.value().toString());
        const httplib::Result result =
            post ? client.Post(path, headers, QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString(),
                               "application/json")
                 : client.Get(path + "?" + query.toString(QUrl::FullyEncoded).toStdString(), headers);
        const QJsonObject answer =
            result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
        // resultCode "000000" means success, which returns an empty string; any other code returns
        // the server's resultMsg.
        return answer.value(QStringLiteral("resultCode")).toString() == QLatin1String("000000")
                   ? QString()
                   : answer.value(QStringLiteral("resultMsg")).toString();
    }
    // A post-paid stay of the user on the berth, ended ten hours on into arrears.
    void stayIntoArrears(const QString& phone, const QString& plate, const QString& berth, const QString& xtoken)
    {
        // Starts a post-paid stay for the user's plate on the berth through the same request body
        // the app's quick-park payment builds.
        direct("/post/pay", QuickParkPayment::startBody(phone, plate, berth), true, xtoken);
        // The staff endpoint ends the stay at devserver time plus 10×3600−60 s, so with the 10:00
        // clock the car leaves at 19:59; the unpaid stay then shows up as arrears.
        devserver.staff("/dev/berth/leave",
                        {{QStringLiteral("berthCode"), berth},
                         {QStringLiteral("leaveTime"),
                          devserver.now().addSecs(10 * 3600 - 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    }
    qint64 balance(const QString& phone, const QString& xtoken)
    {
        // The balance comes back as overageprice in yuan and is taken to fen by Money::fen, so
        // balances and selection totals compare as whole integers.
        return Money::fen(direct("/overage/detail_money", {{QStringLiteral("userCode"), phone}}, false, xtoken)
                              .toObject()
                              .value(QStringLiteral("overageprice")));
    }
    int orderStatus(const QJsonValue& id)
    {
        // Read through the staff endpoint; these tests expect 5 for an arrears order that has been
        // paid and 4 for one still owed.
        return devserver.staff("/dev/order/record", {{QStringLiteral("recordId"), id}})
            .value(QStringLiteral("orderstatus"))
            .toInt();
    }
    // An ASSERT inside this helper returns only from tap, not from the test; the click that
    // follows is skipped when the button is missing.
    static void tap(QAbstractButton* button)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static bool waitForToast(const QString& text)
    {
        // Polls the toasts shown so far for up to 10000; the second test part clears the list
        // first so an earlier 补交成功 cannot satisfy the wait.
        return waitUntil([&] { return platform::Toast::recentTexts().contains(text); }, 10000);
    }
};

} // namespace

TEST_F(ArrearsRoadTest, PayTwoOwnArrearsThenAnothersByPlate)
{
    // The other user gets his own account and token, so his plate and stay are his and not the
    // demo user's.
    const QString otherToken = registerAndSignIn(kOtherPhone);
    direct("/plate/add",
           {{QStringLiteral("usercode"), kOtherPhone},
            {QStringLiteral("plate"), kOtherPlate},
            {QStringLiteral("platecolor"), QStringLiteral("蓝")}},
           true, otherToken);
    // One stay of his on berth 100103, which the proxy part later finds by plate.
    stayIntoArrears(kOtherPhone, kOtherPlate, QStringLiteral("100103"), otherToken);

    // The demo user signs in through the UI; after that, xTokenText() with no arguments gives the
    // token the app itself now uses.
    LMMainViewController* menu = logIn();
    ASSERT_NE(menu, nullptr);
    const QString demoToken = LMServerDataRequest::xTokenText();
    // Three stays on three berths with the demo plate, giving the three rows the own page waits
    // for.
    for (const char* berth : {"100105", "100202", "100204"})
        stayIntoArrears(kDemoPhone, QStringLiteral("澜A12345"), QString::fromLatin1(berth), demoToken);
    // Taken after the stays but before any payment, so each later balance check is a plain
    // difference from this value.
    const qint64 before = balance(kDemoPhone, demoToken);

    auto* container = new LMArrearsSuppViewController;
    menu->enterViewAction(container);
    ASSERT_EQ(waitForTop<LMArrearsSuppViewController>(), container);
    LMPersonalSuppViewController* own = container->personalSupp();
    // Waits for the three arrears of the loaded own list; the ticks below need those rows.
    ASSERT_TRUE(waitUntil([&] { return own->selection().count() == 3; }, 10000));

    // Tick the first and the last; above the password-free limit, so the password is asked.
    for (int row : {0, 2})
        tap(own->tableView()->cellForRow(row)->findChild<QPushButton*>(QStringLiteral("checkBtn")));
    // The total in fen of rows 0 and 2; more than 2000 fen, that is 20.00, is what puts this
    // payment above the password-free limit, so the password sheet is expected.
    const qint64 sum = own->selection().totalFen();
    ASSERT_GT(sum, 2000);
    // The ids are captured by list position before paying, so after the list shrinks, the one
    // remaining row can be checked to be the middle one.
    const QJsonValue paidA = own->selection().row(0).arrearsorderid;
    const QJsonValue unpaid = own->selection().row(1).arrearsorderid;
    const QJsonValue paidB = own->selection().row(2).arrearsorderid;
    testsupport::Screenshots::save(&window, QStringLiteral("arrears_road_own"));
    tap(own->payBtn());
    ASSERT_TRUE(waitUntil([&] { return own->passView() && own->passView()->isShowing(); }, 10000));
    EXPECT_TRUE(testsupport::screensSettled()); // the sheet has slid up
    // The test taps no confirm button; the six digits keyed into the field are all it gives before
    // waiting for 补交成功.
    QTest::keyClicks(own->passView()->paymentPasswordView()->inputView()->textField(), QStringLiteral("135790"));
    ASSERT_TRUE(waitForToast(QStringLiteral("补交成功")));
    ASSERT_TRUE(waitUntil([&] { return own->selection().count() == 1; }, 10000));
    EXPECT_EQ(own->selection().row(0).arrearsorderid, unpaid);
    // Both ticked orders are now paid (5) and the unticked one is still owed (4).
    EXPECT_EQ(orderStatus(paidA), 5);
    EXPECT_EQ(orderStatus(paidB), 5);
    EXPECT_EQ(orderStatus(unpaid), 4);
    // The wallet drops by exactly the ticked total, in fen.
    EXPECT_EQ(balance(kDemoPhone, demoToken), before - sum);

    // The other user's arrears by his plate, paid for him.
    platform::Toast::clearRecentTexts();
    // Segment 1 is the proxy page; MenuCell1 in its drop-down switches the search to plates.
    container->segmentSelect(1);
    LMProxySuppViewController* proxy = container->proxySupp();
    tap(proxy->menu()->menuBtn());
    tap(proxy->menu()->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell1")));
    // Slot 2001 is the plate's second character; six keys from there overwrite it and fill the
    // five after it, making 澜C55555 with the province slot left as shown, and the sixth key
    // completes the plate and starts the search.
    tap(proxy->plateButton(2001));
    for (const QString& key : {QStringLiteral("C"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"),
                               QStringLiteral("5"), QStringLiteral("5")}) {
        // Checked before every key, because the sheet goes away once the plate is complete.
        ASSERT_NE(proxy->paymentView(), nullptr);
        proxy->paymentView()->didTapButton(key, proxy->paymentView()->buttonTag());
    }
    // Only the other user's single order matches his plate.
    ASSERT_TRUE(waitUntil([&] { return proxy->selection().count() == 1; }, 10000));
    EXPECT_EQ(proxy->selection().row(0).plate, kOtherPlate);
    tap(proxy->selectAllBtn());
    const qint64 forHim = proxy->selection().totalFen();
    const QJsonValue his = proxy->selection().row(0).arrearsorderid;
    const qint64 hisBefore = balance(kOtherPhone, otherToken);
    testsupport::Screenshots::save(&window, QStringLiteral("arrears_road_proxy"));
    tap(proxy->payBtn());
    // The price of his stay comes from the devserver, so the password sheet is handled only when
    // the total passes the same 2000 fen limit.
    if (forHim > 2000) {
        ASSERT_TRUE(waitUntil([&] { return proxy->passView() && proxy->passView()->isShowing(); }, 10000));
        EXPECT_TRUE(testsupport::screensSettled()); // the sheet has slid up
        QTest::keyClicks(proxy->passView()->paymentPasswordView()->inputView()->textField(), QStringLiteral("135790"));
    }
    ASSERT_TRUE(waitForToast(QStringLiteral("补交成功")));
    // After paying, the page searches the plate again and finds nothing, which shows as 不存在欠费记录.
    ASSERT_TRUE(waitForToast(QStringLiteral("不存在欠费记录"))); // searched again: nothing left
    EXPECT_EQ(orderStatus(his), 5);
    // The proxy payment also comes out of the demo wallet, on top of the earlier sum.
    EXPECT_EQ(balance(kDemoPhone, demoToken), before - sum - forHim);
    // His own wallet is untouched: he is paid for, not charged.
    EXPECT_EQ(balance(kOtherPhone, otherToken), hisBefore);
}

TEST_F(ArrearsRoadTest, ListsAnyonesArrearsAndPaysThemOnlyAsOwed)
{
    const QString otherToken = registerAndSignIn(kOtherPhone);
    // Three stays of the other user, begun in berth order 100103, 100105, 100202.
    for (const char* berth : {"100103", "100105", "100202"})
        stayIntoArrears(kOtherPhone, kOtherPlate, QString::fromLatin1(berth), otherToken);
    // Here the demo user signs in directly with his seeded password; no screen is opened in this
    // test.
    const QString demoToken = signIn(kDemoPhone, QStringLiteral("123456"));

    // Pages by number, the total of all; by phone number or by plate, for another user too.
    const auto page = [&](const QString& key, const QString& value, int start, int length) {
        // draw is sent as "0"; start and length choose the page, and the answer carries aaData
        // rows and iTotalRecords.
        return direct("/traarrears/recordlist",
                      {{key, value},
                       {QStringLiteral("draw"), QStringLiteral("0")},
                       {QStringLiteral("start"), QString::number(start)},
                       {QStringLiteral("length"), QString::number(length)}},
                      false, demoToken)
            .toObject();
    };
    // start counts pages of length rows: page 1 of 2 per page skips two rows and leaves the third
    // of 3, so exactly one row comes back.
    const QJsonObject second = page(QStringLiteral("usercode"), kOtherPhone, 1, 2);
    EXPECT_EQ(second.value(QStringLiteral("iTotalRecords")).toInt(), 3);
    ASSERT_EQ(second.value(QStringLiteral("aaData")).toArray().size(), 1);
    const QJsonObject oldest = second.value(QStringLiteral("aaData")).toArray().at(0).toObject();
    // That last row is the first stay, 100103, so the list comes newest first.
    EXPECT_EQ(oldest.value(QStringLiteral("berthcode")).toString(), QStringLiteral("100103"));
    // The same stays by plate, and neither search says whose they are.
    const QJsonArray byPlate =
        page(QStringLiteral("plate"), kOtherPlate, 0, 10).value(QStringLiteral("aaData")).toArray();
    EXPECT_EQ(byPlate.size(), 3);
    // The plate search lists the same three orders in the same order: its last row is the same
    // oldest order.
    EXPECT_EQ(byPlate.last().toObject().value(QStringLiteral("arrearsorderid")),
              oldest.value(QStringLiteral("arrearsorderid")));
    for (const QJsonValue& row : byPlate)
        EXPECT_FALSE(row.toObject().contains(QStringLiteral("userid")));
    EXPECT_FALSE(oldest.contains(QStringLiteral("userid")));
    EXPECT_EQ(page(QStringLiteral("usercode"), kDemoPhone, 0, 10).value(QStringLiteral("iTotalRecords")).toInt(), 0);
    // Each of these is refused: neither usercode nor plate, both at once, and a length of 1001.
    for (const QJsonObject& bad : {QJsonObject{{QStringLiteral("start"), "0"}, {QStringLiteral("length"), "10"}},
                                   QJsonObject{{QStringLiteral("usercode"), kOtherPhone},
                                               {QStringLiteral("plate"), kOtherPlate},
                                               {QStringLiteral("start"), "0"},
                                               {QStringLiteral("length"), "10"}},
                                   QJsonObject{{QStringLiteral("usercode"), kOtherPhone},
                                               {QStringLiteral("start"), "0"},
                                               {QStringLiteral("length"), "1001"}}})
        EXPECT_EQ(refusal("/traarrears/recordlist", bad, false, demoToken), QStringLiteral("请求参数错误"));

    // Paid for him by plate: only his orders, the exact sum, once.
    const qint64 id = oldest.value(QStringLiteral("arrearsorderid")).toInteger();
    // The price is sent back exactly as the list gave it; a payment must match it.
    const QString price = oldest.value(QStringLiteral("arrearprice")).toString();
    // arresrstype "0" marks a proxy payment; type picks how usercode is read, "1" as a phone and
    // "2" as a plate.
    const auto pay = [&](const QString& type, const QString& usercode, const QString& amount) {
        return refusal("/payment/arrearpayment",
                       {{QStringLiteral("userphone"), kDemoPhone},
                        {QStringLiteral("usercode"), usercode},
                        {QStringLiteral("arresrstype"), QStringLiteral("0")},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("arrearsorderids"), QString::number(id)},
                        {QStringLiteral("price"), amount},
                        {QStringLiteral("paypassword"), QStringLiteral("135790")}},
                       true, demoToken);
    };
    // The demo plate and the demo phone do not own this order, so both are told the order does not
    // exist.
    EXPECT_EQ(pay(QStringLiteral("2"), QStringLiteral("澜A12345"), price), QStringLiteral("欠费订单不存在"));
    EXPECT_EQ(pay(QStringLiteral("1"), kDemoPhone, price), QStringLiteral("欠费订单不存在"));
    // Type "3" is neither kind and counts as a bad parameter.
    EXPECT_EQ(pay(QStringLiteral("3"), kOtherPlate, price), QStringLiteral("请求参数错误"));
    // One fen instead of the owed price is refused, because the amount does not match.
    EXPECT_EQ(pay(QStringLiteral("2"), kOtherPlate, QStringLiteral("0.01")), QStringLiteral("支付金额与欠费金额不符"));
    const qint64 before = balance(kDemoPhone, demoToken);
    // The matching request succeeds, and the same order paid again by his phone is refused as
    // already paid.
    EXPECT_EQ(pay(QStringLiteral("2"), kOtherPlate, price), QString());
    EXPECT_EQ(pay(QStringLiteral("1"), kOtherPhone, price), QStringLiteral("该欠费订单已支付"));
    // The demo wallet drops once, by the price taken to fen.
    EXPECT_EQ(balance(kDemoPhone, demoToken), before - Money::fen(price));
    // The newly registered user's wallet was never charged and is still empty.
    EXPECT_EQ(balance(kOtherPhone, otherToken), 0);
    // Of his three arrears, two remain listed by plate.
    EXPECT_EQ(page(QStringLiteral("plate"), kOtherPlate, 0, 10).value(QStringLiteral("iTotalRecords")).toInt(), 2);
}
