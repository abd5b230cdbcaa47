// The order detail and the renewal against a scripted server: the rows by order state, the arrears
// payment with and without the password, the renewal's hours and price, and one payment per tap.
#include <string_view>

#include "parking/BerthRulePricing.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "parking/QuickParkFixture.h"
#include "platform/Animation.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "support/AtRest.h"
#include "support/BoughtHoursTable.h"
#include "support/Screenshots.h"

namespace {

using namespace quickparktest;

// The detail tells its delegate; whether it was still the top screen then shows the order of the two.
struct RecordingDelegate : LMPrakingInfoViewControllerDelegate
{
    // Counts each call and records whether a detail screen was on top of the navigation at that
    // moment. A true detailOnTop therefore means the delegate was told before the detail was
    // popped. With navigation unset, or another screen on top, the check reads false.
    void refreshList() override
    {
        ++calls;
        detailOnTop = navigation && qobject_cast<LMPrakingInfoViewController*>(navigation->topViewController());
    }
    // Set by the fixture's SetUp; stays null when the struct is used alone, which keeps
    // refreshList from touching a navigation.
    platform::NavigationController* navigation = nullptr;
    // Cumulative across every detail that carries this delegate within one test; it is never
    // reset.
    int calls = 0;
    bool detailOnTop = false;
};

// Marks a key the order leaves out.
const QJsonValue kLeftOut = QStringLiteral("(left out)");

// Builds a default order row and overlays `changes` key by key. A value equal to kLeftOut removes
// that key instead of setting it, so a test can say "missing" apart from "null". For example,
// order({{"orderstatus", kLeftOut}}) has no orderstatus, while order({{"orderstatus",
// QJsonValue::Null}}) keeps the key with a null value.
QJsonObject order(const QJsonObject& changes = {})
{
    // Defaults the other tests read back: 120 minutes paid shows as 2.00 hours, 150 charged
    // minutes as 2.50 hours, and arrearprice 12.5 as 12.50. Both recordid and arrearsorderid are
    // 12, which the payment and renewal bodies must echo.
    QJsonObject order{{QStringLiteral("createtime"), 1765500000000LL},
                      {QStringLiteral("seationaddress"), QStringLiteral("澄岚市文化街18号")},
                      {QStringLiteral("applyactualduration"), 120},
                      {QStringLiteral("payableprice"), QStringLiteral("4.00")},
                      {QStringLiteral("chargetimelength"), QStringLiteral("150")},
                      {QStringLiteral("berthcode"), QStringLiteral("100101")},
                      {QStringLiteral("plate"), QStringLiteral("澜A12345")},
                      {QStringLiteral("arrearprice"), QStringLiteral("12.5")},
                      {QStringLiteral("arrearsorderid"), 12},
                      {QStringLiteral("ocode"), QStringLiteral("CL2026121212")},
                      {QStringLiteral("recordid"), 12},
                      {QStringLiteral("berthstarttime"), QStringLiteral("2026-12-12 09:00:00")},
                      {QStringLiteral("berthendtime"), QStringLiteral("2026-12-12 11:30:00")},
                      {QStringLiteral("orderstatus"), 0}};
    // Changes apply in key order, and a key absent from the defaults is simply added.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The match is on the JSON value, so a real string "(left out)" in a change would also
        // delete the key.
        if (it.value() == kLeftOut)
            order.remove(it.key());
        else
            order.insert(it.key(), it.value());
    }
    // Each call returns a fresh copy, so default arguments and cases never share state.
    return order;
}

// Entered today 09:00, paid until 11:00, one window 08:00 to 20:00 (or the whole day) at 2 an hour.
QJsonObject paidBerth(const QString& preEndTime = QStringLiteral("2026-12-12 11:00:00"),
                      const QString& maxfee = QStringLiteral("10"), bool allDay = false)
{
    // With allDay set the window spans the whole day, so every renewal hour moves the paid-until
    // time. Otherwise charging runs only between 08:00 and 20:00. Both fees are 2 per hour, capped
    // at maxfee, which some cases lower to 4 to hit the cap.
    QJsonObject rule{{QStringLiteral("rulesstarttime"),
                      allDay ? QStringLiteral("2016-01-01 00:00:00") : QStringLiteral("2016-01-01 08:00:00")},
                     {QStringLiteral("rulesendtime"),
                      allDay ? QStringLiteral("2016-01-01 23:59:59") : QStringLiteral("2016-01-01 20:00:00")},
                     {QStringLiteral("hourfee"), QStringLiteral("2")},
                     {QStringLiteral("firsthourfee"), QStringLiteral("2")},
                     {QStringLiteral("maxfee"), maxfee},
                     {QStringLiteral("districttype"), QStringLiteral("0")}};
    // The car entered at 09:00, so by default 09:00 to 11:00 has been paid (two hours, 4.00).
    QJsonObject berth = berthData(QStringLiteral("100101"), QStringLiteral("2026-12-12 09:00:00"), QJsonArray{rule});
    // buyStatus "1" matches the query the detail sends when it asks for the berth's price.
    berth.insert(QStringLiteral("buyStatus"), QStringLiteral("1"));
    // An empty preEndTime is how the renew-tap test produces the "预计离开时间异常" refusal.
    berth.insert(QStringLiteral("preEndTime"), preEndTime);
    return berth;
}

// The answer to the password-free lookup: `on` is "1" or "0", and `limit` is the largest amount
// payable without the password.
QJsonObject freePass(const QString& on, const QString& limit)
{
    // Any amount up to and including freeMoney goes without the password when the flag is "1". The
    // arrears cases show this: 20.00 against a limit of 20 passes, while 20.01 asks.
    return QJsonObject{{QStringLiteral("userCode"), kPhone},
                       {QStringLiteral("isFreePassword"), on},
                       {QStringLiteral("freeMoney"), limit},
                       {QStringLiteral("isAuto"), QStringLiteral("0")}};
}

