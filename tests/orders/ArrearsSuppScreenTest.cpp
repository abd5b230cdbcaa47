// The arrears container against a scripted server: the own page's list, ticks and payment, the proxy page's
// phone and plate searches and its payment bodies, the reload notifications between the two, one payment
// per tap, and the drop-down menu.
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QTextDocument>

#include "account/AccountScreenTest.h"
#include "orders/LMArrearsSuppViewController.h"
#include "platform/Animation.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "services/LMLocalDataSet.h"
#include "services/LMUserInfo.h"
#include "services/ValueText.h"
#include "support/Screenshots.h"
#include "ui/LMInputPass.h"
#include "ui/WXInputView.h"

namespace {

using namespace accounttest;
using testsupport::waitUntil;

const QString kPhone = QStringLiteral("13800138000");
const QString kOther = QStringLiteral("13900139000");

// Defaults make the row the signed-in user's (userid 10001 as set in SetUp); the berth is 1001
// plus the two-digit id, so id 1 gives 100101, and each id is one minute later.
QJsonObject arrears(int id, const QJsonValue& price, const QJsonValue& userid = 10001,
                    const QString& usercode = QStringLiteral("13800138000"))
{
    return QJsonObject{{QStringLiteral("arrearsorderid"), id},
                       {QStringLiteral("arrearprice"), price},
                       {QStringLiteral("userid"), userid},
                       {QStringLiteral("usercode"), usercode},
                       {QStringLiteral("plate"), QStringLiteral("澜A12345")},
                       {QStringLiteral("berthcode"), QStringLiteral("1001%1").arg(id, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("createtime"), 1765500000000LL + id * 60000LL},
                       {QStringLiteral("payableprice"), QStringLiteral("")},
                       {QStringLiteral("chargetimelength"), QStringLiteral("90")}};
}

// The list answer as the server shapes it: rows in aaData and their count as iTotalRecords.
ScriptedAnswer list(const QJsonArray& rows)
{
    return success(QJsonObject{{QStringLiteral("aaData"), rows}, {QStringLiteral("iTotalRecords"), rows.size()}});
}

// The lookup answer: on sets the password-free flag and limit its amount in yuan; isAuto is always
// "0" here.
ScriptedAnswer freePass(const char* on, const char* limit)
{
    return success(QJsonObject{{QStringLiteral("userCode"), kPhone},
                               {QStringLiteral("isFreePassword"), QString::fromLatin1(on)},
                               {QStringLiteral("freeMoney"), QString::fromLatin1(limit)},
                               {QStringLiteral("isAuto"), QStringLiteral("0")}});
}

// The total label holds rich text; this compares only what the user reads.
QString plain(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

class ArrearsSuppTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        // userid 10001 here is what a row's userid is compared with when the proxy list is
        // reloaded.
        LMLocalDataSet::shared().account(kPhone);
        LMUserInfo user = LMUserInfo::initWithData(
            QJsonObject{{QStringLiteral("userid"), 10001}, {QStringLiteral("usercode"), kPhone}});
        LMLocalDataSet::shared().userInfo(&user);
        // Default list of three rows: 12.5 as a string, 3 and 1000 as numbers.
        server.setAnswer(appPath("/traarrears/recordlist"),
                         list({arrears(1, QStringLiteral("12.5")), arrears(2, 3), arrears(3, 1000)}));
        // Password-free is off by default, so every payment asks for the password unless a test
        // changes this answer.
        server.setAnswer(appPath("/overage/get_no_pay_money"), freePass("0", "0"));
        server.setAnswer(appPath("/payment/arrearpayment"), success(QJsonObject{}));
        root = new platform::ViewController;
        navigation = show(root);
    }
    void TearDown() override
    {
        // Dismissed so an indicator left by one test does not carry into the next.
        platform::ProgressHUD::dismiss();
        AccountScreenTest::TearDown();
    }

    LMArrearsSuppViewController* open()
    {
        container = new LMArrearsSuppViewController;
        navigation->pushViewController(container, false);
        // Both pages exist only once the container has set them up.
        EXPECT_TRUE(waitUntil([&] { return container->personalSupp() && container->proxySupp(); }));
        own = container->personalSupp();
        proxy = container->proxySupp();
        // The own list is in before a test counts requests.
        EXPECT_TRUE(waitUntil([&] { return own->selection().count() == 3; }));
        return container;
    }
    QList<testsupport::RecordedRequest> requests(const char* method) const
    {
        QList<testsupport::RecordedRequest> found;
        for (const auto& request : server.requests()) {
            // Matched by exact path, so counts include every request to that method since the last
            // clearRequests.
            if (request.path == appPath(method))
                found.append(request);
        }
        return found;
    }
    int count(const char* method) const { return int(requests(method).size()); }
    QJsonObject lastBody() const { return jsonBody(requests("/payment/arrearpayment").constLast()); }
    static void tick(LMArrearsSuppPage* page, int row)
    {
        // cellForRow can return null for a row not laid out; the ASSERT then ends only this
        // helper.
        QWidget* cell = page->tableView()->cellForRow(row);
        ASSERT_NE(cell, nullptr) << row;
        tap(cell->findChild<QPushButton*>(QStringLiteral("checkBtn")));
    }
    static QString total(LMArrearsSuppPage* page) { return plain(page->totalLabel()); }
    static void typePassword(LMArrearsSuppPage* page, const QString& digits)
    {
        // Keys typed before the sheet has slid up would be lost, so both its showing and a settled
        // screen are awaited.
        ASSERT_TRUE(waitUntil([&] { return page->passView() && page->passView()->isShowing(); }));
        EXPECT_TRUE(testsupport::screensSettled()); // the sheet has slid up
        QTest::keyClicks(page->passView()->paymentPasswordView()->inputView()->textField(), digits);
    }
    // The plate kind, chosen in the drop-down as the user does.
    void choosePlate()
    {
        tap(proxy->menu()->menuBtn());
        // MenuCell1 is the plate kind and MenuCell0 the phone kind in these menus.
        tap(proxy->menu()->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell1")));
    }
    // 代理补交 by plate, its plate keys up at the slot of that tag.
    void openProxyPlateKeys(int tag)
    {
        open();
        container->segmentSelect(1);
        ASSERT_TRUE(waitUntil([&] { return container->headerSegment()->selectedSegmentIndex() == 1; }));
        choosePlate();
        // Cleared after switching kinds, so counts start at zero when the keys open.
        server.clearRequests();
        tap(proxy->plateButton(tag));
        ASSERT_TRUE(waitUntil([&] { return proxy->paymentView() && proxy->paymentView()->isShowing(); }));
    }
    // Keys of the plate keyboards, as the sheet reports them.
    void plateKeys(const QStringList& keys)
    {
        for (const QString& key : keys) {
            ASSERT_TRUE(proxy->paymentView());
            // Drives the sheet as a key tap does, at the slot it is currently on; buttonTag moves
            // on by one per key.
            proxy->paymentView()->didTapButton(key, proxy->paymentView()->buttonTag());
        }
    }
    // The field is focused before pasting, so the paste lands there and runs through the same
    // input checks as typing.
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        proxy->textFiled()->setFocus();
        proxy->textFiled()->paste();
    }

    platform::ViewController* root = nullptr;
    platform::NavigationController* navigation = nullptr;
    LMArrearsSuppViewController* container = nullptr;
    LMPersonalSuppViewController* own = nullptr;
    LMProxySuppViewController* proxy = nullptr;
};

// Counts a notification while the test lives.
struct Observed : QObject
{
    explicit Observed(const QString& name)
    {
        // The observer is this object, so the count lasts only as long as the Observed lives.
        platform::NotificationCenter::defaultCenter().addObserver(this, name,
                                                                  [this](const platform::Notification&) { ++posts; });
    }
    int posts = 0;
};

} // namespace

