// The selection both arrears pages share: ticks, select-all, the total in fen and its grouped text, the
// ids in list order, the password-free decision and the payment bodies.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "orders/ArrearsSelection.h"
#include "wallet/LMGetFreePayPass.h"

namespace {

// The record is built from JSON just as the server sends it, so price may be a string, a number or
// null; usercode defaults to the demo phone.
ArrearsModel row(const QJsonValue& price, int id, const QString& usercode = QStringLiteral("13800138000"))
{
    return ArrearsModel::initWithData(QJsonObject{{QStringLiteral("arrearprice"), price},
                                                  {QStringLiteral("arrearsorderid"), id},
                                                  {QStringLiteral("usercode"), usercode}});
}

// setRows comes first, because a new list arrives unticked; each index is then toggled in the
// given order, so an index given twice ends up unticked.
ArrearsSelection selectionOf(const QList<ArrearsModel>& rows, const QList<int>& ticked)
{
    ArrearsSelection selection;
    selection.setRows(rows);
    for (int index : ticked)
        selection.toggle(index);
    return selection;
}

} // namespace

TEST(ArrearsSelectionTest, TotalsAndIdsOfTheTickedRows)
{
    struct Case
    {
        QList<ArrearsModel> rows;
        QList<int> ticked; // in ticking order
        // The expected total text: grouped by thousands, always with two decimals.
        const char* total;
        // The expected ids: comma-joined, no spaces.
        const char* ids;
    };
    // Mixed price types: the string "12.5" and the number 1000 both count, 12.50 + 1000.00 =
    // 1,012.50.
    const QList<ArrearsModel> two{row(QStringLiteral("12.5"), 7), row(1000, 9)};
    // 1,234,567.8 shows as 1,234,567.80; an empty or untouched list shows 0.00 and no ids.
    const Case cases[] = {
        {two, {1, 0}, "1,012.50", "7,9"}, // list order, not ticking order
        {two, {1}, "1,000.00", "9"},
        {two, {}, "0.00", ""},
        {{row(QJsonValue::Null, 3), row(QStringLiteral("0.70"), 4)}, {0, 1}, "0.70", "3,4"},         // null counts 0
        {{row(QStringLiteral("0.105"), 1), row(QStringLiteral("0.104"), 2)}, {0, 1}, "0.21", "1,2"}, // per row
        {{row(QStringLiteral("1234567.8"), 1)}, {0}, "1,234,567.80", "1"},
        {{}, {}, "0.00", ""},
    };
    for (const Case& c : cases) {
        // The expected total names the case in any failure message.
        SCOPED_TRACE(c.total);
        const ArrearsSelection selection = selectionOf(c.rows, c.ticked);
        EXPECT_EQ(selection.totalText(), QString::fromLatin1(c.total));
        EXPECT_EQ(selection.orderIds(), QString::fromLatin1(c.ids));
    }
}

TEST(ArrearsSelectionTest, SelectAllFollowsEveryTick)
{
    // Rows of 1 and 2 yuan, none ticked.
    ArrearsSelection selection = selectionOf({row(1, 1), row(2, 2)}, {});
    EXPECT_FALSE(selection.allSelected());
    selection.toggle(0);
    selection.toggle(1);
    EXPECT_TRUE(selection.allSelected());
    selection.toggle(0);
    EXPECT_FALSE(selection.allSelected());
    // Select-all ticks every row, giving 1 + 2 = 3.00.
    selection.setAllSelected(true);
    EXPECT_TRUE(selection.allSelected());
    EXPECT_EQ(selection.totalText(), QStringLiteral("3.00"));
    // Clearing select-all unticks every row, not just the flag.
    selection.setAllSelected(false);
    EXPECT_FALSE(selection.hasSelection());

    // A new list arrives unticked, whatever its records say.
    ArrearsModel ticked = row(5, 5);
    // The record already claims to be ticked; setRows must ignore that.
    ticked.setIsSelected(true);
    selection.setRows({ticked});
    EXPECT_FALSE(selection.hasSelection());

    // An empty list is never all ticked.
    ArrearsSelection empty;
    // Select-all on no rows leaves nothing to tick, and the total stays at zero.
    empty.setAllSelected(true);
    EXPECT_FALSE(empty.allSelected());
    EXPECT_EQ(empty.totalText(), QStringLiteral("0.00"));
}