// Each test runs against a scripted server behind a fresh window, with a navigation stack whose
// bottom screen is `root`. Helpers open a detail or a renewal over it, tap buttons, and read back
// the labels and the recorded requests.
class OrderScreensTest : public ::testing::Test
{
protected:
    // The server URL, account and clock are set before any screen exists, so every screen opened
    // later reads them. The default answers are: password-free on up to 20, a berth paid until
    // 11:00, and successful payments and renewals. Tests override single paths as needed.
    void SetUp() override
    {
        platform::Config::shared().setAppServer(server.url());
        LMLocalDataSet::shared().account(kPhone);
        platform::Toast::clearRecentTexts();
        // 10:00 local time, one hour into the default stay and one hour before its paid-until
        // time.
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), platform::Clock::timeZone()));
        server.setAnswer(appPath("/overage/get_no_pay_money"),
                         success(freePass(QStringLiteral("1"), QStringLiteral("20"))));
        server.setAnswer(appPath("/charge_rules/berth_price"), success(paidBerth()));
        server.setAnswer(appPath("/payment/arrearpayment"), success(QJsonObject{}));
        server.setAnswer(appPath("/prepay/renew"), success(QJsonObject{}));
        // The root is the screen every successful payment or renewal must return to; tests detect
        // completion with topViewController() == root.
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->show();
        // Must follow the navigation's creation, because the delegate inspects that stack when it
        // is called.
        delegate.navigation = navigation;
    }
    // The progress indicator is dismissed first so none carries into the next test. Resetting the
    // window tears down the screens, and turning the event loop lets events queued by that
    // teardown run now.
    void TearDown() override
    {
        platform::ProgressHUD::dismiss();
        window.reset();
        testsupport::turnEventLoop();
    }

    // Pushes without animation and returns at once; callers wait for tableView() or a button when
    // they need the content built. Only a true withDelegate attaches the recording delegate, which
    // lets tests check that a detail with no delegate calls nothing.
    LMPrakingInfoViewController* openDetail(const QJsonObject& data, bool withDelegate = false)
    {
        detail = new LMPrakingInfoViewController;
        detail->setData(ArrearsModel::initWithData(data));
        if (withDelegate)
            detail->setDelegate(&delegate);
        navigation->pushViewController(detail, false);
        return detail;
    }
    // A nullopt argument leaves that part unset on the screen, which is how the "数据异常" cases
    // produce a renewal with no order or no berth. The defaults build a fresh order() and
    // paidBerth() on each call.
    LMParkingPayViewController* openRenewal(const std::optional<QJsonObject>& data = order(),
                                            const std::optional<QJsonObject>& berth = paidBerth())
    {
        renewal = new LMParkingPayViewController;
        if (data)
            renewal->setData(ArrearsModel::initWithData(*data));
        if (berth)
            renewal->setBerth(Berth::initWithData(*berth));
        navigation->pushViewController(renewal, false);
        return renewal;
    }

    // The row's lines as the user reads them, top to bottom.
    QStringList lines() const
    {
        // Labels come from the widget named "orderRow" and are sorted by their y position, so the
        // list follows the screen's top-to-bottom order rather than creation order.
        QList<QLabel*> labels = detail->findChild<QWidget*>(QStringLiteral("orderRow"))->findChildren<QLabel*>();
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        QStringList texts;
        for (QLabel* label : labels)
            texts.append(label->textFormat() == Qt::PlainText ? label->text() : plainText(label));
        return texts;
    }
    // Returns null when no child has that name; the row tests rely on that to check whether a
    // button is offered at all.
    template<typename T = QPushButton> T* find(platform::ViewController* screen, const char* name) const
    {
        return screen->findChild<T*>(QString::fromLatin1(name));
    }
    // An ASSERT failure here returns only from this helper, so the test goes on; the gtest failure
    // is still recorded.
    void tap(platform::ViewController* screen, const char* name) const
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        QPushButton* button = find(screen, name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Counts every recorded request to the path since the last clearRequests(). Tests that do not
    // clear compare against a count taken before the tap.
    int requestsTo(const char* method) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == appPath(method) ? 1 : 0;
        return count;
    }
    // Scans every request so the last matching one wins; a later renewal's body therefore replaces
    // an earlier one.
    QJsonObject lastBody(const char* method) const
    {
        testsupport::RecordedRequest last;
        for (const auto& request : server.requests()) {
            if (request.path == appPath(method))
                last = request;
        }
        return QJsonDocument::fromJson(last.body).object();
    }
    // Toasts accumulate until cleared, so callers that repeat a message clear the recent texts
    // first.
    static bool waitForToast(const QString& text)
    {
        return waitUntil([&] { return platform::Toast::recentTexts().contains(text); });
    }
    // Waits until the sheet is up and its password view exists, then waits for the slide to
    // finish. The digits are typed into the field only after that, so no keystroke is lost to a
    // sheet still in motion.
    static void typePassword(WSPaymentView* sheet, const QString& digits)
    {
        ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isShowing() && sheet->paymentPasswordView(); }));
        EXPECT_TRUE(testsupport::screensSettled()); // the sheet has slid up
        QTest::keyClicks(sheet->paymentPasswordView()->inputView()->textField(), digits);
    }
    // Both readers go through plainText because the price and hours labels may hold markup.
    QString amountShown() const { return plainText(find<QLabel>(renewal, "label_price")); }
    QString hoursShown() const { return plainText(find<QLabel>(renewal, "label_hour")); }

    // Every path answers as set in SetUp until a test sets it again, and it records each request
    // for requestsTo and lastBody.
    testsupport::ScriptedServer server;
    // Kept behind a unique_ptr so TearDown can destroy it, and the screens with it, at a chosen
    // point.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    platform::ViewController* root = nullptr;
    platform::NavigationController* navigation = nullptr;
    // The most recently opened detail; each openDetail replaces it, and popping does not clear it.
    LMPrakingInfoViewController* detail = nullptr;
    // The renewal most recently opened by openRenewal; tests that reach a renewal through the
    // detail's button set it themselves.
    LMParkingPayViewController* renewal = nullptr;
    RecordingDelegate delegate;
};

} // namespace

