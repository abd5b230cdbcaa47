/*
 * Reads and writes parking orders and the berth state they depend on, all through SQL on the
 * store. Every order query selects the columns of kColumns in one fixed order: readOrder maps them
 * back by position, and start reuses the same list, without id, for its INSERT. Reads take
 * store.read() and writes take store.lock(). carEnteredAt ends its read before it takes the
 * writer. start inserts under a placeholder ocode, rewrites the ocode once the row id is known,
 * and then marks the berth taken.
 */
#include "parking/Orders.h"

#include "ServerClock.h"
#include "parking/Lots.h"
#include "store/Store.h"

#include <QDateTime>
#include <QRegularExpression>

#include <functional>

namespace {

// The order here is binding: readOrder reads indices 0 to 15 in this order, and start drops the
// leading "id, " (four characters) and binds placeholders 1 to 15 to the remaining columns in
// turn.
constexpr const char* kColumns = "id, ocode, usercode, berth_code, section_code, plate, applytype, status, entered_at,"
                                 " left_at, paid_until, prepaid_minutes, paid_fen, arrears_fen, start_charge,"
                                 " created_at";

// Maps one row selected with kColumns by column index; any change to kColumns must be matched
// here.
Orders::Order readOrder(const Store::Statement& row)
{
    Orders::Order o;
    o.id = row.integer(0);
    o.ocode = row.text(1);
    o.usercode = row.text(2);
    o.berthCode = row.text(3);
    o.sectionCode = row.text(4);
    o.plate = row.text(5);
    o.applytype = int(row.integer(6));
    o.status = int(row.integer(7));
    o.enteredAt = row.integer(8);
    o.leftAt = row.integer(9);
    o.paidUntil = row.integer(10);
    o.prepaidMinutes = row.integer(11);
    o.paidFen = row.integer(12);
    o.arrearsFen = row.integer(13);
    o.startCharge = row.text(14);
    o.createdAt = row.integer(15);
    return o;
}

// Builds "SELECT <kColumns> FROM orders " followed by where, which carries the filter and any
// ORDER BY or LIMIT.
QByteArray select(const char* where)
{
    return QByteArrayLiteral("SELECT ") + kColumns + " FROM orders " + where;
}

// Runs one query under a read guard and lets bind fill its placeholders. Only the first row is
// read; when no row matches, the result is nullopt.
std::optional<Orders::Order> first(Store& store, const char* where, const std::function<void(Store::Statement&)>& bind)
{
    auto guard = store.read();
    const QByteArray sql = select(where);
    Store::Statement row(store, sql.constData());
    bind(row);
    if (!row.next())
        return std::nullopt;
    return readOrder(row);
}

} // namespace

// The anchored pattern accepts 2 to 7 digits with no leading zero, so "0", "6", "060" and "+60"
// fail before any number is parsed. With maxMinutes 240, "120" gives 120, "90" fails the
// whole-hour test, and "300" is over the limit.
std::optional<qint64> Orders::boughtMinutes(const QString& text, qint64 maxMinutes)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{1,6}")));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 minutes = text.toLongLong();
    if (minutes % 60 != 0 || minutes > maxMinutes)
        return std::nullopt;
    return minutes;
}

// A pre-buy with a bought end counts from paidUntil, and every other stay counts from its entry.
// Minutes are rounded down. With entry 1000, paidUntil 4600 and leftAt 5500, a pre-buy owes
// (5500-4600)/60 = 15 minutes. An order with leftAt 0 (still there) owes 0.
qint64 Orders::owedMinutes(const Order& order)
{
    const qint64 from = order.applytype == kPreBuy && order.paidUntil > 0 ? order.paidUntil : order.enteredAt;
    return order.leftAt > from ? (order.leftAt - from) / 60 : 0;
}

// Status 0 is kRunning.
std::optional<Orders::Order> Orders::running(Store& store, const QString& berthCode)
{
    return first(store, "WHERE berth_code = ? AND status = 0",
                 [&](Store::Statement& row) { row.bindText(1, berthCode); });
}

std::optional<Orders::Order> Orders::byId(Store& store, qint64 id)
{
    return first(store, "WHERE id = ?", [&](Store::Statement& row) { row.bindInt(1, id); });
}

