/*
 * Installs the arrears-payment and renewal routes and a loopback order-record route, and builds
 * the order JSON the order lists share. Each paying handler checks its parameters first, then the
 * X-Token for the payer, then the orders, the amount and the pay password. Only after all of these
 * does it open a Ledger::Transaction, in which every debit and order update is made. Any return
 * before the commit leaves the transaction open, so its destructor rolls back all of it. Replies
 * go through Envelope: refusals under kRefused, store failures under kServerError with one busy
 * message.
 */
#include "money/ArrearsRoutes.h"

#include "ServerClock.h"
#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/RateLimit.h"
#include "http/RequestParams.h"
#include "http/XToken.h"
#include "money/Accounts.h"
#include "money/Ledger.h"
#include "money/PayPasswords.h"
#include "money/Tariff.h"
#include "parking/ArrearsListRoutes.h"
#include "parking/Lots.h"
#include "store/Store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <httplib.h>

namespace {

// Caps the ids in one arrears payment; orderIds refuses a longer list before checking any part.
constexpr int kMaxOrdersPerPayment = 100;
// 31 days in minutes (44640), the most that one renewal can buy.
constexpr qint64 kMaxRenewMinutes = 60 * 24 * 31;
// The single message for every store failure in these routes.
const QString kBusy = QStringLiteral("系统繁忙，请稍后再试");

void refuse(httplib::Response& response, const QString& message)
{
    Envelope::failure(response, Envelope::kRefused, message);
}

// A time of 0 or less means none is recorded, for example an order not yet left, and is sent as an
// empty string.
QString timeText(qint64 secs)
{
    return secs > 0 ? Lots::dateTimeText(secs) : QString();
}

// ---- Arrears ----

// Whose arrears a payment settles. A user pays his own ("arresrstype" "1", "type" "1", "usercode" his own
// phone number); paying someone else's, named by phone number or plate, is another form of the same call.
struct ArrearsOwner
{
    enum class By { UserCode, Plate };
    By by = By::UserCode;
    QString value;
    bool another = false; // named by the payer: his answers tell whose an order is

    // Compares the field the owner was named by, user code or plate, as exact text.
    bool owns(const Orders::Order& order) const
    {
        return by == By::UserCode ? order.usercode == value : order.plate == value;
    }
};

// Three parameter shapes are accepted and all others give none. Own arrears needs the usercode to
// equal the payer. Another's by phone needs Users::isPhoneNumber. By plate needs a seven-character
// usercode: arresrstype "0", type "2" gives a Plate owner with another set.
std::optional<ArrearsOwner> arrearsOwner(const RequestParams& params, const QString& payer)
{
    const QString kind = params.value(QStringLiteral("arresrstype"));
    const QString usercode = params.value(QStringLiteral("usercode"));
    const QString type = params.value(QStringLiteral("type"));
    if (kind == QLatin1String("1") && type == QLatin1String("1") && usercode == payer)
        return ArrearsOwner{ArrearsOwner::By::UserCode, usercode};
    // The payer's wallet settles the arrears of a phone number ("type" "1") or of a plate ("type" "2").
    if (kind == QLatin1String("0") && type == QLatin1String("1") && Users::isPhoneNumber(usercode))
        return ArrearsOwner{ArrearsOwner::By::UserCode, usercode, true};
    // Only the length of a plate is checked here; owns() still needs each order's plate to match
    // exactly.
    if (kind == QLatin1String("0") && type == QLatin1String("2") && usercode.size() == 7)
        return ArrearsOwner{ArrearsOwner::By::Plate, usercode, true};
    return std::nullopt;
}

// "12,13": distinct positive ids; none when a part is not one.
std::optional<QList<qint64>> orderIds(const QString& text)
{
    // Anchored, so each part is a whole positive number without leading zeros; at most 18 digits
    // keeps it inside qint64.
    static const QRegularExpression id(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,17}")));
    // An empty text splits into one empty part, which fails the pattern, so a payment always names
    // at least one id.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() > kMaxOrdersPerPayment)
        return std::nullopt;
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const QString& part : parts) {
        if (!id.match(part).hasMatch())
            return std::nullopt;
        const qint64 value = part.toLongLong();
        // A repeated id refuses the whole list rather than being dropped, so "12,12" cannot be
        // summed twice.
        if (seen.contains(value))
            return std::nullopt;
        seen.insert(value);
        ids.append(value);
    }
    return ids;
}