// A status of 0, or none at all, is a running order: it shows the short row, offers 续费, and uses a
// cell height of 170. Null and 4 read as arrears: they show the ended row and offer 去支付 at 230.
// Status 2 shows the ended row with no button.
TEST_F(OrderScreensTest, RowsFollowTheOrderState)
{
    // The creation line is formatted by the same shared tool the screen uses, so the expectation
    // does not depend on the locale or time-zone rules inside it.
    const QString created = LMTool::sharedServer().getShowDateWithTime(QStringLiteral("1765500000000"));
    const QStringList common{QStringLiteral("预付时长: 2.00小时"), QStringLiteral("预付金额: 4.00元")};
    const QStringList running =
        QStringList{created, QStringLiteral("澄岚市文化街18号")} + common +
        QStringList{QStringLiteral("泊  位  号: 100101"), QStringLiteral("车  牌  号: 澜A12345"),
                    QStringLiteral("驶入时间: 2026-12-12 09:00:00")};
    // The ended row adds the charged duration (150 minutes shown as 2.50), the arrears (12.5 shown
    // as 12.50) and the leave time, placed between the shared lines as they sit on screen.
    const QStringList ended = QStringList{created, QStringLiteral("澄岚市文化街18号")} + common +
                              QStringList{QStringLiteral("付费时长: 2.50小时"),
                                          QStringLiteral("泊  位  号: 100101"),
                                          QStringLiteral("车  牌  号: 澜A12345"),
                                          QStringLiteral("需补交金额: 12.50元"),
                                          QStringLiteral("驶入时间: 2026-12-12 09:00:00"),
                                          QStringLiteral("驶出时间: 2026-12-12 11:30:00")};
    struct Case
    {
        const char* name;
        QJsonValue orderstatus;
        QStringList lines;
        bool renew;
        bool pay;
        int cellHeight;
    };
    const Case cases[] = {
        {"running", 0, running, true, false, 170},
        {"no state at all reads as running", kLeftOut, running, true, false, 170},
        {"null reads as arrears", QJsonValue::Null, ended, false, true, 230},
        {"arrears", 4, ended, false, true, 230},
        {"overtime: no action", 2, ended, false, false, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDetail(order({{QStringLiteral("orderstatus"), c.orderstatus}}));
        // The table is built after the push, so the labels are read only once it exists.
        ASSERT_TRUE(waitUntil([&] { return detail->tableView() != nullptr; }));
        EXPECT_EQ(detail->title(), QStringLiteral("详情"));
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(find(detail, "stateButton") != nullptr, c.renew);
        EXPECT_EQ(find(detail, "payButton") != nullptr, c.pay);
        // Heights are scaled by the device's screen ratio: 170 on a ratio of 1.2 would give 204.
        EXPECT_NEAR(detail->cellHeight(), c.cellHeight * LMDevice::screenBLWithHeight(), 0.01);
        EXPECT_GT(detail->rowHeight(), detail->cellHeight());
        if (c.pay)
            testsupport::Screenshots::save(window.get(), QStringLiteral("order_detail_arrears"));
        else if (c.renew)
            testsupport::Screenshots::save(window.get(), QStringLiteral("order_detail_running"));
        // Popping without animation returns to the root before the next case pushes its detail.
        navigation->popViewController(false);
    }
}

// Durations in minutes show as hours with two decimals; 90 gives 1.50. Zero, null and negative
// durations show a bare "0小时". Arrears take exactly two decimals in the row, while priceText
// groups thousands with commas (1234567.89 gives "1,234,567.89"); null arrears give 0.00 in both.
TEST_F(OrderScreensTest, HoursAndAmountsAsShownAndSent)
{
    struct Case
    {
        QJsonValue duration;
        QJsonValue arrears;
        const char* hoursLine;
        const char* arrearsLine;
        const char* price;
    };
    const Case cases[] = {
        {90, 1234.5, "预付时长: 1.50小时", "需补交金额: 1234.50元", "1,234.50"},
        {0, QStringLiteral("1234567.89"), "预付时长: 0小时", "需补交金额: 1234567.89元", "1,234,567.89"},
        {QJsonValue::Null, QJsonValue::Null, "预付时长: 0小时", "需补交金额: 0.00元", "0.00"},
        {QStringLiteral("-30"), QStringLiteral("0.29"), "预付时长: 0小时", "需补交金额: 0.29元", "0.29"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hoursLine);
        // Status 4 makes the arrears row appear, so both lines the case checks are on screen.
        openDetail(order({{QStringLiteral("orderstatus"), 4},
                          {QStringLiteral("applyactualduration"), c.duration},
                          {QStringLiteral("arrearprice"), c.arrears}}));
        ASSERT_TRUE(waitUntil([&] { return detail->tableView() != nullptr; }));
        EXPECT_TRUE(lines().contains(QString::fromUtf8(c.hoursLine))) << lines().join(u'|').toStdString();
        EXPECT_TRUE(lines().contains(QString::fromUtf8(c.arrearsLine))) << lines().join(u'|').toStdString();
        EXPECT_EQ(detail->priceText(), QString::fromLatin1(c.price));
        navigation->popViewController(false);
    }
}

TEST_F(OrderScreensTest, ArrearsGoWithoutPasswordOnlyWithinTheFreeLimit)
{
    struct Case
    {
        const char* arrears;
        const char* on;
        bool asksPassword;
    };
    const Case cases[] = {{"20.00", "1", false}, {"20.01", "1", true}, {"5.00", "0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrears);
        // Cleared per case, so the single payment counted below belongs to this case alone.
        server.clearRequests();
        platform::Toast::clearRecentTexts();
        server.setAnswer(appPath("/overage/get_no_pay_money"),
                         success(freePass(QString::fromLatin1(c.on), QStringLiteral("20"))));
        // A null status reads as arrears, which is what makes 去支付 present.
        openDetail(order({{QStringLiteral("orderstatus"), QJsonValue::Null},
                          {QStringLiteral("arrearprice"), QString::fromLatin1(c.arrears)}}));
        tap(detail, "payButton");
        if (c.asksPassword) {
            ASSERT_TRUE(waitUntil([&] { return detail->passView() && detail->passView()->isShowing(); }));
            EXPECT_EQ(requestsTo("/payment/arrearpayment"), 0);
            typePassword(detail->passView(), QStringLiteral("135790"));
        }
        ASSERT_TRUE(waitForToast(QStringLiteral("补交成功")));
        const QJsonObject body = lastBody("/payment/arrearpayment");
        // The price is sent as the exact text received, not reformatted. The order ids come from
        // arrearsorderid, and paypassword is empty when no password was asked.
        EXPECT_EQ(body, (QJsonObject{{QStringLiteral("userphone"), kPhone},
                                     {QStringLiteral("usercode"), kPhone},
                                     {QStringLiteral("arresrstype"), QStringLiteral("1")},
                                     {QStringLiteral("type"), QStringLiteral("1")},
                                     {QStringLiteral("arrearsorderids"), 12},
                                     {QStringLiteral("price"), QString::fromLatin1(c.arrears)},
                                     {QStringLiteral("paypassword"), c.asksPassword ? QStringLiteral("135790") : ""}}));
        EXPECT_EQ(requestsTo("/payment/arrearpayment"), 1);
        // Success pops the detail back to the root and leaves no progress indicator showing.
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
        EXPECT_FALSE(platform::ProgressHUD::isVisible());
    }
}

// Two details pay in turn, only the first with the delegate. One call in total shows that a detail
// without a delegate calls nothing. detailOnTop shows the call came while the detail was still on
// top, before its pop.
TEST_F(OrderScreensTest, DelegateIsToldBeforeThePopAndOnlyWhenThere)
{
    for (const bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate);
        openDetail(order({{QStringLiteral("orderstatus"), 4}}), withDelegate);
        tap(detail, "payButton");
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    }
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_TRUE(delegate.detailOnTop);
    EXPECT_EQ(requestsTo("/payment/arrearpayment"), 2);
}

// Each tap on 去支付 asks for the password-free state again. Across the three taps below that means
// three lookups, two payments (one failed, one succeeded) and one delegate call, made only for the
// success.
TEST_F(OrderScreensTest, ArrearsPaymentFailuresKeepTheScreen)
{
    // The lookup fails: no sheet, no payment.
    server.setAnswer(appPath("/overage/get_no_pay_money"), failure(QStringLiteral("查询失败")));
    openDetail(order({{QStringLiteral("orderstatus"), 4}}), true);
    tap(detail, "payButton");
    // The lookup's own failure message is what the toast shows.
    ASSERT_TRUE(waitForToast(QStringLiteral("查询失败")));
    // No sheet is even created when the lookup fails.
    EXPECT_EQ(detail->passView(), nullptr);

    // The payment fails: the screen stays, and the next tap asks for the state again.
    server.setAnswer(appPath("/overage/get_no_pay_money"),
                     success(freePass(QStringLiteral("1"), QStringLiteral("20"))));
    server.setAnswer(appPath("/payment/arrearpayment"), failure(QStringLiteral("余额不足")));
    tap(detail, "payButton");
    ASSERT_TRUE(waitForToast(QStringLiteral("余额不足")));
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
    EXPECT_EQ(navigation->topViewController(), detail);
    server.setAnswer(appPath("/payment/arrearpayment"), success(QJsonObject{}));
    tap(detail, "payButton");
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 3);
    EXPECT_EQ(requestsTo("/payment/arrearpayment"), 2);
    EXPECT_EQ(delegate.calls, 1);

    // Closing the sheet ends the attempt; the next tap starts a new one with the same kept sheet.
    server.setAnswer(appPath("/overage/get_no_pay_money"), success(freePass(QStringLiteral("0"), QStringLiteral("0"))));
    openDetail(order({{QStringLiteral("orderstatus"), 4}}));
    tap(detail, "payButton");
    ASSERT_TRUE(waitUntil([&] { return detail->passView() && detail->passView()->isShowing(); }));
    WSPaymentView* sheet = detail->passView();
    // Closing the sheet ends the attempt; the screen stops being busy, so the next tap is
    // accepted.
    sheet->didTappedbackButton(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !detail->isBusy(); }));
    tap(detail, "payButton");
    ASSERT_TRUE(waitUntil([&] { return detail->passView()->isShowing(); }));
    // The second attempt reuses the sheet the detail kept rather than building another. No payment
    // was sent in either attempt.
    EXPECT_EQ(detail->passView(), sheet);
    EXPECT_EQ(requestsTo("/payment/arrearpayment"), 2);
}

