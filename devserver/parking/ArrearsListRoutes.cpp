#include "parking/ArrearsListRoutes.h"

#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "money/ArrearsRoutes.h"
#include "parking/Orders.h"
#include "store/Store.h"

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

namespace {

constexpr int kMaxPage = 1000000;

void recordList(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("usercode"));
    const QString plate = params.value(QStringLiteral("plate"));
    bool pageOk = false;
    bool lengthOk = false;
    const int page = params.value(QStringLiteral("start")).toInt(&pageOk);
    const int length = params.value(QStringLiteral("length")).toInt(&lengthOk);
    // Exactly one of the two names whose arrears are asked for.
    if (usercode.isEmpty() == plate.isEmpty() || usercode.size() > 32 || plate.size() > 16 || !pageOk || !lengthOk ||
        page < 0 || page > kMaxPage || length < 1 || length > ArrearsListRoutes::kMaxPageLength)
        return Envelope::badParams(response);
    const QString caller = XToken::verifiedAccount(store, request);
    if (caller.isEmpty())
        return Envelope::tokenFailure(response);

    const bool byPlate = !plate.isEmpty();
    const QString key = byPlate ? plate : usercode;
    Store::Statement count(store, byPlate ? "SELECT COUNT(*) FROM orders WHERE plate = ? AND status = 4"
                                            " AND arrears_fen > 0"
                                          : "SELECT COUNT(*) FROM orders WHERE usercode = ? AND status = 4"
                                            " AND arrears_fen > 0");
    count.bindText(1, key);
    const qint64 total = count.next() ? count.integer(0) : 0;
    Store::Statement ids(store, byPlate ? "SELECT o.id, u.userid FROM orders o LEFT JOIN users u ON"
                                          " u.usercode = o.usercode WHERE o.plate = ? AND o.status = 4 AND"
                                          " o.arrears_fen > 0 ORDER BY o.id DESC LIMIT ? OFFSET ?"
                                        : "SELECT o.id, u.userid FROM orders o LEFT JOIN users u ON"
                                          " u.usercode = o.usercode WHERE o.usercode = ? AND o.status = 4 AND"
                                          " o.arrears_fen > 0 ORDER BY o.id DESC LIMIT ? OFFSET ?");
    ids.bindText(1, key).bindInt(2, length).bindInt(3, qint64(page) * length);
    QList<QPair<qint64, QJsonValue>> found;
    while (ids.next())
        found.append({ids.integer(0), ids.isNull(1) ? QJsonValue() : QJsonValue(ids.integer(1))});
    QJsonArray rows;
    for (const auto& [id, userid] : found) {
        const std::optional<Orders::Order> order = Orders::byId(store, id);
        if (!order)
            continue;
        QJsonObject row = ArrearsRoutes::orderRecord(store, *order);
        row.insert(QStringLiteral("userid"), userid);
        // A plate seen on the street must not give its owner's phone number: another person's rows carry
        // none (the payer names them by the searched code; "userid" tells own rows from others').
        if (order->usercode != caller)
            row.remove(QStringLiteral("usercode"));
        rows.append(row);
    }
    Envelope::page(response, rows, total, params.value(QStringLiteral("draw")));
}

} // namespace

bool ArrearsListRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/traarrears/recordlist",
                   [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
                       recordList(store, params, request, response);
                   });
    return true;
}