void payArrears(Store& store, RateLimit& searches, const RequestParams& params, const httplib::Request& request,
                httplib::Response& response)
{
    const QString payer = params.value(QStringLiteral("userphone"));
    const std::optional<QList<qint64>> ids = orderIds(params.value(QStringLiteral("arrearsorderids")));
    const std::optional<qint64> price =
        Ledger::parseAmount(params, QStringLiteral("price"), Ledger::AmountForm::GroupedYuan);
    // The pay password only has to be present here; it is checked after the orders and the sum.
    if (payer.isEmpty() || !ids || !price || !params.has(QStringLiteral("paypassword")))
        return Envelope::badParams(response);
    const std::optional<ArrearsOwner> owner = arrearsOwner(params, payer);
    if (!owner)
        return Envelope::badParams(response);
    // The X-Token check comes before any order is looked up.
    if (!XToken::admitsUser(store, request, response, payer))
        return;
    // Its answers below say whether an order is the named person's, before any password: a search.
    if (owner->another && !searches.admit(payer))
        return refuse(response, QString::fromUtf8(ArrearsListRoutes::kTooOften));

    QList<Orders::Order> orders;
    qint64 sum = 0;
    // Every order is checked before anything is paid: one missing, foreign or settled order
    // refuses the whole payment.
    for (const qint64 id : *ids) {
        const std::optional<Orders::Order> order = Orders::byId(store, id);
        // Another's order is answered as no order at all.
        if (!order || !owner->owns(*order))
            return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("欠费订单不存在"));
        // An order is payable only in the arrears status with a positive amount owed.
        if (order->status != Orders::kArrears || order->arrearsFen <= 0)
            return refuse(response, QStringLiteral("该欠费订单已支付"));
        orders.append(*order);
        sum += order->arrearsFen;
    }
    // The price must equal the sum exactly, in fen: orders owing 12.50 and 3.00 need price
    // "15.50".
    if (sum != *price)
        return refuse(response, QStringLiteral("支付金额与欠费金额不符"));
    // The password check is given the whole sum, not each order's amount.
    const QString refusal =
        PayPasswords::paymentRefusal(store, payer, params.value(QStringLiteral("paypassword")), sum);
    if (!refusal.isEmpty())
        return refuse(response, refusal);

    // From here on, every debit and order update shares one savepoint. Each return below leaves it
    // uncommitted, and the destructor undoes the debits already made for earlier orders.
    Ledger::Transaction transaction(store);
    for (Orders::Order& order : orders) {
        // A shortfall or repeat on any order refuses the payment; through the rollback, the
        // earlier orders in the list stay unpaid too.
        switch (Ledger::debit(store, payer, order.arrearsFen, Ledger::kArrears, order.id, Orders::owedMinutes(order))) {
        case Ledger::Debit::Done:
            break;
        case Ledger::Debit::Insufficient:
            return refuse(response, QStringLiteral("余额不足"));
        case Ledger::Debit::AlreadyPaid:
            return refuse(response, QStringLiteral("该欠费订单已支付"));
        case Ledger::Debit::Failed:
            return Envelope::failure(response, Envelope::kServerError, kBusy);
        }
        // The arrears move into paidFen and the order finishes: paid 5.00 and owing 3.00 becomes
        // paid 8.00, owing 0.
        order.paidFen += order.arrearsFen;
        order.arrearsFen = 0;
        order.status = Orders::kFinished;
        if (!Orders::update(store, order))
            return Envelope::failure(response, Envelope::kServerError, kBusy);
    }
    if (!transaction.commit())
        return Envelope::failure(response, Envelope::kServerError, kBusy);
    // The balance is read after the commit, so the reply shows the wallet after every debit.
    Envelope::success(response,
                      QJsonObject{{QStringLiteral("price"), Accounts::yuanText(sum)},
                                  {QStringLiteral("overageprice"), Accounts::yuanText(Ledger::balance(store, payer))}},
                      QStringLiteral("补交成功"));
}

// ---- Renewal ----

