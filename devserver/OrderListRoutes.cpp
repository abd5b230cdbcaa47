/*
 * Serves three app routes over the store: a user's running orders, a user's finished payments, and
 * a user's total paid together with the balance. The two lists share readPage, which checks the
 * user, the page parameters and the token and writes any failure answer itself. They also share
 * answerPage, which slices the full list into one page and sends it with the whole count and the
 * request's "draw" value. The finished list merges order-linked debits from the ledger with rows
 * of order_history, newest first. consumeTotal sums the same two sources.
 */
#include "OrderListRoutes.h"

#include "Accounts.h"
#include "AppMethod.h"
#include "ArrearsRoutes.h"
#include "Envelope.h"
#include "Ledger.h"
#include "ListDemoData.h"
#include "Orders.h"
#include "Store.h"
#include "XToken.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

#include <httplib.h>

namespace {

// These bounds cap page size and page index; the first row index is computed in qint64 anyway.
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
    // "start" is read as a page number, not a row offset: start=2 with length=10 asks for rows 20
    // to 29.
    page.number = params.value(QStringLiteral("start")).toInt(&numberOk);
    page.length = params.value(QStringLiteral("length")).toInt(&lengthOk);
    // A value that does not parse as an integer fails here just as an out-of-range one does.
    if (page.usercode.isEmpty() || !numberOk || !lengthOk || page.number < 0 || page.number > kMaxPage ||
        page.length < 1 || page.length > kMaxPageLength) {
        Envelope::failure(response, Envelope::kBadParams, QStringLiteral("请求参数错误"));
        return std::nullopt;
    }
    // The parameters are checked before the token, so malformed input gets kBadParams even without
    // a valid token.
    if (!XToken::allows(store, request, page.usercode)) {
        Envelope::tokenFailure(response);
        return std::nullopt;
    }
    return page;
}

void answerPage(httplib::Response& response, const RequestParams& params, const Page& page, const QJsonArray& all)
{
    QJsonArray rows;
    // For example, page 2 of length 10 gives from = 20 and rows 20 to 29. A page past the end
    // yields an empty rows array.
    const qint64 from = qint64(page.number) * page.length;
    for (qint64 i = from; i < all.size() && i < from + page.length; ++i)
        rows.append(all.at(i));
    // The count sent is the length of the whole list, not of the page.
    Envelope::page(response, rows, all.size(), params.value(QStringLiteral("draw")));
}

QPair<QString, QString> sectionOf(Store& store, const QString& code)
{
    Store::Statement row(store, "SELECT name, address FROM sections WHERE code = ?");
    row.bindText(1, code);
    // An unknown section code gives two empty strings, so the row shows an empty name and address.
    return row.next() ? QPair<QString, QString>{row.text(0), row.text(1)} : QPair<QString, QString>{};
}

struct Finished
{
    // The time the rows are sorted by.
    qint64 at = 0;
    // An increasing counter assigned as rows are appended; it breaks ties between equal times.
    qint64 id = 0;
    QJsonObject row;
};

QJsonObject finishedRow(Store& store, const Orders::Order& order, int status, qint64 priceFen, qint64 actualFen,
                        qint64 minutes, qint64 at)
{
    const auto [name, address] = sectionOf(store, order.sectionCode);
    // Times are sent in milliseconds. berthendtime is null while leftAt is 0 or less.
    return QJsonObject{{QStringLiteral("status"), status},
                       {QStringLiteral("userid"), order.usercode},
                       {QStringLiteral("usercode"), order.usercode},
                       {QStringLiteral("plate"), order.plate},
                       {QStringLiteral("berthcode"), order.berthCode},
                       {QStringLiteral("price"), Accounts::yuanText(priceFen)},
                       {QStringLiteral("actualprice"), Accounts::yuanText(actualFen)},
                       {QStringLiteral("recordtime"), at * 1000},
                       {QStringLiteral("sectionname"), name},
                       {QStringLiteral("seationaddress"), address},
                       {QStringLiteral("prepaytimelength"), minutes},
                       {QStringLiteral("ocode"), order.ocode},
                       {QStringLiteral("berthstarttime"), order.enteredAt * 1000},
                       {QStringLiteral("berthendtime"),
                        order.leftAt > 0 ? QJsonValue(order.leftAt * 1000) : QJsonValue(QJsonValue::Null)}};
}

// The row kind of a payment for an order; none for movements that are not one.
std::optional<int> paymentStatus(const Ledger::Movement& movement, const Orders::Order& order)
{
    // Pre-buy maps to 0, renewal to 3 and deduction to 5. Arrears map to 1 on post-paid orders and
    // to 4 otherwise. Any other kind is not a payment row.
    if (movement.kind == QLatin1String(Ledger::kPreBuy))
        return 0;
    if (movement.kind == QLatin1String(Ledger::kRenewal))
        return 3;
    if (movement.kind == QLatin1String(Ledger::kDeduction))
        return 5;
    if (movement.kind == QLatin1String(Ledger::kArrears))
        return order.applytype == Orders::kPostPay ? 1 : 4;
    return std::nullopt;
}

