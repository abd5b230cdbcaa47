// The wallet against a scripted server: the balance, the records page by page, their rows, and what a
// return from the recharge screen asks again.
#include "account/AccountScreenTest.h"

#include <functional>

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

#include "services/LMLocalDataSet.h"
#include "support/Screenshots.h"
#include "ui/PullTableView.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletCell.h"
#include "wallet/LMMyWalletViewController.h"

namespace {

using namespace accounttest;

// Each records request is expected to carry this value as usercode and each balance request as
// userCode, because SetUp signs this account in.
const QString kUser = QStringLiteral("13800138000");
const QByteArray kRecords = appPath("/blc_recharge/pagination");
const QByteArray kBalance = appPath("/overage/detail_money");
// The head until the balance is read, and when it could not be.
const QString kLoading = QStringLiteral("当前额度: 正在加载…");
const QString kUnread = QStringLiteral("当前额度: 加载失败");

// Builds one record whose code is R followed by i and whose price is i as text; the seconds of the
// time are i modulo 60, padded to two digits, so i = 5 gives 05 and i = 65 also gives 05.
QJsonObject record(int i)
{
    return {{"rechargcode", QStringLiteral("R%1").arg(i)},
            {"rechargeprice", QString::number(i)},
            {"rechargetime", QStringLiteral("2026-12-01 10:00:%1").arg(i % 60, 2, 10, QLatin1Char('0'))}};
}

// Answers with records from through from + count - 1 and reports total as iTotalRecords; page(1,
// 20, 30) gives R1..R20 out of 30, so the list can tell that more rows remain.
ScriptedAnswer page(int from, int count, int total)
{
    QJsonArray rows;
    for (int i = from; i < from + count; ++i)
        rows.append(record(i));
    return success(QJsonObject{{"aaData", rows}, {"iTotalRecords", total}});
}

class WalletScreenTest : public AccountScreenTest
{
protected:
    // Every test starts signed in as kUser, with a balance of 35.5 and a first page of 20 of 30
    // records scripted, and a navigation shown with a root screen the wallet is pushed onto.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        LMLocalDataSet::shared().account(kUser);
        server.setAnswer(kBalance, success(QJsonObject{{"overageprice", "35.5"}}));
        server.setAnswer(kRecords, page(1, 20, 30));
        root = new LMNaviBaseViewController;
        navigation = show(root);
    }

    // Opens the wallet and waits for both first answers.
    void open()
    {
        wallet = new LMMyWalletViewController;
        navigation->pushViewController(wallet, false);
        // The balance wait comes first so that tests calling open() begin with the head already
        // settled; the second wait then makes sure the first page's rows are in the list.
        ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kRecords) == 1 && wallet->mebOver(); }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !wallet->arrayData().isEmpty(); }));
    }
    // A bool adds as 0 or 1, so this counts the recorded requests whose path matches exactly.
    int requestsTo(const QByteArray& path) const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == path;
        return count;
    }
    // Keeps overwriting so the latest match wins; with no match it returns a default-constructed
    // request.
    testsupport::RecordedRequest lastTo(const QByteArray& path) const
    {
        testsupport::RecordedRequest last;
        for (const auto& request : server.requests()) {
            if (request.path == path)
                last = request;
        }
        return last;
    }
    QString balanceText() const
    {
        // Reads the head label that the wallet looks up by tag; the text can hold markup around
        // the amount, so tests compare whole strings or look for the amount between > and <.
        return qobject_cast<QLabel*>(platform::viewWithTag(wallet->headView(), 887))->text();
    }
    QStringList rowCodes() const
    {
        QStringList codes;
        for (const RechargModel& row : wallet->arrayData())
            codes.append(row.rechargcode.toString());
        return codes;
    }

    QPointer<LMNaviBaseViewController> root;
    platform::NavigationController* navigation = nullptr;
    // QPointer turns null once the wallet is deleted, which the test of late answers waits for.
    QPointer<LMMyWalletViewController> wallet;
};

} // namespace