void renew(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString payer = params.value(QStringLiteral("phonenumber"));
    const QString ocode = params.value(QStringLiteral("tradeOrderCode"));
    bool idOk = false;
    const qint64 recordId = params.value(QStringLiteral("recordId")).toLongLong(&idOk);
    const std::optional<qint64> actual =
        Ledger::parseAmount(params, QStringLiteral("actualprice"), Ledger::AmountForm::Yuan);
    const std::optional<qint64> applied =
        Ledger::parseAmount(params, QStringLiteral("applyprice"), Ledger::AmountForm::Yuan);
    const std::optional<qint64> minutes =
        Orders::boughtMinutes(params.value(QStringLiteral("applyactualduration")), kMaxRenewMinutes);
    const std::optional<qint64> leaveAt = Lots::readDateTime(params.value(QStringLiteral("renewLeaveTime")));
    // The actual and applied prices must agree, and only paysource "0" is accepted; the password
    // only has to be present here.
    if (payer.isEmpty() || ocode.isEmpty() || !idOk || recordId <= 0 || !actual || !applied || *actual != *applied ||
        !minutes || !leaveAt || !params.has(QStringLiteral("payPsw")) ||
        params.value(QStringLiteral("paysource")) != QLatin1String("0"))
        return Envelope::badParams(response);
    if (!XToken::admitsUser(store, request, response, payer))
        return;

    std::optional<Orders::Order> order = Orders::byId(store, recordId);
    // A wrong ocode, or another user's order, is answered as not found, the same as a missing id.
    if (!order || order->ocode != ocode || order->usercode != payer)
        return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("订单不存在"));
    if (order->status != Orders::kRunning)
        return refuse(response, QStringLiteral("该订单已结束，不能续费"));
    // Only pre-bought stays that already have a paid-until time can be renewed.
    if (order->applytype != Orders::kPreBuy || order->paidUntil <= 0)
        return refuse(response, QStringLiteral("该订单不能续费"));

    // The whole stay priced again, the hours paid so far with the new ones, less what was paid: the body
    // must name that paid-until time and that amount. A renewal sent twice, or priced from an order as it
    // was before the last renewal, names another time and pays nothing.
    const qint64 now = ServerClock::nowSecs();
    // Minutes are cut to whole hours for pricing: 90 minutes prices as one extra hour, yet all 90
    // are added to prepaid_minutes and to the movement.
    const int extraHours = int(*minutes / 60);
    // The extra hours must not pass Tariff::hourLimit for this paid-until time and the current
    // time.
    if (extraHours > Tariff::hourLimit(order->paidUntil, now))
        return refuse(response, QStringLiteral("续费时长超出可选范围"));
    // The quote prices the stay from entry, for the hours bought before plus the new ones, against
    // the leave time the body names; no quote refuses.
    const std::optional<Tariff::Quote> quote =
        Tariff::shownQuote(Tariff::section(store, order->sectionCode).rules, order->enteredAt,
                           int(order->prepaidMinutes / 60) + extraHours, now, *leaveAt);
    if (!quote)
        return refuse(response, QStringLiteral("续费离开时间有误"));
    // Hours that end in time already paid for (a free period that runs on to a later charged hour) buy
    // nothing: a renewal's choices start at the first hour that moves the paid-until time later.
    if (quote->leaveAt <= order->paidUntil)
        return refuse(response, QStringLiteral("续费未延长离开时间，请增加续费时长"));
    // Nor do hours of an overdue stay that still end by now.
    if (quote->leaveAt <= now)
        return refuse(response, QStringLiteral("续费后离开时间已过，请增加续费时长"));
    // What is owed is the new total less what was paid, never below zero: a total of 30.00 with
    // 20.00 paid leaves 10.00, and actualprice must be exactly that.
    const qint64 due = qMax<qint64>(0, quote->amountFen - order->paidFen);
    if (*actual != due)
        return refuse(response, QStringLiteral("支付金额与应付金额不符"));
    const QString refusal = PayPasswords::paymentRefusal(store, payer, params.value(QStringLiteral("payPsw")), *actual);
    if (!refusal.isEmpty())
        return refuse(response, refusal);

    Ledger::Transaction transaction(store);
    // A renewal that owes nothing records no movement, but still moves paid_until later.
    if (*actual > 0) {
        // AlreadyPaid is answered as a store failure here, not as a refusal of its own.
        switch (Ledger::debit(store, payer, *actual, Ledger::kRenewal, order->id, *minutes)) {
        case Ledger::Debit::Done:
            break;
        case Ledger::Debit::Insufficient:
            return refuse(response, QStringLiteral("余额不足"));
        case Ledger::Debit::AlreadyPaid:
        case Ledger::Debit::Failed:
            return Envelope::failure(response, Envelope::kServerError, kBusy);
        }
    }
    // Paid minutes and fen are added in SQL to the stored columns, not written from the copy read
    // earlier.
    Store::Statement update(store, "UPDATE orders SET paid_until = ?, prepaid_minutes = prepaid_minutes + ?,"
                                   " paid_fen = paid_fen + ? WHERE id = ? AND status = 0");
    update.bindInt(1, quote->leaveAt).bindInt(2, *minutes).bindInt(3, *actual).bindInt(4, order->id);
    if (!update.run() || !transaction.commit())
        return Envelope::failure(response, Envelope::kServerError, kBusy);
    // The order as it now stands, as the order lists deliver it, so that the app shows what was paid.
    QJsonObject answer = ArrearsRoutes::orderRecord(store, Orders::byId(store, order->id).value_or(*order));
    answer.insert(QStringLiteral("preEndTime"), timeText(quote->leaveAt));
    Envelope::success(response, answer, QStringLiteral("续费成功"));
}