TEST_F(ArrearsSuppTest, OwnPagePaysTheTickedRowsWithThePassword)
{
    // Registered before the page opens, so the count includes any post from loading.
    Observed reloadProxy(QStringLiteral("reloadProxy"));
    open();
    ASSERT_TRUE(waitUntil([&] { return own->selection().count() == 3; }));
    // The first list loads the own orders by the signed-in phone, from start 0 with length 1000.
    const auto first = requests("/traarrears/recordlist").constFirst();
    EXPECT_EQ(queryValue(first, QStringLiteral("usercode")), kPhone);
    EXPECT_EQ(queryValue(first, QStringLiteral("start")), QStringLiteral("0"));
    EXPECT_EQ(queryValue(first, QStringLiteral("length")), QStringLiteral("1000"));
    EXPECT_EQ(count("/traarrears/recordlist"), 1); // the proxy page searches nothing at load
    EXPECT_EQ(total(own), QStringLiteral("合计: ￥0.00元"));

    // Rows 2 and 0: 1000 + 12.50 shows as 1,012.50.
    tick(own, 2);
    tick(own, 0);
    EXPECT_EQ(total(own), QStringLiteral("合计: ￥1,012.50元"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("arrears_own_page"));
    tap(own->payBtn());
    typePassword(own, QStringLiteral("135790"));
    ASSERT_TRUE(waitForToast(QStringLiteral("补交成功")));
    // The body is sent as shown on screen: ids in list order (1,3), not ticking order, and the
    // price with its grouping comma.
    EXPECT_EQ(lastBody(), (QJsonObject{{QStringLiteral("userphone"), kPhone},
                                       {QStringLiteral("usercode"), kPhone},
                                       {QStringLiteral("arresrstype"), QStringLiteral("1")},
                                       {QStringLiteral("type"), QStringLiteral("1")},
                                       {QStringLiteral("arrearsorderids"), QStringLiteral("1,3")},
                                       {QStringLiteral("price"), QStringLiteral("1,012.50")},
                                       {QStringLiteral("paypassword"), QStringLiteral("135790")}}));
    // A successful own payment asks the proxy page to reload once.
    EXPECT_EQ(reloadProxy.posts, 1);
    ASSERT_TRUE(waitUntil([&] { return count("/traarrears/recordlist") == 2 && !own->selection().hasSelection(); }));
    // The reload after paying asks for 100 rows, not the 1000 of the first load.
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("length")),
              QStringLiteral("100"));
    EXPECT_EQ(total(own), QStringLiteral("合计: ￥0.00元"));
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
}