// With each answer delayed by 400 ms, repeated taps while a payment is pending send nothing more.
// The third tap comes once the payment is out. The counts are cumulative: by the end there is one
// lookup for the detail plus one for the renewal, and one request each to pay and to renew.
TEST_F(OrderScreensTest, ASecondTapPaysNothingMore)
{
    server.setAnswer(appPath("/payment/arrearpayment"), success(QJsonObject{}).late(400));
    openDetail(order({{QStringLiteral("orderstatus"), 4}}));
    tap(detail, "payButton");
    tap(detail, "payButton");
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/payment/arrearpayment") == 1; }));
    tap(detail, "payButton");
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 1);
    EXPECT_EQ(requestsTo("/payment/arrearpayment"), 1);

    server.setAnswer(appPath("/prepay/renew"), success(QJsonObject{}).late(400));
    openRenewal();
    tap(renewal, "confirmButton");
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/renew") == 1; }));
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    // Two lookups here: one from the arrears part above and one from this renewal.
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 2);
    EXPECT_EQ(requestsTo("/prepay/renew"), 1);
}

// After a payment the screen closes as it slides out: a tap on its button while it still slides pays
// nothing more, for the arrears of a detail as for a renewal.
TEST_F(OrderScreensTest, ATapWhileThePaidScreenSlidesOutPaysNothingMore)
{
    // Animations are on so the pop takes time and the button is still alive, on a sliding screen,
    // when the second click comes.
    platform::Animation::setEnabled(true);
    struct Case
    {
        const char* name;
        const char* button;
        const char* path;
    };
    for (const Case& c :
         {Case{"arrears", "payButton", "/payment/arrearpayment"}, Case{"renewal", "confirmButton", "/prepay/renew"}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        platform::ViewController* screen = nullptr;
        if (std::string_view(c.name) == "arrears") {
            openDetail(order({{QStringLiteral("orderstatus"), 4}}));
            screen = detail;
        } else {
            openRenewal();
            screen = renewal;
        }
        // The first click must land on a screen that has fully appeared, as a user's would.
        ASSERT_TRUE(waitUntil([&] { return screen->appearance() == platform::ViewController::Appearance::Appeared; }));
        // A QPointer, because the screen and its button may already be destroyed once the pop
        // ends.
        QPointer<QPushButton> button = find(screen, c.button);
        ASSERT_TRUE(button);
        testsupport::clickAtRest(button);
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
        // The click happens only if the button still exists. Either way exactly one request may
        // have gone out by the time the root has appeared.
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return root->appearance() == platform::ViewController::Appearance::Appeared; }));
        EXPECT_EQ(requestsTo(c.path), 1);
    }
}