// Registered directly on the server rather than through AppMethod, so no X-Token is asked for; the
// store lock is held for the whole handler.
void orderRecordRoute(httplib::Server& server, Store& store)
{
    server.Post("/dev/order/record", [&store](const httplib::Request& request, httplib::Response& response) {
        auto guard = store.lock();
        const std::optional<RequestParams> params = RequestParams::read(request);
        if (!params)
            return Envelope::badParams(response);
        bool ok = false;
        const qint64 id = params->value(QStringLiteral("recordId")).toLongLong(&ok);
        // A recordId that is not a number is answered as not found, the same as an unknown id.
        const std::optional<Orders::Order> order = ok ? Orders::byId(store, id) : std::nullopt;
        if (!order)
            return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("订单不存在"));
        Envelope::success(response, ArrearsRoutes::orderRecord(store, *order), QStringLiteral("成功"));
    });
}

} // namespace

// The section name and address stay empty when the order's section code has no row.
QJsonObject ArrearsRoutes::orderRecord(Store& store, const Orders::Order& order)
{
    QString sectionName;
    QString address;
    {
        Store::Statement row(store, "SELECT name, address FROM sections WHERE code = ?");
        row.bindText(1, order.sectionCode);
        if (row.next()) {
            sectionName = row.text(0);
            address = row.text(1);
        }
    }
    // A stay not yet left counts up to now: entered at 10:00 and asked at 11:45 gives "105"; a
    // negative span gives 0.
    const qint64 until = order.leftAt > 0 ? order.leftAt : ServerClock::nowSecs();
    const qint64 stayedMinutes = qMax<qint64>(0, (until - order.enteredAt) / 60);
    // createtime goes out in milliseconds, while the berth times go out as date text; key names
    // are kept exactly as the app reads them.
    return QJsonObject{{QStringLiteral("usercode"), order.usercode},
                       {QStringLiteral("berthcode"), order.berthCode},
                       {QStringLiteral("plate"), order.plate},
                       {QStringLiteral("arrearprice"), Accounts::yuanText(order.arrearsFen)},
                       {QStringLiteral("sectioncode"), order.sectionCode},
                       {QStringLiteral("sectionname"), sectionName},
                       {QStringLiteral("seationaddress"), address},
                       {QStringLiteral("chargetimelength"), QString::number(stayedMinutes)},
                       {QStringLiteral("orderstatus"), order.status},
                       {QStringLiteral("applyactualduration"), order.prepaidMinutes},
                       {QStringLiteral("payableprice"), Accounts::yuanText(order.paidFen)},
                       {QStringLiteral("arrearsorderid"), order.id},
                       {QStringLiteral("createtime"), order.createdAt * 1000},
                       {QStringLiteral("ocode"), order.ocode},
                       {QStringLiteral("recordid"), order.id},
                       {QStringLiteral("berthstarttime"), timeText(order.enteredAt)},
                       {QStringLiteral("berthendtime"), timeText(order.leftAt)},
                       {QStringLiteral("applytype"), order.applytype}};
}

bool ArrearsRoutes::install(httplib::Server& server, Store& store, RateLimit& searches)
{
    AppMethod::post(
        server, store, "/payment/arrearpayment",
        [&store, &searches](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
            payArrears(store, searches, params, request, response);
        });
    AppMethod::post(server, store, "/prepay/renew",
                    [&store](const RequestParams& params, const httplib::Request& request,
                             httplib::Response& response) { renew(store, params, request, response); });
    orderRecordRoute(server, store);
    return true;
}