TEST_F(WalletScreenTest, FirstPageThenPullUpLoadsTheRestAndRemovesTheFooter)
{
    // The balance answers 300 ms late so the records arrive first, and the head can be checked
    // while it is still loading.
    server.setAnswer(kBalance, success(QJsonObject{{"overageprice", "35.5"}}).late(300));
    wallet = new LMMyWalletViewController;
    navigation->pushViewController(wallet, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return wallet->arrayData().size() == 20; }));
    EXPECT_EQ(balanceText(), kLoading) << "until the balance answers";
    // The figure is shown with two decimals, so the answer 35.5 is displayed as 35.50.
    ASSERT_TRUE(testsupport::waitUntil([&] { return wallet->mebOver().has_value(); }));
    EXPECT_EQ(balanceText(), QStringLiteral("当前额度: <span style=\"color: rgb(255, 102, 0)\">35.50</span>元"));
    const auto first = lastTo(kRecords);
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(queryValue(first, QStringLiteral("usercode")), kUser);
    // The first request asks page 0 with 20 rows and draw 0.
    EXPECT_EQ(queryValue(first, QStringLiteral("draw")), QStringLiteral("0"));
    EXPECT_EQ(queryValue(first, QStringLiteral("start")), QStringLiteral("0"));
    EXPECT_EQ(queryValue(first, QStringLiteral("length")), QStringLiteral("20"));
    EXPECT_EQ(queryValue(lastTo(kBalance), QStringLiteral("userCode")), kUser);
    PullTableView* table = wallet->tableView();
    EXPECT_TRUE(table->hasFooter());
    testsupport::Screenshots::save(window.get(), QStringLiteral("wallet"));

    // Pulling down does nothing: the wallet has no pull-down.
    QTest::keyClick(table, Qt::Key_F5);
    EXPECT_FALSE(table->isRefreshing());

    server.setAnswer(kRecords, page(21, 10, 30));
    // Scrolling to the bottom is what starts loading more.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    ASSERT_TRUE(testsupport::waitUntil([&] { return wallet->arrayData().size() == 30; }));
    // start counts pages, not rows: the second page is asked as start 1, not start 20.
    EXPECT_EQ(queryValue(lastTo(kRecords), QStringLiteral("start")), QStringLiteral("1"));
    EXPECT_EQ(queryValue(lastTo(kRecords), QStringLiteral("length")), QStringLiteral("20"));
    EXPECT_EQ(wallet->currentPage(), 1);
    // 30 rows now match the total of 30, so the footer goes away; it stays while fewer rows than
    // the total are listed.
    EXPECT_FALSE(table->hasFooter());
    EXPECT_EQ(rowCodes().first(), QStringLiteral("R1"));
    EXPECT_EQ(rowCodes().last(), QStringLiteral("R30"));
}