// The paid rows leave the list as soon as the payment succeeded, before the reloaded list arrives: a tap
// in between pays nothing twice, and select-all then takes only the rows still owed.
TEST_F(ArrearsSuppTest, PaidRowsLeaveTheSelectionAtOnce)
{
    open();
    // A limit of 10000 yuan lets 1,012.50 through without the password sheet.
    server.setAnswer(appPath("/overage/get_no_pay_money"), freePass("1", "10000"));
    // The reload never answers, so whatever the list then holds comes from the page dropping the
    // paid rows itself.
    server.setAnswer(appPath("/traarrears/recordlist"), ScriptedAnswer::never());
    tick(own, 0);
    tick(own, 2);
    tap(own->payBtn());
    ASSERT_TRUE(waitForToast(QStringLiteral("补交成功")));
    EXPECT_EQ(count("/payment/arrearpayment"), 1);
    EXPECT_FALSE(own->selection().hasSelection());
    ASSERT_EQ(own->selection().count(), 1);
    // Row 2, the one left unticked, is all that remains.
    EXPECT_EQ(ValueText::text(own->selection().row(0).arrearsorderid), QStringLiteral("2"));
    EXPECT_EQ(total(own), QStringLiteral("合计: ￥0.00元"));

    tap(own->payBtn());
    EXPECT_EQ(lastToast(), QStringLiteral("请先选择补交记录"));
    // Select-all over what remains ticks only order 2, so the second payment carries just that id.
    own->selectAllButton();
    tap(own->payBtn());
    ASSERT_TRUE(waitUntil([&] { return count("/payment/arrearpayment") == 2; }));
    EXPECT_EQ(lastBody().value(QStringLiteral("arrearsorderids")), QStringLiteral("2"));
}

TEST_F(ArrearsSuppTest, OwnPageFailuresAndTheRulesOfATap)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return own->selection().count() == 3; }));
    // Nothing ticked: no lookup.
    tap(own->payBtn());
    EXPECT_EQ(lastToast(), QStringLiteral("请先选择补交记录"));
    EXPECT_EQ(count("/overage/get_no_pay_money"), 0);

    // A failed lookup ends the attempt: the next tap asks again.
    tick(own, 0);
    // The lookup failure shows the server's message; the page must not stay stuck in an attempt.
    server.setAnswer(appPath("/overage/get_no_pay_money"), failure(QStringLiteral("查询失败")));
    tap(own->payBtn());
    ASSERT_TRUE(waitForToast(QStringLiteral("查询失败")));
    server.setAnswer(appPath("/overage/get_no_pay_money"), freePass("0", "0"));
    tap(own->payBtn());
    ASSERT_TRUE(waitUntil([&] { return own->passView() && own->passView()->isShowing(); }));
    // Two lookups: the failed one and this one.
    EXPECT_EQ(count("/overage/get_no_pay_money"), 2);

    // The sheet's close sends nothing and ends the attempt.
    tap(own->passView()->paymentPasswordView()->findChild<QPushButton*>(QStringLiteral("closeButton")));
    // isSummit is the in-progress flag for an attempt; closing the sheet clears it.
    EXPECT_FALSE(own->isSummit());
    EXPECT_EQ(count("/payment/arrearpayment"), 0);

    // A failed payment keeps the rows and ticks and reloads nothing.
    server.setAnswer(appPath("/payment/arrearpayment"), failure(QStringLiteral("余额不足")));
    tap(own->payBtn());
    typePassword(own, QStringLiteral("135790"));
    ASSERT_TRUE(waitForToast(QStringLiteral("余额不足")));
    EXPECT_TRUE(own->selection().isSelected(0));
    // Still only the first load: a failed payment does not reload.
    EXPECT_EQ(count("/traarrears/recordlist"), 1);
    EXPECT_FALSE(platform::ProgressHUD::isVisible());

    // Taps while the lookup and the payment are under way send nothing more.
    server.setAnswer(appPath("/overage/get_no_pay_money"), freePass("1", "100").late(300));
    server.setAnswer(appPath("/payment/arrearpayment"), success(QJsonObject{}).late(300));
    // The first tap starts the lookup; the second, while it is pending, sends nothing.
    tap(own->payBtn());
    tap(own->payBtn());
    ASSERT_TRUE(waitUntil([&] { return count("/payment/arrearpayment") == 2; }));
    // This tap comes while the payment itself is pending and is ignored as well.
    tap(own->payBtn());
    ASSERT_TRUE(waitForToast(QStringLiteral("补交成功")));
    // Lookups: the refused one, the one before the sheet, the one before the failed payment and
    // this one, four in all; payments: the failed one and this one.
    EXPECT_EQ(count("/overage/get_no_pay_money"), 4);
    EXPECT_EQ(count("/payment/arrearpayment"), 2);
    // Password-free, so an empty password is sent.
    EXPECT_EQ(lastBody().value(QStringLiteral("paypassword")), QString());
}

