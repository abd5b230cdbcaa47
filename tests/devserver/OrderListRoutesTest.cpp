// The order lists on the operator's side: pages by page number, the demo history, the totals, and the
// refusals of bad pages and of requests without the user's token.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "support/DevLedger.h"

#include <QJsonArray>
#include <QSet>

namespace {

// The demo user whose login, orders and totals every test here reads.
const QString kUser = DemoData::kUser;

class OrderListRoutesTest : public DevServerTest
{
protected:
    // Each test starts logged in as the demo user. The ASSERT ends the test at once if login gives
    // no token.
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = login(kUser, DemoData::kPassword);
        ASSERT_FALSE(token.isEmpty());
    }
    // Asks a list route for one page. start is the page number, not a row offset: the first test
    // gets 20 rows at start 0 and 1 and 8 rows at start 2. length is the number of rows per page.
    QJsonObject page(const char* method, const std::string& start, const std::string& length)
    {
        return get(method, {{"usercode", kUser.toStdString()}, {"draw", "0"}, {"start", start}, {"length", length}},
                   xToken(kUser, token));
    }
    static QJsonObject data(const QJsonObject& answer) { return answer.value(QStringLiteral("data")).toObject(); }

    QString token;
};

} // namespace

TEST_F(OrderListRoutesTest, FinishedOrdersPageByPageNumber)
{
    QSet<QString> seen;
    QSet<int> statuses;
    qint64 paidFen = 0; // what the rows show as paid for a stay
    // 48 finished orders in pages of 20 come as 20, 20 and 8 rows, then an empty fourth page.
    // Every page reports the same total.
    for (const auto& [start, rows] : {std::pair{"0", 20}, {"1", 20}, {"2", 8}, {"3", 0}}) {
        const QJsonObject answer = page("/traacom/orderlist", start, "20");
        EXPECT_SUCCESS(answer);
        EXPECT_EQ(data(answer).value(QStringLiteral("iTotalRecords")).toInt(), 48);
        const QJsonArray list = data(answer).value(QStringLiteral("aaData")).toArray();
        EXPECT_EQ(list.size(), rows) << start;
        for (const QJsonValue& row : list) {
            seen.insert(row[QStringLiteral("ocode")].toString());
            statuses.insert(row[QStringLiteral("status")].toInt());
            // Rows with these statuses count as paid. actualprice is text in yuan, and qRound64
            // turns it into whole fen, so "2.35" gives 235 even if the product comes out just
            // under.
            if (QSet<int>{0, 1, 3, 4, 5}.contains(row[QStringLiteral("status")].toInt()))
                paidFen += qRound64(row[QStringLiteral("actualprice")].toString().toDouble() * 100);
        }
    }
    EXPECT_EQ(seen.size(), 48) << "no row on two pages";
    // The demo history holds every status from -1 to 7.
    EXPECT_EQ(statuses, (QSet<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(data(page("/traarrears/orderrecordlist", "0", "20")).value(QStringLiteral("iTotalRecords")).toInt(), 0);

    const QJsonObject totals = get("/consume/total", {{"phoneNum", kUser.toStdString()}}, xToken(kUser, token));
    EXPECT_SUCCESS(totals);
    // The list and the total agree: dozens of paid rows, not nothing.
    EXPECT_GT(paidFen, 0);
    // The paid sum, formatted back from fen: 1234 fen gives "12.34" and 805 gives "8.05".
    EXPECT_EQ(data(totals).value(QStringLiteral("consume")).toString(),
              QString::asprintf("%lld.%02lld", paidFen / 100, paidFen % 100));
    EXPECT_EQ(data(totals).value(QStringLiteral("sum")).toString(), QStringLiteral("88.50"));
}

TEST_F(OrderListRoutesTest, PagesAskedInTurnAreThePagesByNumber)
{
    const auto rowsOf = [&](int start, int length) {
        return data(page("/traacom/orderlist", std::to_string(start), std::to_string(length)))
            .value(QStringLiteral("aaData"))
            .toArray();
    };
    // Copies rows from..from+count-1, stopping at the array's end, to build the page the server
    // should return.
    const auto slice = [](const QJsonArray& rows, int from, int count) {
        QJsonArray part;
        for (int i = from; i < qMin(from + count, int(rows.size())); ++i)
            part.append(rows.at(i));
        return part;
    };
    {
        // A payment among the past rows, at the time of one of them: the two lists merge.
        testsupport::DevLedger db(server.databasePath());
        // Adds a 1-yuan prebuy movement for order DEMO-AR-1, timed at the eleventh newest history
        // row so it falls among the past rows. The merged list grows from 48 to 49 rows.
        ASSERT_TRUE(db.exec(
            QStringLiteral(
                "INSERT INTO movements(usercode, amount_fen, kind, order_id, at) SELECT '%1', -100, 'prebuy', id,"
                " (SELECT recorded_at FROM order_history ORDER BY recorded_at DESC LIMIT 1 OFFSET 10)"
                " FROM orders WHERE ocode = 'DEMO-AR-1'")
                .arg(kUser)));
    }
    const QJsonArray whole = rowsOf(0, 1000);
    ASSERT_EQ(whole.size(), 49);
    QJsonArray inTurn;
    // Pages 0 to 7 of 7 rows cover 56 slots, enough for all 49 rows. The last page is empty, and
    // the pages laid end to end must equal the whole list.
    for (int number = 0; number <= 7; ++number) {
        for (const QJsonValue& row : rowsOf(number, 7))
            inTurn.append(row);
    }
    EXPECT_EQ(inTurn, whole);
    // Page 2 is rows 14 to 20, since the offset is the page number times the length.
    EXPECT_EQ(rowsOf(2, 7), slice(whole, 14, 7)) << "a page asked again";

    // A row that comes between two pages moves the later ones down, as pages by number do.
    {
        testsupport::DevLedger db(server.databasePath());
        // A new history row recorded one unit after the latest one, making 50 rows.
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO order_history(usercode, status, price_fen, actual_fen, minutes,"
                                           " berth_code, section_code, plate, entered_at, left_at, recorded_at)"
                                           " SELECT '%1', 1, 300, 300, 60, '100101', 'CL0001', '澜A12345',"
                                           " MAX(recorded_at), MAX(recorded_at) + 1, MAX(recorded_at) + 1"
                                           " FROM order_history")
                                .arg(kUser)));
    }
    const QJsonArray grown = rowsOf(0, 1000);
    ASSERT_EQ(grown.size(), 50);
    // Page 3 is rows 21 to 27 of the grown list, and page 7 now holds only row 49. Pages follow
    // the list as it stands at each request.
    EXPECT_EQ(rowsOf(3, 7), slice(grown, 21, 7));
    EXPECT_EQ(rowsOf(7, 7), slice(grown, 49, 7));
}

TEST_F(OrderListRoutesTest, BadPagesAndForeignTokensAreRefused)
{
    // Refused pages: a negative, non-numeric or empty start, and a length of 0 or 1001. A length
    // of 1000 works in the test above.
    for (const auto& [start, length] : {std::pair{"-1", "20"}, {"x", "20"}, {"0", "0"}, {"0", "1001"}, {"", "20"}}) {
        const QJsonObject answer = page("/traacom/orderlist", start, length);
        EXPECT_FALSE(isSuccess(answer)) << start << " " << length;
    }
    EXPECT_TOKEN_FAILURE(
        get("/traarrears/orderrecordlist", {{"usercode", kUser.toStdString()}, {"start", "0"}, {"length", "20"}}));
    EXPECT_TOKEN_FAILURE(get("/consume/total", {{"phoneNum", kUser.toStdString()}}));
    // A valid token for the demo user does not open another user's list.
    EXPECT_TOKEN_FAILURE(get("/traacom/orderlist", {{"usercode", "13900139000"}, {"start", "0"}, {"length", "20"}},
                             xToken(kUser, token)));
}