// Newest first means by descending id. limit and offset go in as bound integers, so page n of size
// s is offset n*s.
QList<Orders::Order> Orders::ofUser(Store& store, const QString& usercode, int status, qint64 offset, int limit)
{
    auto guard = store.read();
    const QByteArray sql = select("WHERE usercode = ? AND status = ? ORDER BY id DESC LIMIT ? OFFSET ?");
    Store::Statement row(store, sql.constData());
    row.bindText(1, usercode).bindInt(2, status).bindInt(3, limit).bindInt(4, offset);
    QList<Order> list;
    while (row.next())
        list.append(readOrder(row));
    return list;
}

// Counts with the same filter as ofUser without paging, so the two together describe one list.
qint64 Orders::countOfUser(Store& store, const QString& usercode, int status)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT COUNT(*) FROM orders WHERE usercode = ? AND status = ?");
    row.bindText(1, usercode).bindInt(2, status);
    return row.next() ? row.integer(0) : 0;
}

QString Orders::sectionOf(Store& store, const QString& berthCode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT section_code FROM berths WHERE code = ?");
    row.bindText(1, berthCode);
    return row.next() ? row.text(0) : QString();
}

// Order of precedence: a running order's entry, then a staff-set arrived_at, then a demo entry
// derived from entered_minutes_ago. An unknown berth, or a berth with neither column set, has no
// car.
std::optional<qint64> Orders::carEnteredAt(Store& store, const QString& berthCode)
{
    auto guard = store.read();
    if (const auto order = running(store, berthCode))
        return order->enteredAt;
    qint64 demoEntry = 0;
    {
        Store::Statement row(store, "SELECT entered_minutes_ago, arrived_at FROM berths WHERE code = ?");
        row.bindText(1, berthCode);
        if (!row.next())
            return std::nullopt;
        // A car the staff brought keeps its own time.
        if (!row.isNull(1))
            return row.integer(1);
        if (row.isNull(0))
            return std::nullopt;
        // A demo car came in a fixed while before the minute it is first asked about; from then on it keeps
        // that entry, so that every answer and every price names the same time. Of two first askers, the one
        // that writes first sets it for both.
        demoEntry = Lots::demoEntry(row.integer(0));
    } // the read ends here, so that the read after the write below sees it
    // The writer is taken only after the read scope above has closed.
    auto write = store.lock();
    // The IS NULL conditions keep an entry that another caller fixed first, and keep a berth that
    // was cleared in the meantime unchanged.
    Store::Statement fix(store, "UPDATE berths SET arrived_at = ? WHERE code = ? AND arrived_at IS NULL"
                                " AND entered_minutes_ago IS NOT NULL");
    fix.bindInt(1, demoEntry).bindText(2, berthCode);
    Store::Statement fixed(store, "SELECT arrived_at FROM berths WHERE code = ?");
    fixed.bindText(1, berthCode);
    // Short-circuit order matters: the UPDATE runs before the read-back, so the read-back sees
    // whichever entry was stored. If either step fails, the freshly computed entry is returned
    // without being kept.
    if (!fix.run() || !fixed.next() || fixed.isNull(0))
        return demoEntry;
    return fixed.integer(0);
}

// A paid stay here is a berth row whose paid_minutes is set, which only the berth data itself
// provides.
bool Orders::hasPaidOrRunningStay(Store& store, const QString& berthCode)
{
    auto guard = store.read();
    if (running(store, berthCode))
        return true;
    Store::Statement row(store, "SELECT 1 FROM berths WHERE code = ? AND paid_minutes IS NOT NULL");
    row.bindText(1, berthCode);
    return row.next();
}

// A berth counts as free only when it has no demo car, no staff-set arrival, and no order with
// status 0.
int Orders::freeBerths(Store& store, const QString& sectionCode)
{
    auto guard = store.read();
    Store::Statement row(store,
                         "SELECT COUNT(*) FROM berths b WHERE b.section_code = ?"
                         " AND b.entered_minutes_ago IS NULL AND b.arrived_at IS NULL"
                         " AND NOT EXISTS (SELECT 1 FROM orders o WHERE o.berth_code = b.code AND o.status = 0)");
    row.bindText(1, sectionCode);
    return row.next() ? int(row.integer(0)) : 0;
}