QJsonArray finishedRows(Store& store, const QString& usercode)
{
    QList<Finished> rows;
    qint64 order = 0;
    for (const Ledger::Movement& movement : Ledger::movements(store, usercode)) {
        // Only debits tied to an order are kept; credits and orderless rows are skipped.
        if (movement.orderId <= 0 || movement.amountFen >= 0)
            continue;
        const std::optional<Orders::Order> paid = Orders::byId(store, movement.orderId);
        // A movement whose order no longer exists is dropped from the list.
        if (!paid)
            continue;
        const std::optional<int> status = paymentStatus(movement, *paid);
        if (!status)
            continue;
        // Price and actual price are both the paid amount with its sign flipped: a movement of
        // -500 shows 500 fen in both fields.
        rows.append({movement.at, ++order,
                     finishedRow(store, *paid, *status, -movement.amountFen, -movement.amountFen, paid->prepaidMinutes,
                                 movement.at)});
    }
    Store::Statement history(store, "SELECT id, status, price_fen, actual_fen, minutes, berth_code, section_code,"
                                    " plate, entered_at, left_at, recorded_at FROM order_history WHERE usercode = ?");
    history.bindText(1, usercode);
    while (history.next()) {
        Orders::Order past;
        past.usercode = usercode;
        // History rows get the ocode "H" followed by their history id, so id 7 gives "H7".
        past.ocode = QStringLiteral("H%1").arg(history.integer(0));
        past.berthCode = history.text(5);
        past.sectionCode = history.text(6);
        past.plate = history.text(7);
        past.enteredAt = history.integer(8);
        past.leftAt = history.integer(9);
        // History rows keep their stored status, price, actual fee and minutes.
        rows.append({history.integer(10), ++order,
                     finishedRow(store, past, int(history.integer(1)), history.integer(2), history.integer(3),
                                 history.integer(4), history.integer(10))});
    }
    // Rows are sorted newest first. At equal times the higher counter comes first, so history
    // rows, appended after ledger rows, precede ledger rows with the same time. The counters are
    // unique, so every tie is resolved.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Finished& a, const Finished& b) { return a.at != b.at ? a.at > b.at : a.id > b.id; });
    QJsonArray answer;
    for (const Finished& row : std::as_const(rows))
        answer.append(row.row);
    return answer;
}

void consumeTotal(Store& store, const RequestParams& params, const httplib::Request& request,
                  httplib::Response& response)
{
    // This route reads the user from "phoneNum", not from "usercode".
    const QString usercode = params.value(QStringLiteral("phoneNum"));
    if (usercode.isEmpty())
        return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("请求参数错误"));
    if (!XToken::allows(store, request, usercode))
        return Envelope::tokenFailure(response);
    // One lock covers both sums and the balance, so all three are read together.
    auto guard = store.lock();
    qint64 paid = 0;
    for (const Ledger::Movement& movement : Ledger::movements(store, usercode)) {
        // Debits are negative, so subtracting them adds their size: movements of -500 and -300
        // give paid = 800.
        if (movement.amountFen < 0 && movement.orderId > 0)
            paid -= movement.amountFen;
    }
    // The past rows of the finished list count too: what was paid for a stay (pre-buy, post-paid fee, renewal,
    // overtime arrears, automatic deduction), so that the total agrees with the list.
    Store::Statement history(store, "SELECT COALESCE(SUM(actual_fen), 0) FROM order_history"
                                    " WHERE usercode = ? AND status IN (0, 1, 3, 4, 5)");
    history.bindText(1, usercode);
    // COALESCE makes the sum 0 when there are no history rows.
    if (history.next())
        paid += history.integer(0);
    Envelope::success(response,
                      QJsonObject{{QStringLiteral("consume"), Accounts::yuanText(paid)},
                                  {QStringLiteral("sum"), Accounts::yuanText(Ledger::balance(store, usercode))}},
                      QStringLiteral("查询成功"));
}

} // namespace

bool OrderListRoutes::install(httplib::Server& server, Store& store)
{
    // The demo list tables are made and seeded before any route is installed, and a failure of
    // either stops installation.
    if (!ListDemoData::installSchema(store) || !ListDemoData::seed(store))
        return false;
    AppMethod::get(server, store, "/traarrears/orderrecordlist",
                   [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
                       const std::optional<Page> page = readPage(store, params, request, response);
                       if (!page)
                           return;
                       QJsonArray rows;
                       for (const Orders::Order& order : Orders::ofUser(store, page->usercode)) {
                           // Only running orders appear in the arrears record list, each in the
                           // form ArrearsRoutes::orderRecord builds.
                           if (order.status == Orders::kRunning)
                               rows.append(ArrearsRoutes::orderRecord(store, order));
                       }
                       answerPage(response, params, *page, rows);
                   });
    AppMethod::get(server, store, "/traacom/orderlist",
                   [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
                       const std::optional<Page> page = readPage(store, params, request, response);
                       // readPage has already written its failure answer, so nothing more is done
                       // when it returns none.
                       if (page)
                           answerPage(response, params, *page, finishedRows(store, page->usercode));
                   });
    AppMethod::get(server, store, "/consume/total",
                   [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
                       consumeTotal(store, params, request, response);
                   });
    return true;
}
