/*
 * Registers the staff-only POST routes under kPrefix that move cars onto and off berths, credit a
 * user's balance and switch a user's automatic deduction, and implements the leave and arrive
 * steps two of them use. Every route goes through route, which holds the store lock for the whole
 * request and answers an unreadable body before the handler runs. Handlers first check that the
 * berth or user exists, then call leave or arrive. A non-empty text from those becomes a kRefused
 * failure, and an empty one a success. leave and arrive take the store lock themselves, so they
 * can also be called outside a route.
 */
#include "parking/StaffRoutes.h"

#include "ServerClock.h"
#include "accounts/Users.h"
#include "http/Envelope.h"
#include "http/RequestParams.h"
#include "money/Accounts.h"
#include "money/Ledger.h"
#include "money/Tariff.h"
#include "parking/Lots.h"
#include "parking/Orders.h"
#include "store/Store.h"

#include <QDateTime>
#include <QJsonObject>

#include <httplib.h>

namespace {

using Handler = std::function<void(const RequestParams&, httplib::Response&)>;

// Registers path under kPrefix. The lambda keeps a reference to store, so the store must outlive
// the server, and the lock taken per request keeps handlers from interleaving.
void route(httplib::Server& server, Store& store, const char* path, Handler handler)
{
    server.Post(std::string(StaffRoutes::kPrefix) + path,
                [&store, handler](const httplib::Request& request, httplib::Response& response) {
                    auto guard = store.lock();
                    const auto params = RequestParams::read(request);
                    if (!params)
                        return Envelope::badFormat(response);
                    handler(*params, response);
                });
}

// The time given under key ("yyyy-MM-dd HH:mm:ss", the server's zone), or now when none is given; none when
// the given one does not read.
std::optional<qint64> timeOrNow(const RequestParams& params, const char* key)
{
    // An absent key means now. A present key that does not read gives none, which the routes
    // answer with badParams rather than falling back to now.
    const QString name = QString::fromLatin1(key);
    if (!params.has(name))
        return ServerClock::nowSecs();
    return Lots::readDateTime(params.value(name));
}

} // namespace

QString StaffRoutes::leave(Store& store, const QString& berthCode, qint64 leftAt)
{
    auto guard = store.lock();
    // No entry time means the berth is empty, so there is nothing to end.
    const std::optional<qint64> entered = Orders::carEnteredAt(store, berthCode);
    if (!entered)
        return QStringLiteral("泊位上没有车辆");
    if (leftAt < *entered)
        return QStringLiteral("驶离时间早于驶入时间");
    // The tariff prices at most a month of hours.
    if (leftAt - *entered > Tariff::kMaxStaySecs)
        return QStringLiteral("停车时长超出范围");

    // The transaction starts only after every check that can refuse without writing. The order
    // update, the debit and the berth clearing all commit together at the end.
    Ledger::Transaction transaction(store);
    // A berth can hold a car with no running order, for example one the staff brought on that
    // nobody paid for. Then the berth is only cleared.
    if (std::optional<Orders::Order> order = Orders::running(store, berthCode)) {
        order->leftAt = leftAt;
        qint64 owed = 0;
        // Overtime costs what the longer stay costs beyond the bought one, caps and first hours included.
        if (order->applytype == Orders::kPreBuy)
            owed = leftAt > order->paidUntil
                       ? qMax<qint64>(
                             0, Tariff::priceFen(store, order->sectionCode, order->enteredAt, leftAt) -
                                    Tariff::priceFen(store, order->sectionCode, order->enteredAt, order->paidUntil))
                       : 0;
        else
            owed = Tariff::priceFen(store, order->sectionCode, order->enteredAt, leftAt);
        // Only while the account's automatic deduction is on; otherwise the fee is owed.
        if (order->applytype == Orders::kAutoDeduction && owed > 0 &&
            Accounts::wallet(store, order->usercode).autoDeduct) {
            const Ledger::Debit debit =
                Ledger::debit(store, order->usercode, owed, Ledger::kDeduction, order->id, Orders::owedMinutes(*order));
            // Done settles the fee. Insufficient leaves owed in place, so it becomes arrears. Any
            // other result refuses the whole leave before anything is committed.
            if (debit == Ledger::Debit::Done) {
                order->paidFen += owed;
                owed = 0;
            } else if (debit != Ledger::Debit::Insufficient) {
                return QStringLiteral("系统繁忙，请稍后再试");
            }
        }
        // A post-paid order without automatic deduction reaches here with its whole fee owed, so
        // it ends in arrears unless the fee is 0.
        order->arrearsFen = owed;
        order->status = owed > 0 ? Orders::kArrears : Orders::kFinished;
        if (!Orders::update(store, *order))
            return QStringLiteral("系统繁忙，请稍后再试");
    }
    // The berth is cleared whether or not an order ran, and the commit is the last step, so any
    // failure before it returns before committing.
    if (!Orders::clearBerth(store, berthCode) || !transaction.commit())
        return QStringLiteral("系统繁忙，请稍后再试");
    return QString();
}

