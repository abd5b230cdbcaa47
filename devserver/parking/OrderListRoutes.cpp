#include "parking/OrderListRoutes.h"

#include "demo/ListDemoData.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "money/Accounts.h"
#include "money/ArrearsRoutes.h"
#include "money/Ledger.h"
#include "parking/Orders.h"
#include "store/Store.h"

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr int kMaxPageLength = 1000;
constexpr int kMaxPage = 1000000;

struct Page
{
    QString usercode;
    int number = 0;
    int length = 0;
};

// The user and the page of a list request; none (and the answer written) when they fail the checks.
std::optional<Page> readPage(Store& store, const RequestParams& params, const httplib::Request& request,
                             httplib::Response& response)
{
    Page page;
    page.usercode = params.value(QStringLiteral("usercode"));
    bool numberOk = false;
    bool lengthOk = false;
    page.number = params.value(QStringLiteral("start")).toInt(&numberOk);
    page.length = params.value(QStringLiteral("length")).toInt(&lengthOk);
    if (page.usercode.isEmpty() || !numberOk || !lengthOk || page.number < 0 || page.number > kMaxPage ||
        page.length < 1 || page.length > kMaxPageLength) {
        Envelope::badParams(response);
        return std::nullopt;
    }
    if (!XToken::allows(store, request, page.usercode)) {
        Envelope::tokenFailure(response);
        return std::nullopt;
    }
    return page;
}

qint64 firstRow(const Page& page)
{
    return qint64(page.number) * page.length;
}

QJsonObject finishedRow(const Orders::Order& order, int status, qint64 priceFen, qint64 actualFen, qint64 minutes,
                        qint64 at, const QString& sectionName, const QString& sectionAddress)
{
    return QJsonObject{{QStringLiteral("status"), status},
                       {QStringLiteral("userid"), order.usercode},
                       {QStringLiteral("usercode"), order.usercode},
                       {QStringLiteral("plate"), order.plate},
                       {QStringLiteral("berthcode"), order.berthCode},
                       {QStringLiteral("price"), Accounts::yuanText(priceFen)},
                       {QStringLiteral("actualprice"), Accounts::yuanText(actualFen)},
                       {QStringLiteral("recordtime"), at * 1000},
                       {QStringLiteral("sectionname"), sectionName},
                       {QStringLiteral("seationaddress"), sectionAddress},
                       {QStringLiteral("prepaytimelength"), minutes},
                       {QStringLiteral("ocode"), order.ocode},
                       {QStringLiteral("berthstarttime"), order.enteredAt * 1000},
                       {QStringLiteral("berthendtime"),
                        order.leftAt > 0 ? QJsonValue(order.leftAt * 1000) : QJsonValue(QJsonValue::Null)}};
}

// The row kind of a payment for an order.
int paymentStatus(const QString& kind, int applytype)
{
    if (kind == QLatin1String(Ledger::kPreBuy))
        return 0;
    if (kind == QLatin1String(Ledger::kRenewal))
        return 3;
    if (kind == QLatin1String(Ledger::kDeduction))
        return 5;
    // Arrears: a pre-buy's overtime; the fee of a post-paid stay, or of an automatic-deduction one the wallet
    // did not pay, is the stay's own fee paid afterwards.
    return applytype == Orders::kPreBuy ? 4 : 1;
}

// A row's place in a list read newest first: its time, then its id.
struct RowKey
{
    qint64 at = 0;
    qint64 id = 0;
    bool operator==(const RowKey&) const = default;
};

// Where a page of the finished list begins in each of the two lists it merges (none: that list is done),
// and the state of the whole list it was found in.
struct FinishedCursor
{
    std::optional<RowKey> payment;
    std::optional<RowKey> past;
    qint64 total = 0;
    std::optional<RowKey> newestPayment;
    std::optional<RowKey> newestPast;
};

// A list's rows newest first by time, then id: from the start, or from a row on (?2 its time, ?3 its id). The
// rows from a row on are those of its time up to its id, then those before its time, each part a search on
// the list's index (one condition on both columns would search by the time alone, and a thousand rows of one
// second would be stepped over one by one).
QByteArray newestFirst(const QString& select, const char* at, const char* id, int atColumn, int idColumn, bool fromRow)
{
    if (!fromRow)
        return (select + QStringLiteral(" ORDER BY %1 DESC, %2 DESC").arg(QLatin1String(at), QLatin1String(id)))
            .toUtf8();
    return (select + QStringLiteral(" AND %1 = ?2 AND %2 <= ?3 UNION ALL ").arg(QLatin1String(at), QLatin1String(id)) +
            select +
            QStringLiteral(" AND %1 < ?2 ORDER BY %2 DESC, %3 DESC").arg(QLatin1String(at)).arg(atColumn).arg(idColumn))
        .toUtf8();
}