TEST(ArrearsSelectionTest, PasswordFreeDecisionInFen)
{
    struct Case
    {
        const char* price;
        // The flag "1" turns password-free paying on; "0", "(null)" and "<null>" leave it off.
        const char* isFreePassword;
        // The limit is in yuan and compared in fen: 20 allows 20.00 but not 20.01, and 0.69
        // refuses 0.70.
        const char* freeMoney;
        bool free;
    };
    // An unreadable limit refuses 0.70 but allows 0.00, as a limit of nothing would.
    const Case cases[] = {
        {"20.00", "1", "20", true},       {"20.01", "1", "20", false},    {"0.70", "1", "0.70", true},
        {"0.70", "1", "0.69", false},     {"0.70", "0", "100", false},    {"0.70", "(null)", "100", false},
        {"0.70", "<null>", "100", false}, {"0.70", "1", "(null)", false}, {"0.00", "1", "<null>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " " + c.isFreePassword + " " + c.freeMoney);
        const ArrearsSelection selection = selectionOf({row(QString::fromLatin1(c.price), 1)}, {0});
        LMGetFreePayPass state;
        // Both fields are strings as the lookup answer sends them.
        state.isFreePassword = QString::fromLatin1(c.isFreePassword);
        state.freeMoney = QString::fromLatin1(c.freeMoney);
        EXPECT_EQ(selection.passesWithoutPassword(state), c.free);
    }
}

TEST(ArrearsSelectionTest, PaymentBodies)
{
    // Own: the last row's usercode even when only the first is ticked.
    const ArrearsSelection own = selectionOf(
        {row(QStringLiteral("12.5"), 7, QStringLiteral("13800138000")), row(1, 9, QStringLiteral("x"))}, {0});
    // For Own, usercode is taken from the last row even though only the first is ticked;
    // arresrstype "1" and type "1"; the price is the ticked total with two decimals, 12.50.
    EXPECT_EQ(own.paymentBody(ArrearsSelection::Payer::Own, QStringLiteral("13800138000"), QStringLiteral("135790")),
              (QJsonObject{{QStringLiteral("userphone"), QStringLiteral("13800138000")},
                           {QStringLiteral("usercode"), QStringLiteral("x")},
                           {QStringLiteral("arresrstype"), QStringLiteral("1")},
                           {QStringLiteral("type"), QStringLiteral("1")},
                           {QStringLiteral("arrearsorderids"), QStringLiteral("7")},
                           {QStringLiteral("price"), QStringLiteral("12.50")},
                           {QStringLiteral("paypassword"), QStringLiteral("135790")}}));

    // Proxy: the searched code and kind of the last row.
    for (const bool byPlate : {true, false}) {
        const QString code = byPlate ? QStringLiteral("澜A12345") : QStringLiteral("13900139000");
        // Every row carries the searched code and kind, as a proxy search leaves them.
        QList<ArrearsModel> rows{row(2, 3), row(3, 4)};
        for (ArrearsModel& r : rows) {
            r.setIsPlate(byPlate);
            r.setCode(code);
        }
        const ArrearsSelection proxy = selectionOf(rows, {0, 1});
        // For Proxy, arresrstype is "0", type is "2" for a plate and "1" for a phone, price is 2 +
        // 3 = 5.00, and an empty password is still sent.
        EXPECT_EQ(proxy.paymentBody(ArrearsSelection::Payer::Proxy, QStringLiteral("13800138000"), QString()),
                  (QJsonObject{{QStringLiteral("userphone"), QStringLiteral("13800138000")},
                               {QStringLiteral("usercode"), code},
                               {QStringLiteral("arresrstype"), QStringLiteral("0")},
                               {QStringLiteral("type"), byPlate ? QStringLiteral("2") : QStringLiteral("1")},
                               {QStringLiteral("arrearsorderids"), QStringLiteral("3,4")},
                               {QStringLiteral("price"), QStringLiteral("5.00")},
                               {QStringLiteral("paypassword"), QString()}}));
    }
}