// A driver is never shown a balance he does not have: the head shows no amount until one is read, says so when
// the balance could not be read (no server, a broken or refused answer, an answer without an amount), and the
// wallet asks again each time it comes into view.
TEST_F(WalletScreenTest, NoAmountIsShownUntilTheBalanceIsRead)
{
    // The server lives only inside the block, so the URL kept after it is destroyed leads to no
    // server at all.
    QString noServer;
    {
        testsupport::ScriptedServer gone;
        noServer = gone.url();
    }
    const ScriptedAnswer read = success(QJsonObject{{"overageprice", "97.25"}});
    const struct
    {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"no server", [&] { platform::Config::shared().setAppServer(noServer); }},
        {"connection closed", [&] { server.setAnswer(kBalance, ScriptedAnswer::close()); }},
        {"an error page", [&] { server.setAnswer(kBalance, ScriptedAnswer::html(502)); }},
        {"a broken body", [&] { server.setAnswer(kBalance, ScriptedAnswer::json(QByteArray("{\"resultCode\":"))); }},
        {"refused", [&] { server.setAnswer(kBalance, failure(QStringLiteral("系统繁忙，请稍后再试"))); }},
        {"no amount",
         [&] {
             server.setAnswer(kBalance, success(QJsonObject{{"islock", "0"}}));
         }},
    };
    // Points the app back at the live server and restores a good balance, which also undoes the
    // "no server" case.
    const auto works = [&] {
        platform::Config::shared().setAppServer(server.url());
        server.setAnswer(kBalance, read);
    };
    // Comes into view again: another screen pushed over it and popped.
    const auto comeBack = [&] {
        navigation->pushViewController(new platform::ViewController, false);
        navigation->popViewController(false);
    };

    // The answer never comes, so the request stays open and the head must keep showing the loading
    // text.
    server.setAnswer(kBalance, ScriptedAnswer::never());
    wallet = new LMMyWalletViewController;
    navigation->pushViewController(wallet, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kBalance) == 1; }));
    // Gives a wrong head time to appear before it is checked.
    testsupport::spin(100);
    EXPECT_EQ(balanceText(), kLoading);
    testsupport::Screenshots::save(window.get(), QStringLiteral("wallet_balance_loading"));
    // Popping the wallet lets each case below push a fresh wallet of its own.
    navigation->popViewController(false);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        wallet = new LMMyWalletViewController;
        navigation->pushViewController(wallet, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return balanceText() == kUnread; })) << balanceText().toStdString();
        // Only the first case is saved as a screenshot, picked by comparing its address with that
        // of cases[0].
        if (&c == &cases[0])
            testsupport::Screenshots::save(window.get(), QStringLiteral("wallet_balance_unread"));

        works();
        comeBack();
        // The same wallet, after coming back into view, reads the balance again and now shows
        // 97.25.
        ASSERT_TRUE(testsupport::waitUntil([&] { return balanceText().contains(QStringLiteral(">97.25<")); }));

        // A later failure leaves no figure of an earlier answer standing.
        c.fail();
        comeBack();
        ASSERT_TRUE(testsupport::waitUntil([&] { return balanceText() == kUnread; })) << balanceText().toStdString();
        works();
        // The wallet leaves with a working server and answer, so the next case starts from them.
        navigation->popViewController(false);
    }
}

TEST_F(WalletScreenTest, ReturnFromRechargeAsksAgainWithoutListingRowsTwice)
{
    open();
    server.setAnswer(kRecords, page(21, 10, 30));
    // Loads the second page (R21..R30), giving two pages and 30 rows before the recharge screen is
    // opened.
    wallet->tableView()->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return wallet->arrayData().size() == 30; }));

    // A recharge was made meanwhile: the server now lists 31.
    server.setAnswer(kRecords, page(0, 31, 31));
    // A number rather than text here; it must still be shown as 85.50.
    server.setAnswer(kBalance, success(QJsonObject{{"overageprice", 85.5}}));
    QTest::mouseClick(wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<LMAccountRechargeViewController*>(navigation->topViewController()) != nullptr; }));
    // Counted before the pop, so the check at the end shows that coming back asked for the balance
    // again.
    const int balanceRequests = requestsTo(kBalance);
    navigation->popViewController(false);
    // Three records requests: the first page, the pull-up, and one reload after the return.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kRecords) == 3 && wallet->arrayData().size() == 31; }));
    EXPECT_EQ(queryValue(lastTo(kRecords), QStringLiteral("start")), QStringLiteral("0"));
    // Both pages shown are asked again in one request: page 0 with 2 × 20 = 40 rows, not another
    // page added to those already listed.
    EXPECT_EQ(queryValue(lastTo(kRecords), QStringLiteral("length")), QStringLiteral("40"));
    EXPECT_EQ(rowCodes().first(), QStringLiteral("R0"));
    // removeDuplicates returns how many it removed, so 0 means no order code is listed twice after
    // the reload.
    EXPECT_EQ(rowCodes().removeDuplicates(), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return balanceText().contains(QStringLiteral(">85.50<")); }));
    EXPECT_GT(requestsTo(kBalance), balanceRequests);
}