TEST_F(ArrearsSuppTest, ReloadPersonalAndLeaving)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return own->selection().count() == 3; }));
    // All three ticked, and row 2 unfolded, before the reload replaces the list.
    own->selectAllButton();
    EXPECT_TRUE(own->selection().allSelected());
    own->openDetailsClick(2);

    // New rows 4 to 6, answered 200 late so the indicator can be seen while waiting.
    server.setAnswer(appPath("/traarrears/recordlist"), list({arrears(4, 2), arrears(5, 2), arrears(6, 2)}).late(200));
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadPersonal"));
    EXPECT_TRUE(platform::ProgressHUD::isVisible());
    ASSERT_TRUE(waitUntil([&] { return !platform::ProgressHUD::isVisible(); }));
    // An outside reloadPersonal asks for 1000 rows, like the first load.
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("length")),
              QStringLiteral("1000"));
    EXPECT_FALSE(own->selection().hasSelection());
    EXPECT_EQ(total(own), QStringLiteral("合计: ￥0.00元"));
    // Row 2 is now order 6 but stays unfolded: the fold is kept by position, not by order.
    EXPECT_TRUE(own->isCellShow(2)); // the fold belongs to the position
    EXPECT_EQ(own->tableView()->cellForRow(2)->findChild<QLabel*>(QStringLiteral("durationLabel"))->text(),
              QStringLiteral("泊车收费时长: 1.50小时"));
    EXPECT_EQ(own->tableView()->cellForRow(2)->findChild<QLabel*>(QStringLiteral("paidLabel"))->text(),
              QStringLiteral("已付金额: 0元"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("arrears_own_unfolded"));

    // Gone from the screen, both pages stop observing.
    QPointer<LMPersonalSuppViewController> page = own;
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    const int before = count("/traarrears/recordlist");
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadPersonal"));
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadProxy"));
    testsupport::spin(100);
    // No list request follows either notification once the screen is gone.
    EXPECT_EQ(count("/traarrears/recordlist"), before);
    if (page) {
        EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(page), 0);
    }
}

TEST_F(ArrearsSuppTest, AReloadUnderWayTakesItsIndicatorAlongWhenThePageGoes)
{
    open();
    // The reload never answers, so the indicator stays until the page itself goes.
    server.setAnswer(appPath("/traarrears/recordlist"), ScriptedAnswer::never());
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadPersonal"));
    EXPECT_TRUE(platform::ProgressHUD::isVisible());
    QPointer<LMPersonalSuppViewController> page = own;
    navigation->popViewController(false);
    // Waits for the page object to be deleted; its indicator has to go with it.
    ASSERT_TRUE(waitUntil([&] { return !page; }));
    EXPECT_FALSE(platform::ProgressHUD::isVisible());
}

TEST_F(ArrearsSuppTest, ACoveredPageDropsItsAttemptAndObservesNoMore)
{
    open();
    tick(own, 0);
    // The lookup answers 200 late, so the attempt is still pending when the screen is covered.
    server.setAnswer(appPath("/overage/get_no_pay_money"), freePass("0", "0").late(200));
    tap(own->payBtn());
    EXPECT_TRUE(own->isSummit());
    // Another screen over the container: the attempt ends, the late lookup answer asks for nothing.
    navigation->pushViewController(new platform::ViewController, false);
    EXPECT_FALSE(own->isSummit());
    ASSERT_TRUE(waitUntil([&] { return count("/overage/get_no_pay_money") == 1; }));
    // 400 is past the 200 delay: the late answer has arrived and shows no password sheet.
    testsupport::spin(400);
    EXPECT_FALSE(own->passView() && own->passView()->isShowing());
    // Covered pages stop observing, so reload notifications do nothing while another screen is on
    // top.
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(own), 0);
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(proxy), 0);

    // Back on screen, a tap pays again.
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == container; }));
    server.setAnswer(appPath("/overage/get_no_pay_money"), freePass("0", "0"));
    tap(own->payBtn());
    ASSERT_TRUE(waitUntil([&] { return own->passView() && own->passView()->isShowing(); }));
    // A second lookup, so the dropped attempt did not block a new one.
    EXPECT_EQ(count("/overage/get_no_pay_money"), 2);
    own->passView()->dismiss(); // the number pad lets go of the focus while the window is whole
    // Lets the focus change from the dismissal finish before teardown.
    testsupport::turnEventLoop();
}

// With the desktop keyboard (none played) no "完成" bar floats over the proxy page's list while a number is typed.
TEST_F(ArrearsSuppTest, WithoutAPlayedKeyboardNoDoneBarFloatsOverTheProxyList)
{
    // Turns off the soft keyboard that the page would otherwise show.
    platform::Config::shared().setSoftKeyboard(false);
    open();
    container->segmentSelect(1);
    ASSERT_TRUE(waitUntil([&] { return container->headerSegment()->selectedSegmentIndex() == 1; }));
    QLineEdit* field = proxy->textFiled();
    field->setFocus();
    // Ten digits, one short of a whole number, so the field keeps focus and no search starts.
    type(field, QStringLiteral("1380013800"));
    ASSERT_TRUE(field->hasFocus());
    testsupport::spin(50);
    // The done bar belongs to the soft keyboard; without it the bar stays hidden.
    EXPECT_FALSE(proxy->toolbar()->isVisible());
    testsupport::Screenshots::save(window.get(), QStringLiteral("arrears_proxy_desktop_typing"));
}