Orders::Order Orders::start(Store& store, Order order)
{
    auto guard = store.lock();
    // One clock reading serves as the fallback entry, as createdAt, in the placeholder ocode and
    // as the date in the final ocode.
    const qint64 now = ServerClock::nowSecs();
    // A pre-buy brings the entry it was priced from; other stays start with the car's entry, or now.
    if (order.enteredAt <= 0)
        order.enteredAt = carEnteredAt(store, order.berthCode).value_or(now);
    order.createdAt = now;
    order.status = kRunning;
    // An unknown berth gives an empty section. The check below then returns before the insert
    // runs.
    order.sectionCode = sectionOf(store, order.berthCode);
    // A unique placeholder until the id is known.
    order.ocode = QStringLiteral("pending-%1-%2").arg(order.berthCode).arg(now);
    // Fifteen placeholders for the fifteen columns after id. left_at is bound to 0 because the car
    // is still there.
    const QByteArray sql = QByteArrayLiteral("INSERT INTO orders(") + QByteArray(kColumns).mid(4) +
                           ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    Store::Statement insert(store, sql.constData());
    insert.bindText(1, order.ocode).bindText(2, order.usercode).bindText(3, order.berthCode);
    insert.bindText(4, order.sectionCode).bindText(5, order.plate).bindInt(6, order.applytype);
    insert.bindInt(7, order.status).bindInt(8, order.enteredAt).bindInt(9, 0).bindInt(10, order.paidUntil);
    insert.bindInt(11, order.prepaidMinutes).bindInt(12, order.paidFen).bindInt(13, order.arrearsFen);
    insert.bindText(14, order.startCharge).bindInt(15, order.createdAt);
    if (order.sectionCode.isEmpty() || !insert.run())
        return Order{};
    // The final ocode is "CL", the day in the server's zone as yyyyMMdd, and the id padded to
    // eight digits. For example, id 42 ends in "00000042".
    order.id = store.lastInsertId();
    order.ocode = QStringLiteral("CL%1%2")
                      .arg(QDateTime::fromSecsSinceEpoch(now, ServerClock::zone()).toString(QStringLiteral("yyyyMMdd")))
                      .arg(order.id, 8, 10, QLatin1Char('0'));
    Store::Statement code(store, "UPDATE orders SET ocode = ? WHERE id = ?");
    code.bindText(1, order.ocode).bindInt(2, order.id);
    // A berth without a car is taken from now on.
    Store::Statement berth(store, "UPDATE berths SET entered_minutes_ago = 0 WHERE code = ?"
                                  " AND entered_minutes_ago IS NULL");
    berth.bindText(1, order.berthCode);
    // A failure here returns an empty order after the row was already inserted.
    if (!code.run() || !berth.run())
        return Order{};
    return order;
}

// Writes status, left_at, paid_until, prepaid_minutes, paid_fen and arrears_fen by id. Code, user,
// berth, plate and times of entry and creation stay as inserted.
bool Orders::update(Store& store, const Order& order)
{
    auto guard = store.lock();
    Store::Statement write(store, "UPDATE orders SET status = ?, left_at = ?, paid_until = ?, prepaid_minutes = ?,"
                                  " paid_fen = ?, arrears_fen = ? WHERE id = ?");
    write.bindInt(1, order.status).bindInt(2, order.leftAt).bindInt(3, order.paidUntil);
    write.bindInt(4, order.prepaidMinutes).bindInt(5, order.paidFen).bindInt(6, order.arrearsFen);
    write.bindInt(7, order.id);
    return write.run();
}

// Clearing all three columns makes carEnteredAt answer none, stops hasPaidOrRunningStay from
// seeing a paid stay, and lets freeBerths count the berth again once no order is running on it.
bool Orders::clearBerth(Store& store, const QString& berthCode)
{
    auto guard = store.lock();
    Store::Statement write(store, "UPDATE berths SET entered_minutes_ago = NULL, paid_minutes = NULL,"
                                  " arrived_at = NULL WHERE code = ?");
    write.bindText(1, berthCode);
    return write.run();
}

// Clears paid_minutes, so hasPaidOrRunningStay no longer sees a demo paid stay.
// entered_minutes_ago is left as it is, but carEnteredAt prefers arrived_at over it.
bool Orders::carArrives(Store& store, const QString& berthCode, qint64 arrivedAt)
{
    auto guard = store.lock();
    Store::Statement write(store, "UPDATE berths SET arrived_at = ?, paid_minutes = NULL WHERE code = ?");
    write.bindInt(1, arrivedAt).bindText(2, berthCode);
    return write.run();
}