TEST_F(WalletScreenTest, AReturnAfterMoreThanAThousandRowsAsksInPiecesTheServerTakes)
{
    open();
    // from runs 21, 41, …, 1081, which is 54 pull-ups; after the one starting at from the list
    // holds from + 19 rows, ending at 1100 rows.
    for (int from = 21; from <= 1081; from += 20) {
        server.setAnswer(kRecords, page(from, 20, 1200));
        wallet->tableView()->beginLoadingMore();
        ASSERT_TRUE(testsupport::waitUntil([&] { return wallet->arrayData().size() == from + 19; }));
    }
    // Page indexes start at 0, so 54 means 55 pages of 20, which is 1100 rows.
    ASSERT_EQ(wallet->currentPage(), 54);

    // Every page shown is asked again, at most a thousand rows a request, one request after the other.
    server.setAnswer(kRecords, page(0, 1000, 1200));
    // Clearing keeps only the requests made by the return, so asked lists nothing else.
    server.clearRequests();
    QTest::mouseClick(wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<LMAccountRechargeViewController*>(navigation->topViewController()) != nullptr; }));
    navigation->popViewController(false);
    // 1100 rows at most 1000 a request need two pieces, page 0 and page 1 with length 1000, and
    // the check below expects them in that order.
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kRecords) == 2; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return wallet->arrayData().size() == 1100; }));
    QStringList asked;
    for (const auto& request : server.requests()) {
        if (request.path == kRecords)
            asked.append(queryValue(request, QStringLiteral("start")) + QLatin1Char('/') +
                         queryValue(request, QStringLiteral("length")));
    }
    EXPECT_EQ(asked, QStringList({QStringLiteral("0/1000"), QStringLiteral("1/1000")}));
    EXPECT_EQ(wallet->currentPage(), 54);
    // 1100 of the 1200 rows are listed, so the footer stays.
    EXPECT_TRUE(wallet->tableView()->hasFooter());
}

TEST_F(WalletScreenTest, RowsShowTheirTextsWhateverTheValues)
{
    // Values of wrong or missing types; the expected texts below show each falling back to an
    // empty text or 0.00 rather than failing.
    const QJsonArray rows{
        QJsonObject{{"rechargcode", "R123"}, {"rechargeprice", "50"}, {"rechargetime", "2026-12-01 10:00:00"}},
        QJsonObject{{"rechargcode", QJsonValue::Null}, {"rechargeprice", QJsonValue::Null}, {"rechargetime", 17}},
        QJsonObject{{"rechargcode", 123}, {"rechargeprice", 1.05}},
        QJsonObject{{"rechargeprice", "abc"}, {"rechargetime", QJsonArray{1}}},
        QJsonValue(7), // not a record: skipped
    };
    // The total of 4 equals the four records kept, so no footer is expected.
    server.setAnswer(kRecords, success(QJsonObject{{"aaData", rows}, {"iTotalRecords", 4}}));
    open();
    ASSERT_EQ(wallet->arrayData().size(), 4);
    EXPECT_FALSE(wallet->tableView()->hasFooter());
    const struct
    {
        QString order;
        QString amount;
        QString time;
    } expected[] = {
        {QStringLiteral("  订 单 号: R123"), QStringLiteral("50.00"), QStringLiteral("2026-12-01 10:00:00")},
        {QStringLiteral("  订 单 号: "), QStringLiteral("0.00"), QStringLiteral("17")},
        {QStringLiteral("  订 单 号: 123"), QStringLiteral("1.05"), QString()},
        {QStringLiteral("  订 单 号: "), QStringLiteral("0.00"), QString()},
    };
    for (int i = 0; i < 4; ++i) {
        const RechargModel& row = wallet->arrayData().at(i);
        EXPECT_EQ(LMMyWalletCell::orderText(row), expected[i].order) << i;
        EXPECT_EQ(LMMyWalletCell::amountFigure(row), expected[i].amount) << i;
        EXPECT_EQ(LMMyWalletCell::timeText(row), expected[i].time) << i;
    }
    // Besides the static text functions, the drawn cell of row 0 must show the same order text and
    // the amount between > and <.
    auto* cell = wallet->tableView()->cellForRow(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(platform::viewWithTag(cell, 102))->text(), QStringLiteral("  订 单 号: R123"));
    EXPECT_TRUE(qobject_cast<QLabel*>(platform::viewWithTag(cell, 103))->text().contains(QStringLiteral(">50.00<")));
    // A tap on a record changes nothing.
    QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_EQ(navigation->topViewController(), wallet);
}

