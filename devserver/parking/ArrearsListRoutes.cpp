#include "parking/ArrearsListRoutes.h"

#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/RateLimit.h"
#include "http/XToken.h"
#include "money/ArrearsRoutes.h"
#include "parking/Orders.h"
#include "store/Store.h"

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

namespace {

constexpr int kMaxPage = 1000000;

void recordList(Store& store, RateLimit& searches, const RequestParams& params, const httplib::Request& request,
                httplib::Response& response)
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
    // Anyone's plate or number may be searched, so one account may not search without end.
    if (!searches.admit(caller))
        return Envelope::failure(response, Envelope::kRefused, QString::fromUtf8(ArrearsListRoutes::kTooOften));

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
        // A plate seen on the street must not lead to its owner: another person's rows carry neither his
        // number nor his id (which would tie a plate to a number searched apart). They carry what the payer
        // needs, the stay and its amount; he names them by the searched code. The caller's own rows carry his
        // id, by which the page tells them apart.
        if (order->usercode == caller)
            row.insert(QStringLiteral("userid"), userid);
        else
            row.remove(QStringLiteral("usercode"));
        rows.append(row);
    }
    Envelope::page(response, rows, total, params.value(QStringLiteral("draw")));
}

} // namespace

bool ArrearsListRoutes::install(httplib::Server& server, Store& store, RateLimit& searches)
{
    AppMethod::get(
        server, AppMethod::ReadOnly{store}, "/traarrears/recordlist",
        [&store, &searches](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
            recordList(store, searches, params, request, response);
        });
    return true;
}