// The payment answer is held for 300 ms; closing the detail while it is pending must take the
// indicator down. The late success must then neither show its toast nor tell the delegate.
TEST_F(OrderScreensTest, ClosedDuringThePaymentOnlyTakesTheIndicatorDown)
{
    server.setAnswer(appPath("/payment/arrearpayment"), success(QJsonObject{}).late(300));
    openDetail(order({{QStringLiteral("orderstatus"), 4}}), true);
    tap(detail, "payButton");
    ASSERT_TRUE(
        waitUntil([&] { return requestsTo("/payment/arrearpayment") == 1 && platform::ProgressHUD::isVisible(); }));
    detail->returnBtnAction();
    // requestsTo is used as a truth value here: true once any payment has been sent.
    ASSERT_TRUE(waitUntil([&] { return !platform::ProgressHUD::isVisible() && requestsTo("/payment/arrearpayment"); }));
    testsupport::turnEventLoop();
    // 400 ms outlasts the 300 ms delay, so the held answer has arrived by the checks below.
    QTest::qWait(400);
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
    EXPECT_FALSE(platform::Toast::recentTexts().contains(QStringLiteral("补交成功")));
    EXPECT_EQ(delegate.calls, 0);
}

// With the server hung, the request each tap of the detail and the renewal starts shows the progress indicator
// while it waits: 续费's price, and the password-free lookup of 去支付 and of the renewal's 确定.
TEST_F(OrderScreensTest, EveryRequestATapStartsShowsTheIndicatorWhileItWaits)
{
    // Each case hangs one path for good. The tap's request must raise the progress indicator, and
    // popping the screen must take it down again. Requests are not cleared between cases, so each
    // case compares against the count taken before its tap.
    struct Case
    {
        const char* name;
        const char* button;
        const char* hung;
    };
    const Case cases[] = {
        {"running", "stateButton", "/charge_rules/berth_price"},
        {"arrears", "payButton", "/overage/get_no_pay_money"},
        {"renewal", "confirmButton", "/overage/get_no_pay_money"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(appPath(c.hung), ScriptedAnswer::never());
        platform::ViewController* screen = nullptr;
        if (std::string_view(c.name) == "renewal") {
            screen = openRenewal();
        } else {
            // Status 0 gives the running row with 续费; status 4 gives the arrears row with 去支付.
            screen =
                openDetail(order({{QStringLiteral("orderstatus"), std::string_view(c.name) == "running" ? 0 : 4}}));
        }
        ASSERT_TRUE(waitUntil([&] { return screen->appearance() == platform::ViewController::Appearance::Appeared; }));
        const int before = requestsTo(c.hung);
        tap(screen, c.button);
        ASSERT_TRUE(waitUntil([&] { return requestsTo(c.hung) > before; }));
        EXPECT_TRUE(platform::ProgressHUD::isVisible());
        navigation->popViewController(false);
        EXPECT_TRUE(waitUntil([] { return !platform::ProgressHUD::isVisible(); }));
    }
}

// A code of five characters, a missing code and a null code are all refused on the device, before
// any price request is sent. Later in the test, a berth with an empty paid-until time keeps the
// detail on top, and a server failure shows its message. Only a good answer opens the renewal,
// carrying the berth's paid-until time and the order's code.
TEST_F(OrderScreensTest, RenewTapChecksTheBerthBeforeOpeningTheRenewal)
{
    // Five characters, none, null: refused on the device.
    for (const QJsonValue& code : {QJsonValue(QStringLiteral("10010")), kLeftOut, QJsonValue(QJsonValue::Null)}) {
        platform::Toast::clearRecentTexts();
        openDetail(order({{QStringLiteral("berthcode"), code}}));
        tap(detail, "stateButton");
        ASSERT_TRUE(waitForToast(QStringLiteral("泊位号异常")));
        navigation->popViewController(false);
    }
    EXPECT_EQ(requestsTo("/charge_rules/berth_price"), 0);

    // A berth without a paid-until time opens nothing.
    server.setAnswer(appPath("/charge_rules/berth_price"), success(paidBerth(QString())));
    openDetail(order());
    tap(detail, "stateButton");
    ASSERT_TRUE(waitForToast(QStringLiteral("预计离开时间异常")));
    EXPECT_EQ(navigation->topViewController(), detail);

    server.setAnswer(appPath("/charge_rules/berth_price"), failure(QStringLiteral("泊位号不存在")));
    tap(detail, "stateButton");
    ASSERT_TRUE(waitForToast(QStringLiteral("泊位号不存在")));

    server.setAnswer(appPath("/charge_rules/berth_price"), success(paidBerth()));
    tap(detail, "stateButton");
    // The first cast may still be null; the wait below assigns it once the renewal is on top.
    auto* opened = qobject_cast<LMParkingPayViewController*>(navigation->topViewController());
    ASSERT_TRUE(waitUntil(
        [&] { return (opened = qobject_cast<LMParkingPayViewController*>(navigation->topViewController())); }));
    EXPECT_EQ(opened->berth()->preEndTime.toString(), QStringLiteral("2026-12-12 11:00:00"));
    EXPECT_EQ(opened->data()->ocode, QJsonValue(QStringLiteral("CL2026121212")));
    // The price request carries the order's berth code and buyStatus "1" in its query string.
    const auto query = QUrlQuery(QString::fromUtf8(server.lastRequest().query));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("berthCode")), QStringLiteral("100101"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("buyStatus")), QStringLiteral("1"));
}

