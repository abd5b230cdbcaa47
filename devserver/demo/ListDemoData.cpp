/*
 * Seeds the demo user's order lists: kHistoryRows finished rows in order_history and
 * kArrearsOrders unpaid rows in orders, each set through Store::seedOnce under its own key. Rows
 * cycle through kBerths, the statuses and the apply types by their index, with times counted back
 * from the server clock at the moment of seeding.
 */
#include "demo/ListDemoData.h"

#include "ServerClock.h"
#include "demo/DemoData.h"
#include "parking/Orders.h"
#include "store/Store.h"

namespace {

struct DemoBerth
{
    const char* berth;
    const char* section;
};

// Berths of the demo city that the history and arrears rows name.
constexpr DemoBerth kBerths[] = {
    {"100101", "CL0001"}, {"100202", "CL0002"}, {"100302", "CL0003"}, {"100404", "CL0004"}};
// Every kind of finished row, in turn.
constexpr int kStatuses[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
constexpr qint64 kHour = 3600;

bool seedHistory(Store& store)
{
    const qint64 now = ServerClock::nowSecs();
    for (int i = 0; i < ListDemoData::kHistoryRows; ++i) {
        const DemoBerth& berth = kBerths[i % std::size(kBerths)];
        // Each row ends seven hours before the one before it: row 0 seven hours ago, row 1
        // fourteen; stays cycle through 30, 60, 90, 120 and 150 minutes.
        const qint64 left = now - (i + 1) * 7 * kHour;
        const qint64 minutes = 30 * (i % 5 + 1);
        Store::Statement row(store, "INSERT INTO order_history(usercode, status, price_fen, actual_fen, minutes,"
                                    " berth_code, section_code, plate, entered_at, left_at, recorded_at)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // With nine statuses, the 48 rows repeat them: row 8 gets -1 and row 9 gets 0 again.
        row.bindText(1, DemoData::kUser).bindInt(2, kStatuses[i % std::size(kStatuses)]);
        // Amounts grow with the index: row 47 is priced at 6360 fen with 5370 fen actual.
        row.bindInt(3, 250 + 130 * i).bindInt(4, 200 + 110 * i).bindInt(5, minutes);
        row.bindText(6, QString::fromUtf8(berth.berth)).bindText(7, QString::fromUtf8(berth.section));
        // Odd rows take one plate and even rows the other.
        row.bindText(8, i % 2 ? QStringLiteral("澜B8K618") : QStringLiteral("澜A12345"));
        row.bindInt(9, left - minutes * 60).bindInt(10, left).bindInt(11, left);
        if (!row.run())
            return false;
    }
    return true;
}

bool seedArrears(Store& store)
{
    const qint64 now = ServerClock::nowSecs();
    const int applytypes[] = {Orders::kPreBuy, Orders::kPostPay, Orders::kAutoDeduction};
    for (int i = 0; i < ListDemoData::kArrearsOrders; ++i) {
        const DemoBerth& berth = kBerths[i % std::size(kBerths)];
        // Row 0 ends 22 hours ago and began 60 minutes before that; each later row ends 11 hours
        // earlier and stays 15 minutes longer.
        const qint64 left = now - (i + 2) * 11 * kHour;
        const qint64 entered = left - (60 + 15 * i) * 60;
        const int applytype = applytypes[i % std::size(applytypes)];
        Store::Statement row(store, "INSERT INTO orders(ocode, usercode, berth_code, section_code, plate, applytype,"
                                    " status, entered_at, left_at, paid_until, prepaid_minutes, paid_fen, arrears_fen,"
                                    " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        row.bindText(1, QStringLiteral("DEMO-AR-%1").arg(i + 1)).bindText(2, DemoData::kUser);
        row.bindText(3, QString::fromUtf8(berth.berth)).bindText(4, QString::fromUtf8(berth.section));
        row.bindText(5, QStringLiteral("澜A12345")).bindInt(6, applytype).bindInt(7, Orders::kArrears);
        // Only pre-buy orders get 60 prepaid minutes, with paid_until one hour after entry; for
        // the others both are 0.
        const qint64 prepaid = applytype == Orders::kPreBuy ? 60 : 0;
        row.bindInt(8, entered).bindInt(9, left).bindInt(10, prepaid ? entered + prepaid * 60 : 0);
        // The ledger holds no payment for these old stays, so they show nothing paid.
        row.bindInt(11, prepaid).bindInt(12, 0).bindInt(13, 150 + 75 * i).bindInt(14, entered);
        if (!row.run())
            return false;
    }
    return true;
}

} // namespace

bool ListDemoData::seed(Store& store)
{
    // The arrears orders are seeded only when the history succeeds.
    return store.seedOnce(QStringLiteral("demo-order-history"), seedHistory) &&
           store.seedOnce(QStringLiteral("demo-arrears-orders"), seedArrears);
}