TEST_F(ArrearsSuppTest, PhoneInputStartsTheSearchOnlyForAWholeNumber)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return own->selection().count() == 3; }));
    // Cleared after the own list loaded, so any list request from here on is a proxy search.
    server.clearRequests();
    QLineEdit* field = proxy->textFiled();

    // Ten digits and "完成"; eleven beginning "16": refused, nothing asked.
    for (const QString& text : {QStringLiteral("1380013800"), QStringLiteral("1601234567")}) {
        field->clear();
        field->setFocus();
        type(field, text);
        tap(proxy->toolbar()->findChild<QPushButton*>(QStringLiteral("doneBtn")));
        EXPECT_EQ(lastToast(), QStringLiteral("请正确输入11位手机号码！"));
    }
    field->clear();
    field->setFocus();
    // Eleven digits starting 16 are refused as soon as the last one is typed, with no done tap.
    type(field, QStringLiteral("16012345678"));
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入11位手机号码！"));
    EXPECT_EQ(count("/traarrears/recordlist"), 0);

    // Typing: letters never reach the field; the eleventh digit searches and closes the pad.
    field->clear();
    field->setFocus();
    // Letters and the space are dropped, leaving ten digits; no search yet.
    type(field, QStringLiteral("139a0013 900"));
    EXPECT_EQ(field->text(), QStringLiteral("1390013900"));
    EXPECT_EQ(count("/traarrears/recordlist"), 0);
    // The eleventh digit makes 13900139000: the search starts at once and the field loses focus.
    type(field, QStringLiteral("0"));
    EXPECT_FALSE(field->hasFocus());
    ASSERT_TRUE(waitUntil([&] { return proxy->selection().count() == 3; }));
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("usercode")), kOther);
    // A proxy search asks for 100 rows.
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("length")),
              QStringLiteral("100"));

    // A long paste keeps its first eleven digits and searches them.
    field->clear();
    // Fourteen digits are cut to the first eleven, and that whole number searches at once.
    paste(QStringLiteral("13700137000123"));
    EXPECT_EQ(field->text(), QStringLiteral("13700137000"));
    ASSERT_TRUE(waitUntil([&] { return count("/traarrears/recordlist") == 2; }));
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("usercode")),
              QStringLiteral("13700137000"));

    // Nothing found after rows: the list empties.
    ASSERT_TRUE(waitUntil([&] { return proxy->selection().count() == 3; }));
    // An answer with no data shows the not-found toast and empties both the selection and the
    // table.
    server.setAnswer(appPath("/traarrears/recordlist"), success(QJsonObject{}));
    field->clear();
    paste(kOther);
    ASSERT_TRUE(waitForToast(QStringLiteral("不存在欠费记录")));
    EXPECT_EQ(proxy->selection().count(), 0);
    EXPECT_EQ(proxy->tableView()->rowCount(), 0);
}

TEST_F(ArrearsSuppTest, PlateKeysSearchOnTheSeventhCharacter)
{
    open();
    // Text typed in the phone field before switching; it is checked to come back unchanged.
    proxy->textFiled()->setText(QStringLiteral("139"));
    choosePlate();
    EXPECT_EQ(proxy->selectIndex(), 1);
    EXPECT_FALSE(proxy->textFiled()->isVisible());
    EXPECT_TRUE(proxy->plateButton(2000)->isVisible());
    EXPECT_EQ(proxy->plateButton(2000)->text(), QStringLiteral("澜"));
    EXPECT_EQ(proxy->plateButton(2001)->text(), QStringLiteral("A"));
    server.clearRequests();

    // An earlier key still empty: refused, the list emptied.
    tap(proxy->plateButton(2006));
    ASSERT_NE(proxy->paymentView(), nullptr);
    EXPECT_EQ(proxy->paymentView()->whetherSetPass(), WSPaymentViewModeLetters);
    plateKeys({QStringLiteral("5")});
    EXPECT_EQ(lastToast(), QStringLiteral("请正确选择车牌号"));
    EXPECT_EQ(proxy->paymentView(), nullptr);

    // Closing the keyboard before the last key searches nothing.
    tap(proxy->plateButton(2002));
    plateKeys({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(proxy->paymentView()->buttonTag(), 2004);
    // A tap on the list outside the sheet closes it; the plate is unfinished, so nothing is
    // searched.
    QTest::mouseClick(proxy->tableView()->viewport(), Qt::LeftButton);
    EXPECT_EQ(proxy->paymentView(), nullptr);
    EXPECT_EQ(count("/traarrears/recordlist"), 0);

    // The first key opens the provinces; each key moves to the next; the seventh searches.
    tap(proxy->plateButton(2000));
    EXPECT_EQ(proxy->paymentView()->whetherSetPass(), WSPaymentViewModeProvince);
    EXPECT_EQ(proxy->plateLine(3000)->styleSheet(), QStringLiteral("background: red;"));
    // Seven keys from the first slot fill the plate, and the seventh searches 澜A12345 and closes
    // the sheet.
    plateKeys({QStringLiteral("澜"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
               QStringLiteral("4"), QStringLiteral("5")});
    ASSERT_TRUE(waitUntil([&] { return proxy->selection().count() == 3; }));
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("plate")),
              QStringLiteral("澜A12345"));
    EXPECT_EQ(proxy->paymentView(), nullptr);

    // Back to the phone kind: the field keeps its text, the list stays.
    tap(proxy->menu()->menuBtn());
    tap(proxy->menu()->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell0")));
    EXPECT_TRUE(proxy->textFiled()->isVisible());
    EXPECT_EQ(proxy->textFiled()->text(), QStringLiteral("139"));
    EXPECT_FALSE(proxy->plateButton(2000)->isVisible());
    // Switching back to phones keeps the plate search's rows.
    EXPECT_EQ(proxy->selection().count(), 3);
}

// On the desktop the plate keyboards of 代理补交 (a page inside the arrears screen) take the keyboard's letters
// and digits with the focus on nothing; Escape closes them, not the screen, and the next key tapped opens them.
TEST_F(ArrearsSuppTest, DesktopKeysFillTheProxyPlateAndEscapeClosesOnlyTheKeys)
{
    // Opened at slot 2003; the ASSERT_NO_FATAL_FAILURE stops the test if the helper's own ASSERT
    // failed.
    ASSERT_NO_FATAL_FAILURE(openProxyPlateKeys(2003));
    // Nothing focused, so the window itself gets the keys as the desktop keyboard would send them.
    if (QWidget* focus = window->focusWidget())
        focus->clearFocus();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !proxy->paymentView(); }));
    EXPECT_EQ(navigation->topViewController(), container) << "Escape closed the keys, not the screen";
    // Closing the keys clears the red mark on the slot that was open.
    EXPECT_EQ(proxy->plateLine(3003)->styleSheet(), QStringLiteral("background: white;"));

    tap(proxy->plateButton(2002));
    ASSERT_TRUE(waitUntil([&] { return proxy->paymentView() && proxy->paymentView()->isShowing(); }));
    // Four keys fill 2002 to 2005 with B, 8, K and 6, after the 澜A already there.
    for (const Qt::Key typed : {Qt::Key_B, Qt::Key_8, Qt::Key_K, Qt::Key_6}) {
        QTest::keyClick(window.get(), typed);
        testsupport::turnEventLoop(); // the letters slide in after the province key
    }
    testsupport::Screenshots::save(window.get(), QStringLiteral("arrears_proxy_plate_desktop_keys"));
    // The fifth key fills 2006, the seventh slot, which searches 澜AB8K61.
    QTest::keyClick(window.get(), Qt::Key_1);
    ASSERT_TRUE(waitUntil([&] { return count("/traarrears/recordlist") == 1; }));
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("plate")),
              QStringLiteral("澜AB8K61"));
    EXPECT_EQ(proxy->paymentView(), nullptr);
}