// Starting from the default order (two hours paid, 4.00) and a berth paid until 11:00 at 2 an
// hour, one more hour runs the stay 09:00 to 12:00: 6.00 less 4.00 gives 2.00. Two hours run it to
// 13:00: 8.00 less 4.00 gives 4.00.
TEST_F(OrderScreensTest, RenewalPricesTheWholeStayLessWhatWasPaid)
{
    openRenewal();
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(renewal, "label_price") != nullptr; }));
    EXPECT_EQ(renewal->title(), QStringLiteral("详情"));
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额: 2.00元"));
    EXPECT_EQ(hoursShown(), QStringLiteral("1 小时"));
    EXPECT_EQ(find<QLabel>(renewal, "plateLabel")->text(), QStringLiteral("澜A12345"));
    EXPECT_EQ(find<QLabel>(renewal, "berthcodeLabel")->text(), QStringLiteral("泊位号:100101"));
    tap(renewal, "addNumBtn");
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额: 4.00元"));
    EXPECT_EQ(hoursShown(), QStringLiteral("2 小时"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("order_renewal"));

    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitForToast(QStringLiteral("续费成功")));
    // applyactualduration is the added hours in minutes, as text; 2 hours give "120". isFreePsw is
    // "1" because 4.00 is within the limit of 20, so payPsw goes out empty.
    EXPECT_EQ(lastBody("/prepay/renew"),
              (QJsonObject{{QStringLiteral("tradeOrderCode"), QStringLiteral("CL2026121212")},
                           {QStringLiteral("recordId"), 12},
                           {QStringLiteral("phonenumber"), kPhone},
                           {QStringLiteral("actualprice"), QStringLiteral("4.00")},
                           {QStringLiteral("applyactualduration"), QStringLiteral("120")},
                           {QStringLiteral("applyprice"), QStringLiteral("4.00")},
                           {QStringLiteral("renewLeaveTime"), QStringLiteral("2026-12-12 13:00:00")},
                           {QStringLiteral("payPsw"), QStringLiteral("")},
                           {QStringLiteral("paysource"), QStringLiteral("0")},
                           {QStringLiteral("isFreePsw"), QStringLiteral("1")}}));
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
}