// Mirrors leave's bounds. The arrival may not be in the future or more than kMaxStaySecs ago, so a
// leave at the present time is not refused at once for its length.
QString StaffRoutes::arrive(Store& store, const QString& berthCode, qint64 arrivedAt)
{
    auto guard = store.lock();
    if (Orders::carEnteredAt(store, berthCode))
        return QStringLiteral("泊位上已有车辆");
    const qint64 now = ServerClock::nowSecs();
    if (arrivedAt > now)
        return QStringLiteral("驶入时间晚于当前时间");
    if (now - arrivedAt > Tariff::kMaxStaySecs)
        return QStringLiteral("停车时长超出范围");
    if (!Orders::carArrives(store, berthCode, arrivedAt))
        return QStringLiteral("系统繁忙，请稍后再试");
    return QString();
}

void StaffRoutes::install(httplib::Server& server, Store& store)
{
    route(server, store, "/berth/leave", [&store](const RequestParams& params, httplib::Response& response) {
        const QString berthCode = params.value(QStringLiteral("berthCode"));
        const std::optional<qint64> leftAt = timeOrNow(params, "leaveTime");
        if (!leftAt)
            return Envelope::badParams(response);
        // An unknown berth is answered kNotFound here, before leave, so that it is told apart from
        // a refusal on a known berth.
        if (Orders::sectionOf(store, berthCode).isEmpty())
            return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("泊位号不存在"));
        const QString refusal = leave(store, berthCode, *leftAt);
        if (!refusal.isEmpty())
            return Envelope::failure(response, Envelope::kRefused, refusal);
        Envelope::success(response, QJsonObject{{QStringLiteral("berthcode"), berthCode}},
                          QStringLiteral("车辆已驶离"));
    });
    route(server, store, "/berth/arrive", [&store](const RequestParams& params, httplib::Response& response) {
        const QString berthCode = params.value(QStringLiteral("berthCode"));
        const std::optional<qint64> arrivedAt = timeOrNow(params, "arriveTime");
        if (!arrivedAt)
            return Envelope::badParams(response);
        if (Orders::sectionOf(store, berthCode).isEmpty())
            return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("泊位号不存在"));
        const QString refusal = arrive(store, berthCode, *arrivedAt);
        if (!refusal.isEmpty())
            return Envelope::failure(response, Envelope::kRefused, refusal);
        // The echoed time is the one actually used, so a defaulted "now" is shown to the caller.
        Envelope::success(response,
                          QJsonObject{{QStringLiteral("berthcode"), berthCode},
                                      {QStringLiteral("inBerthTime"), Lots::dateTimeText(*arrivedAt)}},
                          QStringLiteral("车辆已驶入"));
    });
    route(server, store, "/ledger/credit", [&store](const RequestParams& params, httplib::Response& response) {
        const QString usercode = params.value(QStringLiteral("userCode"));
        // The amount is read as yuan and held in fen. Zero, negative or unreadable amounts are
        // rejected as bad parameters.
        const std::optional<qint64> fen =
            Ledger::parseAmount(params, QStringLiteral("amount"), Ledger::AmountForm::Yuan);
        if (!fen || *fen <= 0)
            return Envelope::badParams(response);
        if (!Users::exists(store, usercode))
            return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("该手机号尚未注册"));
        Ledger::Transaction transaction(store);
        // The credit and its commit form one transaction. The reply carries the balance read after
        // the commit, as yuan text.
        if (!Ledger::credit(store, usercode, *fen, Ledger::kTestCredit) || !transaction.commit())
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
        Envelope::success(
            response,
            QJsonObject{{QStringLiteral("overageprice"), Accounts::yuanText(Ledger::balance(store, usercode))}},
            QStringLiteral("充值成功"));
    });
    // A user's automatic deduction, switched by the staff: the app has no screen that switches it.
    route(server, store, "/wallet/auto", [&store](const RequestParams& params, httplib::Response& response) {
        const QString usercode = params.value(QStringLiteral("userCode"));
        const QString on = params.value(QStringLiteral("on"));
        // on must be exactly "0" or "1". An empty usercode is refused here, before the lookup.
        if (usercode.isEmpty() || (on != QLatin1String("0") && on != QLatin1String("1")))
            return Envelope::badParams(response);
        if (!Users::exists(store, usercode))
            return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("该手机号尚未注册"));
        // The whole wallet is read, one flag changed and the wallet written back, so its other
        // fields keep their values.
        Accounts::Wallet wallet = Accounts::wallet(store, usercode);
        wallet.autoDeduct = on == QLatin1String("1");
        if (!Accounts::setWallet(store, usercode, wallet))
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
        Envelope::success(response, QJsonValue::Null,
                          wallet.autoDeduct ? QStringLiteral("开启自动扣费成功") : QStringLiteral("关闭自动扣费成功"));
    });
}