TEST_F(WalletScreenTest, EmptyListsAndBadAnswersChangeNothingAndFailuresToast)
{
    // An empty list with a total of 0, and a balance answer without an amount.
    server.setAnswer(kRecords, success(QJsonObject{{"aaData", QJsonArray{}}, {"iTotalRecords", 0}}));
    server.setAnswer(kBalance, success(QJsonObject{{"islock", "0"}}));
    wallet = new LMMyWalletViewController;
    navigation->pushViewController(wallet, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kRecords) == 1 && wallet->mebOver(); }));
    // With nothing left to load the footer goes away, which marks that the empty answer was
    // handled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !wallet->tableView()->hasFooter(); }));
    EXPECT_TRUE(wallet->arrayData().isEmpty());
    EXPECT_EQ(balanceText(), kUnread) << "an answer without an amount";

    // Answers that are not what they should be: no rows, no crash.
    for (const QJsonValue& data :
         {QJsonValue(QStringLiteral("x")), QJsonValue(QJsonObject{{"aaData", "x"}}), QJsonValue(QJsonValue::Null)}) {
        server.setAnswer(kRecords, success(data));
        const int before = requestsTo(kRecords);
        // requestList is called directly with page 0 and length 20, so each bad body is fetched
        // without a pull-up.
        wallet->requestList(0, 20);
        ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kRecords) == before + 1; }));
        // Waits after the request so that a bad body had time to add rows if it were going to.
        testsupport::spin(200);
        EXPECT_TRUE(wallet->arrayData().isEmpty());
    }
    server.setAnswer(kBalance, failure(QStringLiteral("查询失败")));
    // A refused balance must both toast the server's message and leave the head showing that the
    // balance could not be read.
    wallet->requestMoney();
    ASSERT_TRUE(waitForToast(QStringLiteral("查询失败")));
    EXPECT_EQ(balanceText(), kUnread);
}

TEST_F(WalletScreenTest, AFailedPullUpIsAskedAgainForTheSamePage)
{
    open();
    server.setAnswer(kRecords, failure(QStringLiteral("网络不给力")));
    wallet->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitForToast(QStringLiteral("网络不给力")));
    // The failed pull-up keeps the 20 rows and the footer, and lets loading more start again.
    EXPECT_EQ(wallet->arrayData().size(), 20);
    EXPECT_TRUE(wallet->tableView()->hasFooter());
    EXPECT_FALSE(wallet->tableView()->isLoadingMore());

    server.setAnswer(kRecords, page(21, 10, 30));
    wallet->tableView()->beginLoadingMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return wallet->arrayData().size() == 30; }));
    // The retry asks start 1 again, so the failure did not move the page counter.
    EXPECT_EQ(queryValue(lastTo(kRecords), QStringLiteral("start")), QStringLiteral("1"));
}

TEST_F(WalletScreenTest, AnswersAfterTheWalletClosedDoNothing)
{
    // Both answers come 300 ms late so they arrive after the wallet has been closed.
    server.setAnswer(kRecords, page(1, 20, 30).late(300));
    server.setAnswer(kBalance, success(QJsonObject{{"overageprice", "1"}}).late(300));
    wallet = new LMMyWalletViewController;
    navigation->pushViewController(wallet, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return requestsTo(kRecords) == 1; }));
    navigation->popViewController(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return wallet.isNull(); }));
    // 500 ms is longer than the 300 ms delay, so the late answers have arrived by the check and
    // must have made no toast.
    testsupport::spin(500);
    EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
}