// Backspace clears the slot before the red line and takes the line there, so a wrong character is typed
// again in its place; before the province there is nothing to clear.
TEST_F(ArrearsSuppTest, BackspaceClearsTheProxyPlateSlotBeforeTheCursor)
{
    ASSERT_NO_FATAL_FAILURE(openProxyPlateKeys(2002));
    // B goes into 2002 and 9 into 2003, leaving the sheet at 2004.
    for (const Qt::Key typed : {Qt::Key_B, Qt::Key_9}) {
        QTest::keyClick(window.get(), typed);
        testsupport::turnEventLoop();
    }
    // Clears 2003, the slot before the cursor, and moves the sheet and red line back to it.
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(proxy->plateButton(2003)->text(), QString());
    EXPECT_EQ(proxy->paymentView()->buttonTag(), 2003);
    EXPECT_EQ(proxy->plateLine(3003)->styleSheet(), QStringLiteral("background: red;"));
    // 8, K, 6 and 1 fill 2003 to 2006, so the wrong 9 is replaced and the plate completes.
    for (const Qt::Key typed : {Qt::Key_8, Qt::Key_K, Qt::Key_6, Qt::Key_1})
        QTest::keyClick(window.get(), typed);
    ASSERT_TRUE(waitUntil([&] { return count("/traarrears/recordlist") == 1; }));
    EXPECT_EQ(queryValue(requests("/traarrears/recordlist").constLast(), QStringLiteral("plate")),
              QStringLiteral("澜AB8K61"));

    // Back over the letter to the province, and no further.
    tap(proxy->plateButton(2002));
    ASSERT_TRUE(waitUntil([&] { return proxy->paymentView() && proxy->paymentView()->isShowing(); }));
    // From 2002, the first backspace clears A in 2001, the second clears 澜 in 2000, and the third
    // has nothing before the province to clear.
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(proxy->plateButton(2000)->text(), QString());
    EXPECT_EQ(proxy->plateButton(2001)->text(), QString());
    // The slot the sheet opened at keeps its B; only slots before the cursor are cleared.
    EXPECT_EQ(proxy->plateButton(2002)->text(), QStringLiteral("B"));
    EXPECT_EQ(proxy->paymentView()->buttonTag(), 2000);
    EXPECT_EQ(proxy->plateLine(3000)->styleSheet(), QStringLiteral("background: red;"));
}