// The user's payments for orders, newest first (the ledger's payment index read backwards), from the row
// `from` on when it is given.
class PaymentRows
{
public:
    PaymentRows(Store& store, const QString& usercode, std::optional<RowKey> from = std::nullopt)
        : m_sql(newestFirst(QStringLiteral("SELECT m.at, m.kind, m.amount_fen, o.applytype, o.usercode, o.plate,"
                                           " o.berth_code, o.ocode, o.entered_at, o.left_at, m.minutes, s.name,"
                                           " s.address, m.id FROM movements m JOIN orders o ON o.id = m.order_id"
                                           " LEFT JOIN sections s ON s.code = o.section_code"
                                           " WHERE m.usercode = ?1 AND %1")
                                .arg(QLatin1String(Ledger::kPaymentTerms)),
                            "m.at", "m.id", 1, 14, from.has_value()))
        , m_row(store, m_sql.constData())
    {
        m_row.bindText(1, usercode);
        if (from)
            m_row.bindInt(2, from->at).bindInt(3, from->id);
        m_more = m_row.next();
    }

    bool more() const { return m_more; }
    qint64 at() const { return m_row.integer(0); }
    std::optional<RowKey> key() const { return m_more ? std::optional(RowKey{at(), m_row.integer(13)}) : std::nullopt; }
    void skip() { m_more = m_row.next(); }
    QJsonObject take()
    {
        Orders::Order paid;
        paid.applytype = int(m_row.integer(3));
        paid.usercode = m_row.text(4);
        paid.plate = m_row.text(5);
        paid.berthCode = m_row.text(6);
        paid.ocode = m_row.text(7);
        paid.enteredAt = m_row.integer(8);
        paid.leftAt = m_row.integer(9);
        const qint64 fen = -m_row.integer(2);
        QJsonObject row = finishedRow(paid, paymentStatus(m_row.text(1), paid.applytype), fen, fen, m_row.integer(10),
                                      at(), m_row.text(11), m_row.text(12));
        skip();
        return row;
    }

private:
    QByteArray m_sql;
    Store::Statement m_row;
    bool m_more = false;
};

// The user's past rows of every status, newest first, from the row `from` on when it is given.
class HistoryRows
{
public:
    HistoryRows(Store& store, const QString& usercode, std::optional<RowKey> from = std::nullopt)
        : m_usercode(usercode)
        , m_sql(newestFirst(QStringLiteral("SELECT h.id, h.status, h.price_fen, h.actual_fen, h.minutes, h.berth_code,"
                                           " h.plate, h.entered_at, h.left_at, h.recorded_at, s.name, s.address"
                                           " FROM order_history h LEFT JOIN sections s ON s.code = h.section_code"
                                           " WHERE h.usercode = ?1"),
                            "h.recorded_at", "h.id", 10, 1, from.has_value()))
        , m_row(store, m_sql.constData())
    {
        m_row.bindText(1, usercode);
        if (from)
            m_row.bindInt(2, from->at).bindInt(3, from->id);
        m_more = m_row.next();
    }

    bool more() const { return m_more; }
    qint64 at() const { return m_row.integer(9); }
    std::optional<RowKey> key() const { return m_more ? std::optional(RowKey{at(), m_row.integer(0)}) : std::nullopt; }
    void skip() { m_more = m_row.next(); }
    QJsonObject take()
    {
        Orders::Order past;
        past.usercode = m_usercode;
        past.ocode = QStringLiteral("H%1").arg(m_row.integer(0));
        past.berthCode = m_row.text(5);
        past.plate = m_row.text(6);
        past.enteredAt = m_row.integer(7);
        past.leftAt = m_row.integer(8);
        QJsonObject row = finishedRow(past, int(m_row.integer(1)), m_row.integer(2), m_row.integer(3), m_row.integer(4),
                                      at(), m_row.text(10), m_row.text(11));
        skip();
        return row;
    }

private:
    QString m_usercode;
    QByteArray m_sql;
    Store::Statement m_row;
    bool m_more = false;
};

// Where the next page of a finished list begins, kept as each page ends: the app asks for its pages in turn
// ("load more"), and the next page then starts at its first row on the indexes instead of stepping over
// every row above it. A kept place counts only while the list is as it was (the same count, the same
// newest rows); else the page is found by its number, as before. At most kMaxKept places are kept.
class FinishedCursors
{
public:
    std::optional<FinishedCursor> find(const Page& page)
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_kept.find(keyOf(page));
        return found == m_kept.end() ? std::nullopt : std::optional(found->second);
    }
    void keep(const Page& page, const FinishedCursor& cursor)
    {
        std::lock_guard guard(m_mutex);
        if (m_kept.size() >= kMaxKept)
            m_kept.clear();
        m_kept[keyOf(page)] = cursor;
    }