// For each case: the amount at load, after twelve "+" taps and after twelve "-" taps. The count
// never goes above the larger of 1 and maxHour, nor below 1, and no tap raises a toast.
TEST_F(OrderScreensTest, RenewalAmountsAndHourLimits)
{
    struct Case
    {
        const char* name;
        QJsonObject berth;
        QJsonObject order;
        int maxHour;
        QStringList amounts; // at load, after "+" up to the limit, after "-" back to one
    };
    // With a cap of 4 the whole stay never costs more than the 4.00 already paid, so every count
    // is free.
    const Case cases[] = {
        {"cap reached by the hours paid",
         paidBerth(QStringLiteral("2026-12-12 11:00:00"), QStringLiteral("4")),
         order(),
         12,
         {"0.00", "0.00", "0.00"}},
        {"paid more than the stay costs: never below zero",
         paidBerth(),
         order({{"payableprice", "10.00"}}),
         12,
         {"0.00", "0.00", "0.00"}},
        // Charged all day, so that each hour moves the paid-until time on.
        {"paid until 21:00",
         paidBerth(QStringLiteral("2026-12-12 21:00:00"), QStringLiteral("100"), true),
         order({{"applyactualduration", 720}, {"payableprice", "24.00"}}),
         2,
         {"2.00", "4.00", "2.00"}},
        {"paid until 23:00: the count stays 1",
         paidBerth(QStringLiteral("2026-12-12 23:00:00"), QStringLiteral("100"), true),
         order({{"applyactualduration", 840}, {"payableprice", "28.00"}}),
         0,
         {"2.00", "2.00", "2.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openRenewal(c.order, c.berth);
        ASSERT_TRUE(waitUntil([&] { return find<QLabel>(renewal, "label_price") != nullptr; }));
        EXPECT_EQ(renewal->maxHour(), c.maxHour);
        EXPECT_EQ(amountShown(), QStringLiteral("应付金额: %1元").arg(c.amounts.at(0)));
        // Twelve taps are more than any case's limit, so the count ends at its ceiling.
        for (int k = 0; k < 12; ++k)
            tap(renewal, "addNumBtn");
        EXPECT_EQ(renewal->hourCount(), qMax(1, c.maxHour));
        EXPECT_EQ(amountShown(), QStringLiteral("应付金额: %1元").arg(c.amounts.at(1)));
        for (int k = 0; k < 12; ++k)
            tap(renewal, "cutNumBtn");
        EXPECT_EQ(renewal->hourCount(), 1);
        EXPECT_EQ(amountShown(), QStringLiteral("应付金额: %1元").arg(c.amounts.at(2)));
        EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
        navigation->popViewController(false);
    }
    // With the count at 1 and nothing to pay, "0.00" is what goes out.
    openRenewal(order({{QStringLiteral("payableprice"), QStringLiteral("10.00")}}));
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitForToast(QStringLiteral("续费成功")));
    EXPECT_EQ(lastBody("/prepay/renew").value(QStringLiteral("actualprice")), QStringLiteral("0.00"));
    EXPECT_EQ(lastBody("/prepay/renew").value(QStringLiteral("applyactualduration")), QStringLiteral("60"));
}

// The renewal's choices start at the first hour that moves the paid-until time later, as the operator takes
// them (the cases the operator's tests read as well); with none today nothing is offered or sent.
TEST_F(OrderScreensTest, RenewalOffersOnlyHoursThatBuyTime)
{
    // Each case sets its own clock and berth. The paid amount is priced by the same
    // BerthRulePricing the renewal uses, so the payable price in the order matches what the berth
    // would charge for the hours paid.
    for (const testsupport::RenewalCase& c : testsupport::renewalTable()) {
        SCOPED_TRACE(c.name.toStdString());
        platform::Toast::clearRecentTexts();
        const QDateTime now = BerthRulePricing::dateWithText(c.now, platform::Clock::timeZone());
        platform::Clock::setNow(now);
        QJsonObject berth = berthData(QStringLiteral("100101"), c.entry, c.rules);
        berth.insert(QStringLiteral("buyStatus"), QStringLiteral("1"));
        berth.insert(QStringLiteral("preEndTime"), c.paidUntil);
        // Priced at the case's now, as a prebuy made at that moment would have been.
        const qint64 paidFen = BerthRulePricing::price(Berth::initWithData(berth), c.paidHours, now).amountFen;
        openRenewal(order({{QStringLiteral("applyactualduration"), c.paidHours * 60},
                           {QStringLiteral("payableprice"), Money::text(paidFen)},
                           {QStringLiteral("berthstarttime"), c.entry}}),
                    berth);
        ASSERT_TRUE(waitUntil([&] { return find<QLabel>(renewal, "label_price") != nullptr; }));
        const int requests = requestsTo("/prepay/renew");
        // Taken before the tap, so the check below proves neither the lookup nor the renewal was
        // sent.
        const int sent = requests + requestsTo("/overage/get_no_pay_money");
        // With no first hour, 确定 only shows the "nothing left today" toast, and the amount stays
        // at 0.00.
        if (!c.first) {
            tap(renewal, "confirmButton");
            EXPECT_TRUE(waitForToast(QStringLiteral("今日已无可续费的时长")));
            EXPECT_EQ(amountShown(), QStringLiteral("应付金额: 0.00元"));
            EXPECT_EQ(requestsTo("/overage/get_no_pay_money") + requestsTo("/prepay/renew"), sent);
            navigation->popViewController(false);
            continue;
        }
        EXPECT_EQ(renewal->hourCount(), *c.first);
        EXPECT_EQ(hoursShown(), QStringLiteral("%1 小时").arg(*c.first));
        EXPECT_EQ(amountShown(), QStringLiteral("应付金额: %1元").arg(Money::text(c.fen)));
        // One "-" from the first offered hour must leave the count unchanged, because no smaller
        // count buys time.
        tap(renewal, "cutNumBtn");
        EXPECT_EQ(renewal->hourCount(), *c.first) << "an hour that buys nothing was offered";
        tap(renewal, "confirmButton");
        ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/renew") == requests + 1; }));
        const QJsonObject body = lastBody("/prepay/renew");
        // The body carries the first hour in minutes, the case's leave time and its price.
        EXPECT_EQ(body.value(QStringLiteral("applyactualduration")), QString::number(*c.first * 60));
        EXPECT_EQ(body.value(QStringLiteral("renewLeaveTime")), c.leave);
        EXPECT_EQ(body.value(QStringLiteral("actualprice")), Money::text(c.fen));
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    }
}

// A renewal's hours end after now as well: an overdue stay's choices start at the first hour that reaches
// past now (one that ends exactly now is past), and with none of today's nothing is offered or sent.
TEST_F(OrderScreensTest, RenewalOffersOnlyHoursThatEndAfterNow)
{
    // All cases use berth 100306 with a day rule at 2 an hour. For example, paid until 08:48 and
    // seen at 10:13: one hour would end at 09:48, already past, so two hours (to 10:48) are first.
    // Five hours at 2.00 (10.00) less the 6.00 paid gives 4.00.
    const struct
    {
        const char* name;
        QTime now;
        const char* entry;
        int paidHours;
        const char* paidUntil;
        int first; // 0: none of today's
        const char* leave;
        const char* amount; // the whole stay at 2.00 an hour less what was paid
    } cases[] = {
        {"paid until 08:48, at 10:13: two hours, to 10:48", QTime(10, 13), "2026-12-12 05:48:00", 3,
         "2026-12-12 08:48:00", 2, "2026-12-12 10:48:00", "4.00"},
        {"the hour that ends exactly now is past", QTime(9, 48), "2026-12-12 05:48:00", 3, "2026-12-12 08:48:00", 2,
         "2026-12-12 10:48:00", "4.00"},
        {"the first hour still ends ahead", QTime(9, 47, 59), "2026-12-12 05:48:00", 3, "2026-12-12 08:48:00", 1,
         "2026-12-12 09:48:00", "2.00"},
        {"paid until 22:10, at 23:30: no hour of today reaches past now", QTime(23, 30), "2026-12-12 05:10:00", 17,
         "2026-12-12 22:10:00", 0, "", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Toast::clearRecentTexts();
        // Only the time of day varies; the date stays 12 December so every case is priced within
        // that one day.
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), c.now, platform::Clock::timeZone()));
        QJsonObject berth =
            berthData(QStringLiteral("100306"), QString::fromLatin1(c.entry), QJsonArray{dayRule(QStringLiteral("2"))});
        berth.insert(QStringLiteral("buyStatus"), QStringLiteral("1"));
        berth.insert(QStringLiteral("preEndTime"), QString::fromLatin1(c.paidUntil));
        // paidHours * 200 fen is the paid amount at 2.00 an hour; 3 hours give 6.00.
        openRenewal(order({{QStringLiteral("applyactualduration"), c.paidHours * 60},
                           {QStringLiteral("payableprice"), Money::text(c.paidHours * 200)},
                           {QStringLiteral("berthstarttime"), QString::fromLatin1(c.entry)}}),
                    berth);
        ASSERT_TRUE(waitUntil([&] { return find<QLabel>(renewal, "label_price") != nullptr; }));
        EXPECT_EQ(amountShown().toStdString(), "应付金额: " + std::string(c.amount) + "元");
        const int renewals = requestsTo("/prepay/renew");
        const int sent = requestsTo("/overage/get_no_pay_money") + renewals;
        // At 23:30 with the paid time ending at 22:10, one hour ends at 23:10, which is past, and
        // two would run into the next day. So firstHour is empty and nothing is sent.
        if (!c.first) {
            EXPECT_EQ(renewal->firstHour(), std::nullopt);
            tap(renewal, "confirmButton");
            EXPECT_TRUE(waitForToast(QStringLiteral("今日已无可续费的时长")));
            EXPECT_EQ(requestsTo("/overage/get_no_pay_money") + requestsTo("/prepay/renew"), sent);
            navigation->popViewController(false);
            continue;
        }
        EXPECT_EQ(renewal->hourCount(), c.first);
        EXPECT_EQ(hoursShown(), QStringLiteral("%1 小时").arg(c.first));
        // endBillingTime is the leave time for the hours offered, and the body must carry the same
        // value.
        EXPECT_EQ(renewal->endBillingTime().toStdString(), c.leave);
        tap(renewal, "cutNumBtn");
        EXPECT_EQ(renewal->hourCount(), c.first) << "an hour that ends in the past was offered";
        tap(renewal, "confirmButton");
        ASSERT_TRUE(waitUntil([&] { return requestsTo("/prepay/renew") == renewals + 1; }));
        EXPECT_EQ(lastBody("/prepay/renew").value(QStringLiteral("renewLeaveTime")).toString().toStdString(), c.leave);
        EXPECT_EQ(lastBody("/prepay/renew").value(QStringLiteral("actualprice")).toString().toStdString(), c.amount);
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    }
}