TEST_F(ArrearsSuppTest, ProxyPaymentsSendTheKindOfTheirOwnSearch)
{
    Observed reloadPersonal(QStringLiteral("reloadPersonal"));
    open();
    container->segmentSelect(1);
    // A limit of 2000 yuan lets the 2.70 total through without the password sheet.
    server.setAnswer(appPath("/overage/get_no_pay_money"), freePass("1", "2000"));
    // The other user's orders, userid 20002, returned for any search.
    server.setAnswer(appPath("/traarrears/recordlist"),
                     list({arrears(7, 2, 20002, kOther), arrears(8, QStringLiteral("0.70"), 20002, kOther)}));

    // Plate search: type "2", the plate as usercode.
    tap(proxy->menu()->menuBtn());
    testsupport::Screenshots::save(window.get(), QStringLiteral("arrears_proxy_drop_down"));
    tap(proxy->menu()->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell1")));
    // Five keys from 2002 complete 澜A12345 and search it.
    tap(proxy->plateButton(2002));
    plateKeys(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    ASSERT_TRUE(waitUntil([&] { return proxy->selection().count() == 2; }));
    proxy->selectAllButton();
    testsupport::Screenshots::save(window.get(), QStringLiteral("arrears_proxy_page"));
    const int searches = count("/traarrears/recordlist");
    tap(proxy->payBtn());
    ASSERT_TRUE(waitForToast(QStringLiteral("补交成功")));
    // A plate search pays with type "2" and the plate as usercode; the price is 2 + 0.70 = 2.70.
    EXPECT_EQ(lastBody(), (QJsonObject{{QStringLiteral("userphone"), kPhone},
                                       {QStringLiteral("usercode"), QStringLiteral("澜A12345")},
                                       {QStringLiteral("arresrstype"), QStringLiteral("0")},
                                       {QStringLiteral("type"), QStringLiteral("2")},
                                       {QStringLiteral("arrearsorderids"), QStringLiteral("7,8")},
                                       {QStringLiteral("price"), QStringLiteral("2.70")},
                                       {QStringLiteral("paypassword"), QString()}}));
    // A proxy payment asks the own page to reload once.
    EXPECT_EQ(reloadPersonal.posts, 1);
    // Searched again with the plate shown; the own page reloads with the indicator.
    ASSERT_TRUE(waitUntil([&] { return count("/traarrears/recordlist") >= searches + 2; }));
    ASSERT_TRUE(waitUntil([&] { return !platform::ProgressHUD::isVisible(); }));

    // A phone search answered after the kind was switched still pays as a phone search.
    server.setAnswer(appPath("/traarrears/recordlist"), list({arrears(9, 4, 20002, kOther)}).late(300));
    tap(proxy->menu()->menuBtn());
    tap(proxy->menu()->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell0")));
    paste(kOther);
    choosePlate();
    ASSERT_TRUE(waitUntil([&] { return proxy->selection().count() == 1; }));
    proxy->checkBtnClick(0);
    tap(proxy->payBtn());
    ASSERT_TRUE(waitUntil([&] { return count("/payment/arrearpayment") == 2; }));
    // The rows came from a phone search, so the body is type "1" with his phone, whatever kind is
    // now shown.
    EXPECT_EQ(lastBody().value(QStringLiteral("type")), QStringLiteral("1"));
    EXPECT_EQ(lastBody().value(QStringLiteral("usercode")), kOther);
    EXPECT_EQ(lastBody().value(QStringLiteral("arrearsorderids")), QStringLiteral("9"));
}

TEST_F(ArrearsSuppTest, ReloadProxySearchesAgainOnlyForTheUsersOwnOrders)
{
    open();
    struct Case
    {
        QJsonValue userid;
        bool searches;
    };
    // A row counts as the user's own when its userid equals 10001 as a number or a string; another
    // id or null does not.
    const Case cases[] = {{10001, true}, {QStringLiteral("10001"), true}, {20002, false}, {QJsonValue::Null, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userid.toVariant().toString().toStdString());
        server.setAnswer(appPath("/traarrears/recordlist"), list({arrears(1, 1, c.userid)}));
        // One more request is expected: the search started by done() below.
        const int before = count("/traarrears/recordlist") + 1;
        proxy->textFiled()->setText(kPhone);
        proxy->done();
        // Waits until this case's row is shown, so reloadProxy sees the right userid.
        ASSERT_TRUE(waitUntil([&] {
            return count("/traarrears/recordlist") == before && !proxy->selection().rows().isEmpty() &&
                   proxy->selection().row(0).userid == c.userid;
        }));
        // Only rows of the signed-in user's own orders make the proxy page search again.
        platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadProxy"));
        if (c.searches) {
            EXPECT_TRUE(waitUntil([&] { return count("/traarrears/recordlist") == before + 1; }));
        }
        // A short spin catches an extra search that would have come late.
        testsupport::spin(50);
        EXPECT_EQ(count("/traarrears/recordlist"), before + (c.searches ? 1 : 0));
    }
}

// A search answered after a later one was asked for (or refused for its input) fills nothing.
TEST_F(ArrearsSuppTest, OnlyTheLatestProxySearchFillsTheList)
{
    open();
    container->segmentSelect(1);
    // The first number's search answers 400 late; the second search, with a new answer, is started
    // while it is still pending.
    const auto searchLate = [&](const QString& number, const QString& then) {
        server.setAnswer(appPath("/traarrears/recordlist"), list({arrears(9, 4, 20002, kOther)}).late(400));
        const int before = count("/traarrears/recordlist");
        proxy->textFiled()->setText(number);
        proxy->done();
        ASSERT_TRUE(waitUntil([&] { return count("/traarrears/recordlist") == before + 1; }));
        server.setAnswer(appPath("/traarrears/recordlist"), list({arrears(1, 1), arrears(2, 2)}));
        proxy->textFiled()->setText(then);
        proxy->done();
    };
    searchLate(kOther, kPhone);
    ASSERT_TRUE(waitUntil([&] { return proxy->selection().count() == 2; }));
    // 700 is past the 400 delay: the stale answer came in and was not shown.
    testsupport::spin(700);
    EXPECT_EQ(proxy->selection().count(), 2);

    // The second input is only seven digits and is refused, yet the earlier search still must not
    // fill the list.
    searchLate(kOther, QStringLiteral("1380013"));
    ASSERT_TRUE(waitForToast(QStringLiteral("请正确输入11位手机号码！")));
    testsupport::spin(700);
    EXPECT_EQ(proxy->selection().count(), 0);
}

namespace {

struct MenuDelegate : DMDropDownMenuDelegate
{
    // Each choice is recorded in order, so a repeated choice appears twice.
    void selectIndex(int index, DMDropDownMenu*) override { chosen.append(index); }
    QList<int> chosen;
};

// The menu open or closed, its slide ended: the arrow turns when the list has come or gone.
[[nodiscard]] bool settled(const DMDropDownMenu* menu, bool open)
{
    // arrowTurns counts arrow turns, so odd means open; an open list has one row height per entry.
    return testsupport::waitUntil([menu, open] {
        return menu->isOpen() == open && menu->arrowTurns() % 2 == (open ? 1 : 0) &&
               menu->menuTableView()->isVisible() == open &&
               (!open || menu->menuTableView()->height() == menu->listArr().size() * DMDropDownMenu::kRowHeight);
    });
}

} // namespace

TEST_F(ArrearsSuppTest, DropDownMenuOpensChoosesAndClosesOthers)
{
    QWidget host;
    host.resize(320, 300);
    // Two menus side by side on one host, each 100 by 30.
    auto* first = new DMDropDownMenu(QRect(20, 10, 100, 30), &host);
    auto* second = new DMDropDownMenu(QRect(150, 10, 100, 30), &host);
    MenuDelegate delegate;
    for (DMDropDownMenu* menu : {first, second}) {
        menu->setListArray({QStringLiteral("手机号"), QStringLiteral("车牌号")});
        menu->setDelegate(&delegate);
    }
    host.show();
    EXPECT_EQ(first->curText()->text(), QStringLiteral("手机号"));

    tap(first->menuBtn());
    ASSERT_TRUE(settled(first, true));
    // The list is placed on the host, not inside the 30-high menu, so it can show below it.
    EXPECT_EQ(first->menuTableView()->parentWidget(), &host);
    // Directly below the menu: y 10 + 30 = 40, same x and width, and two rows make it 70 high.
    EXPECT_EQ(first->menuTableView()->geometry(), QRect(20, 40, 100, 70));
    EXPECT_EQ(first->arrowTurns() % 2, 1);

    // Opening the second closes the first, its arrow turned back.
    tap(second->menuBtn());
    ASSERT_TRUE(settled(first, false));
    ASSERT_TRUE(settled(second, true));
    EXPECT_FALSE(first->menuTableView()->isVisible());
    EXPECT_EQ(first->arrowTurns() % 2, 0);
    EXPECT_TRUE(second->isOpen());

    // A choice closes the list, shows the text and tells the delegate, also for the row shown.
    tap(second->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell1")));
    ASSERT_TRUE(settled(second, false));
    EXPECT_EQ(second->curText()->text(), QStringLiteral("车牌号"));
    tap(second->menuBtn());
    ASSERT_TRUE(settled(second, true));
    // Choosing the row already shown still tells the delegate, hence {1, 1}.
    tap(second->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell1")));
    EXPECT_EQ(delegate.chosen, (QList<int>{1, 1}));
    EXPECT_TRUE(settled(second, false));

    // Two taps open and close, the arrow as it was; a menu without rows shows no text.
    tap(first->menuBtn());
    ASSERT_TRUE(settled(first, true));
    testsupport::Screenshots::save(&host, QStringLiteral("arrears_drop_down_open"));
    tap(first->menuBtn());
    EXPECT_TRUE(settled(first, false));
    // With no rows left, the menu shows no text.
    first->setListArray({});
    EXPECT_EQ(first->curText()->text(), QString());
}

// With the list's slide on, a tap while it still opens or closes ends that slide first: the list shown
// always matches the arrow.
TEST_F(ArrearsSuppTest, DropDownMenuTappedWhileItSlidesMatchesItsArrow)
{
    // The other tests here run without the slide; this one turns it on to tap mid-slide.
    platform::Animation::setEnabled(true);
    QWidget host;
    host.resize(320, 300);
    auto* menu = new DMDropDownMenu(QRect(20, 10, 100, 30), &host);
    menu->setListArray({QStringLiteral("手机号"), QStringLiteral("车牌号")});
    host.show();

    struct Case
    {
        const char* name;
        bool settleFirst; // the first tap's slide ends before the next tap
        int taps;
    };
    // reopened while it closes: open and settle, then close and reopen at once; closed while it
    // opens: two quick taps; the third: three quick taps.
    for (const Case& c : {Case{"reopened while it closes", true, 3}, Case{"closed while it opens", false, 2},
                          Case{"reopened while it opens and closes", false, 3}}) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.taps; ++i) {
            tap(menu->menuBtn());
            if (i == 0 && c.settleFirst) {
                ASSERT_TRUE(settled(menu, true));
            }
        }
        // An odd number of taps leaves it open and an even number closed.
        const bool open = c.taps % 2 == 1;
        EXPECT_TRUE(settled(menu, open));
        // Each case ends closed, so the next one starts from a closed menu.
        if (open)
            tap(menu->menuBtn());
        ASSERT_TRUE(settled(menu, false));
    }
}