private:
    static constexpr size_t kMaxKept = 4096;
    static std::string keyOf(const Page& page)
    {
        return QStringLiteral("%1/%2/%3").arg(page.usercode).arg(page.length).arg(page.number).toStdString();
    }

    std::mutex m_mutex;
    std::map<std::string, FinishedCursor> m_kept;
};

// One page of the payments and the past rows together, newest first (at one time, past rows first), read
// from both in order: a page costs its own rows, and, unless it follows the page before it, those above it.
void finishedPage(Store& store, FinishedCursors& cursors, const RequestParams& params, const Page& page,
                  httplib::Response& response)
{
    Store::Statement history(store, "SELECT COUNT(*) FROM order_history WHERE usercode = ?");
    history.bindText(1, page.usercode);
    FinishedCursor now;
    now.total = Ledger::spent(store, page.usercode).payments + (history.next() ? history.integer(0) : 0);
    now.newestPayment = PaymentRows(store, page.usercode).key();
    now.newestPast = HistoryRows(store, page.usercode).key();
    std::optional<FinishedCursor> kept = cursors.find(page);
    if (kept &&
        (kept->total != now.total || kept->newestPayment != now.newestPayment || kept->newestPast != now.newestPast))
        kept.reset();
    // A list the page before read to its end is asked for no one's rows.
    const bool paymentsDone = kept && !kept->payment;
    const bool pastDone = kept && !kept->past;
    PaymentRows payments(store, paymentsDone ? QStringLiteral("") : page.usercode, kept ? kept->payment : std::nullopt);
    HistoryRows past(store, pastDone ? QStringLiteral("") : page.usercode, kept ? kept->past : std::nullopt);
    QJsonArray rows;
    const qint64 from = kept ? 0 : firstRow(page);
    for (qint64 index = 0; index < from + page.length && (payments.more() || past.more()); ++index) {
        const bool pastFirst = past.more() && (!payments.more() || past.at() >= payments.at());
        if (index < from)
            pastFirst ? past.skip() : payments.skip();
        else
            rows.append(pastFirst ? past.take() : payments.take());
    }
    FinishedCursor next = now;
    next.payment = payments.key();
    next.past = past.key();
    if (page.number < kMaxPage)
        cursors.keep(Page{page.usercode, page.number + 1, page.length}, next);
    Envelope::page(response, rows, now.total, params.value(QStringLiteral("draw")));
}

void runningPage(Store& store, const RequestParams& params, const Page& page, httplib::Response& response)
{
    QJsonArray rows;
    for (const Orders::Order& order :
         Orders::ofUser(store, page.usercode, Orders::kRunning, firstRow(page), page.length))
        rows.append(ArrearsRoutes::orderRecord(store, order));
    Envelope::page(response, rows, Orders::countOfUser(store, page.usercode, Orders::kRunning),
                   params.value(QStringLiteral("draw")));
}

void consumeTotal(Store& store, const RequestParams& params, const httplib::Request& request,
                  httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("phoneNum"));
    if (usercode.isEmpty())
        return Envelope::badParams(response);
    if (!XToken::allows(store, request, usercode))
        return Envelope::tokenFailure(response);
    qint64 paid = Ledger::spent(store, usercode).fen;
    {
        // The past rows of the finished list count too: what was paid for a stay (pre-buy, post-paid fee,
        // renewal, overtime arrears, automatic deduction), so that the total agrees with the list.
        auto guard = store.read();
        Store::Statement history(store, "SELECT COALESCE(SUM(actual_fen), 0) FROM order_history"
                                        " WHERE usercode = ? AND status IN (0, 1, 3, 4, 5)");
        history.bindText(1, usercode);
        if (history.next())
            paid += history.integer(0);
    }
    Envelope::success(response,
                      QJsonObject{{QStringLiteral("consume"), Accounts::yuanText(paid)},
                                  {QStringLiteral("sum"), Accounts::yuanText(Ledger::balance(store, usercode))}},
                      QStringLiteral("查询成功"));
}

} // namespace

bool OrderListRoutes::install(httplib::Server& server, Store& store)
{
    if (!ListDemoData::seed(store))
        return false;
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/traarrears/orderrecordlist",
                   [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
                       if (const std::optional<Page> page = readPage(store, params, request, response))
                           runningPage(store, params, *page, response);
                   });
    auto cursors = std::make_shared<FinishedCursors>();
    AppMethod::get(
        server, AppMethod::ReadOnly{store}, "/traacom/orderlist",
        [&store, cursors](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
            if (const std::optional<Page> page = readPage(store, params, request, response))
                finishedPage(store, *cursors, params, *page, response);
        });
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/consume/total",
                   [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
                       consumeTotal(store, params, request, response);
                   });
    return true;
}