// Three parts: a limit just under the amount due asks for the password and sends it, a limit equal
// to it sends an empty payPsw, and a renewal failure keeps the screen as it was.
TEST_F(OrderScreensTest, RenewalPasswordLimitsAndFailures)
{
    // 2.00 due: a limit of 2 lets it pass, 1.99 asks for the password.
    server.setAnswer(appPath("/overage/get_no_pay_money"),
                     success(freePass(QStringLiteral("1"), QStringLiteral("1.99"))));
    openRenewal();
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitUntil([&] { return renewal->passView() && renewal->passView()->isShowing(); }));
    // No renewal is sent until the password is typed.
    EXPECT_EQ(requestsTo("/prepay/renew"), 0);
    typePassword(renewal->passView(), QStringLiteral("135790"));
    ASSERT_TRUE(waitForToast(QStringLiteral("续费成功")));
    EXPECT_EQ(lastBody("/prepay/renew").value(QStringLiteral("payPsw")), QStringLiteral("135790"));

    server.setAnswer(appPath("/overage/get_no_pay_money"), success(freePass(QStringLiteral("1"), QStringLiteral("2"))));
    // A success without data closes all the same.
    server.setAnswer(appPath("/prepay/renew"),
                     ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("000000")}}));
    openRenewal();
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(lastBody("/prepay/renew").value(QStringLiteral("payPsw")), QStringLiteral(""));
    EXPECT_EQ(requestsTo("/prepay/renew"), 2);

    // A failure keeps the screen, its count and amount.
    server.setAnswer(appPath("/prepay/renew"), failure(QStringLiteral("余额不足")));
    // Two hours (4.00) exceed the limit of 2, so this attempt asks for the password before the
    // failure comes back.
    openRenewal();
    tap(renewal, "addNumBtn");
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitUntil([&] { return renewal->passView() != nullptr; }));
    typePassword(renewal->passView(), QStringLiteral("135790"));
    ASSERT_TRUE(waitForToast(QStringLiteral("余额不足")));
    EXPECT_EQ(navigation->topViewController(), renewal);
    // The count and amount chosen before the failure are kept, so the user can try again without
    // choosing again.
    EXPECT_EQ(renewal->hourCount(), 2);
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额: 4.00元"));
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
}

// Four setups leave the renewal nothing it can send: a berth without its code, an entry time that
// cannot be parsed, no order and no berth, and an order without a berth. Each still builds the
// price label, answers 确定 with "数据异常", and sends neither the lookup nor the renewal.
TEST_F(OrderScreensTest, RenewalWithoutUsableDataSendsNothing)
{
    QJsonObject noCode = paidBerth();
    noCode.remove(QStringLiteral("berthcode"));
    QJsonObject badEntry = paidBerth();
    badEntry.insert(QStringLiteral("inBerthTime"), QStringLiteral("9:00"));
    const std::pair<std::optional<QJsonObject>, std::optional<QJsonObject>> cases[] = {
        {order(), noCode},
        {order(), badEntry}, // no leave time can be priced
        {std::nullopt, std::nullopt},
        {order(), std::nullopt},
    };
    // Toasts are cleared per case so each case must raise "数据异常" itself.
    for (const auto& [data, berth] : cases) {
        platform::Toast::clearRecentTexts();
        openRenewal(data, berth);
        ASSERT_TRUE(waitUntil([&] { return find<QLabel>(renewal, "label_price") != nullptr; }));
        tap(renewal, "confirmButton");
        ASSERT_TRUE(waitForToast(QStringLiteral("数据异常")));
        navigation->popViewController(false);
    }
    EXPECT_EQ(requestsTo("/overage/get_no_pay_money"), 0);
    EXPECT_EQ(requestsTo("/prepay/renew"), 0);
}

// The renewal's answer replaces the detail's order. The detail then shows 3.00 hours and 5.00, and
// the next renewal prices from those numbers. An empty answer leaves the detail with no order and
// it closes to the root.
TEST_F(OrderScreensTest, AfterARenewalTheDetailShowsTheOrderAsTheServerHoldsIt)
{
    // Two hours paid (4.00); the renewal's answer is the order as it now stands.
    server.setAnswer(appPath("/prepay/renew"),
                     success(order({{QStringLiteral("applyactualduration"), 180},
                                    {QStringLiteral("payableprice"), QStringLiteral("5.00")}})));
    openDetail(order());
    ASSERT_TRUE(waitUntil([&] { return find(detail, "stateButton") != nullptr; }));
    tap(detail, "stateButton");
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LMParkingPayViewController*>(navigation->topViewController()); }));
    renewal = qobject_cast<LMParkingPayViewController*>(navigation->topViewController());
    // The first renewal prices from the order the detail opened with: two hours paid, 4.00.
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额: 2.00元")); // three hours, 6.00, less 4.00
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitForToast(QStringLiteral("续费成功")));
    // After a renewal started from the detail, the detail, not the root, comes back to the top.
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == detail; }));
    EXPECT_TRUE(lines().contains(QStringLiteral("预付时长: 3.00小时")));
    EXPECT_TRUE(lines().contains(QStringLiteral("预付金额: 5.00元")));

    // The next renewal prices from those figures: four hours, 8.00, less 5.00.
    tap(detail, "stateButton");
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LMParkingPayViewController*>(navigation->topViewController()); }));
    renewal = qobject_cast<LMParkingPayViewController*>(navigation->topViewController());
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额: 3.00元"));
    // The second renewal receives the order as updated by the server, not the one the detail first
    // opened with.
    EXPECT_EQ(renewal->data()->applyactualduration.toInt(), 180);

    // An answer without the order leaves nothing to price from: the detail closes back to its list.
    server.setAnswer(appPath("/prepay/renew"), success(QJsonObject{}));
    platform::Toast::clearRecentTexts();
    tap(renewal, "confirmButton");
    ASSERT_TRUE(waitForToast(QStringLiteral("续费成功")));
    // With no order in the answer, the detail does not stay open; the stack returns to the root.
    EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
}
