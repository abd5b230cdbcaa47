/*
 * Starts parking stays for the app and seeds the demo data the payment flows use. Every start
 * passes admitStay's checks and then writes its order inside a Ledger::Transaction. Post-pay and
 * automatic deduction only create a running order. prebuy first prices the hours itself from the
 * berth's tariff and applies the payment-password rule, then debits the balance in the same
 * transaction, so a refused debit leaves no order behind. seedDemo uses the store's named seeds to
 * turn account balances into opening ledger credits and to give the demo user a password and
 * plates.
 */
#include "money/PaymentRoutes.h"

#include "ServerClock.h"
#include "accounts/Users.h"
#include "demo/DemoData.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "money/Ledger.h"
#include "money/PayPasswords.h"
#include "money/Tariff.h"
#include "parking/Lots.h"
#include "parking/Orders.h"
#include "parking/Plates.h"
#include "store/Store.h"

#include <QDateTime>
#include <QJsonObject>

#include <httplib.h>

namespace {

const QString kDemoPayPassword = QStringLiteral("135790");
// 31 days in minutes (44640), the most a pre-buy may ask for.
constexpr qint64 kMaxPrebuyMinutes = 60 * 24 * 31;

// The checks every start of a stay makes, in this order; false when the answer is already written.
bool admitStay(Store& store, const httplib::Request& request, httplib::Response& response, const QString& usercode,
               const QString& plate, const QString& berthCode)
{
    // A berth code must be exactly six characters; anything else is a parameter error before the
    // token is checked.
    if (usercode.isEmpty() || berthCode.size() != 6) {
        Envelope::badParams(response);
        return false;
    }
    if (!XToken::admitsUser(store, request, response, usercode))
        return false;
    if (!Plates::isWellFormed(plate)) {
        Envelope::failure(response, Envelope::kRefused, QStringLiteral("请选择正确的车牌号"));
        return false;
    }
    // A stay is started for a plate of one's own, or for one no one has bound.
    const QString owner = Plates::owner(store, plate);
    // An unbound plate has an empty owner and passes.
    if (!owner.isEmpty() && owner != usercode) {
        Envelope::failure(response, Envelope::kRefused, QStringLiteral("该车牌已被其他用户绑定"));
        return false;
    }
    // An empty section means the code names no berth.
    if (Orders::sectionOf(store, berthCode).isEmpty()) {
        Envelope::failure(response, Envelope::kNotFound, QStringLiteral("泊位号不存在"));
        return false;
    }
    // A berth carries at most one paid or running stay at a time.
    if (Orders::hasPaidOrRunningStay(store, berthCode)) {
        Envelope::failure(response, Envelope::kRefused, QStringLiteral("该泊位已有进行中的订单"));
        return false;
    }
    return true;
}

QJsonObject orderAnswer(const Orders::Order& order)
{
    return QJsonObject{{QStringLiteral("ocode"), order.ocode},
                       {QStringLiteral("recordid"), QString::number(order.id)},
                       {QStringLiteral("berthcode"), order.berthCode}};
}

// Post-pay and automatic deduction: a running order, nothing paid now.
AppMethod::Handler unpaidStay(Store& store, int applytype, QString message)
{
    // applytype and message are captured by value and the store by reference, so the store must
    // outlive the server.
    return [&store, applytype, message](const RequestParams& params, const httplib::Request& request,
                                        httplib::Response& response) {
        const QString usercode = params.value(QStringLiteral("phoneNumber"));
        const QString plate = params.value(QStringLiteral("plate"));
        const QString berthCode = params.value(QStringLiteral("berthCode"));
        if (!admitStay(store, request, response, usercode, plate, berthCode))
            return;
        // Opened only after the checks, so a refusal never opens it; leaving without commit rolls
        // the new order back.
        Ledger::Transaction transaction(store);
        Orders::Order order;
        order.usercode = usercode;
        order.plate = plate;
        order.berthCode = berthCode;
        order.applytype = applytype;
        order = Orders::start(store, order);
        // id 0 means Orders::start failed; a failed commit gets the same answer, since the order
        // does not stand.
        if (order.id == 0 || !transaction.commit())
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
        Envelope::success(response, orderAnswer(order), message);
    };
}

void prebuy(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("phonenumber"));
    const QString plate = params.value(QStringLiteral("plate"));
    const QString berthCode = params.value(QStringLiteral("berthcode"));
    const std::optional<qint64> actual =
        Ledger::parseAmount(params, QStringLiteral("actualprice"), Ledger::AmountForm::Yuan);
    const std::optional<qint64> applied =
        Ledger::parseAmount(params, QStringLiteral("applyprice"), Ledger::AmountForm::Yuan);
    const std::optional<qint64> minutes =
        Orders::boughtMinutes(params.value(QStringLiteral("applyactualduration")), kMaxPrebuyMinutes);
    const std::optional<qint64> leaveAt = Lots::readDateTime(params.value(QStringLiteral("prebuyLeaveTime")));
    const QString password = params.value(QStringLiteral("payPsw"));
    // Both prices must read as yuan with two decimals and be equal. startCharge only has to read
    // as a time, payPsw must be present even when empty, and only paysource "0" is accepted.
    if (!actual || !applied || *actual != *applied || !minutes || !leaveAt ||
        !Lots::readDateTime(params.value(QStringLiteral("startCharge"))) || !params.has(QStringLiteral("payPsw")) ||
        params.value(QStringLiteral("paysource")) != QLatin1String("0"))
        return Envelope::badParams(response);
    if (!admitStay(store, request, response, usercode, plate, berthCode))
        return;
    // The car's recorded entry is the base of the price; with no car there is nothing to price.
    const std::optional<qint64> carEntry = Orders::carEnteredAt(store, berthCode);
    if (!carEntry)
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("泊位上没有车辆"));

    // The operator's own price of the hours, from the car's entry as the berth answer showed it: the body
    // must name the same paid-until time and amount, within the hours the app offers. Hours priced from
    // any other entry name another time.
    const int hours = int(*minutes / 60);
    const qint64 now = ServerClock::nowSecs();
    // The rules of the berth's own section; the price never comes from the body.
    const QList<Tariff::Rule> rules = Tariff::section(store, Orders::sectionOf(store, berthCode)).rules;
    // hours drops any part of an hour, so 150 minutes prices as 2 hours; hours above
    // Tariff::hourLimit for this entry and this moment are refused.
    if (hours > Tariff::hourLimit(*carEntry, now))
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("购买时长超出可选范围"));
    // No quote means the body's prebuyLeaveTime does not follow from these hours and this entry.
    const std::optional<Tariff::Quote> quote = Tariff::shownQuote(rules, *carEntry, hours, now, *leaveAt);
    if (!quote)
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("预计离开时间有误"));
    // Hours that end by now would leave the stay overdue the moment it is bought; post-pay pays for the
    // time stood.
    if (quote->leaveAt <= now)
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("预计离开时间已过，请增加购买时长"));
    // The body's amount must equal the quote in fen: "8.40" passes only against a quote of 840.
    if (quote->amountFen != *actual)
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("支付金额与应付金额不符"));

    // Checked before the transaction, so a refused password writes nothing; an empty payPsw passes
    // only within the password-free limit.
    if (const QString refusal = PayPasswords::paymentRefusal(store, usercode, password, *actual); !refusal.isEmpty())
        return Envelope::failure(response, Envelope::kRefused, refusal);

    Ledger::Transaction transaction(store);
    Orders::Order order;
    order.usercode = usercode;
    order.plate = plate;
    order.berthCode = berthCode;
    order.applytype = Orders::kPreBuy;
    order.enteredAt = *carEntry;
    // The order keeps the server's quote, not the body: paid-until time, amount and billing start
    // all come from it.
    order.paidUntil = quote->leaveAt;
    order.prepaidMinutes = *minutes;
    order.paidFen = quote->amountFen;
    order.startCharge = Lots::dateTimeText(quote->billingStart);
    order = Orders::start(store, order);
    if (order.id == 0)
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
    // A quote of 0 fen starts the order with no movement, since debit takes only amounts above
    // zero.
    if (*actual > 0) {
        switch (Ledger::debit(store, usercode, *actual, Ledger::kPreBuy, order.id, *minutes)) {
        case Ledger::Debit::Done:
            break;
        // Returning without commit rolls back the order started above as well.
        case Ledger::Debit::Insufficient:
            return Envelope::failure(response, Envelope::kRefused, QStringLiteral("余额不足"));
        // The order was created in this transaction, so a payment already on it counts as a server
        // failure.
        case Ledger::Debit::AlreadyPaid:
        case Ledger::Debit::Failed:
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
        }
    }
    if (!transaction.commit())
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
    Envelope::success(response, orderAnswer(order), QStringLiteral("预买成功"));
}

} // namespace

bool PaymentRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::post(server, store, "/post/pay", unpaidStay(store, Orders::kPostPay, QStringLiteral("购买成功")));
    AppMethod::post(server, store, "/auto/deduction",
                    unpaidStay(store, Orders::kAutoDeduction, QStringLiteral("自动付费成功")));
    AppMethod::post(server, store, "/prepay/prebuy",
                    [&store](const RequestParams& params, const httplib::Request& request,
                             httplib::Response& response) { prebuy(store, params, request, response); });
    return true;
}

bool PaymentRoutes::seedDemo(Store& store)
{
    // Balances kept before the ledger become its opening movements, once.
    const auto opening = [](Store& s) {
        // Collected into a list first, so that no credit is written while the SELECT is still
        // stepping.
        Store::Statement row(s, "SELECT usercode, balance_fen FROM accounts WHERE balance_fen > 0");
        QList<QPair<QString, qint64>> balances;
        while (row.next())
            balances.append({row.text(0), row.integer(1)});
        for (const auto& [usercode, fen] : balances) {
            // Opening credits name no order; any failed credit fails the whole seed.
            if (!Ledger::credit(s, usercode, fen, Ledger::kOpening))
                return false;
        }
        return true;
    };
    const auto demoUser = [](Store& s) {
        // All three writes must succeed for this seed to succeed.
        return PayPasswords::set(s, DemoData::kUser, kDemoPayPassword) &&
               Plates::add(s, DemoData::kUser, QStringLiteral("澜A12345")) &&
               Plates::add(s, DemoData::kUser, QStringLiteral("澜B8K618"));
    };
    // The two seeds have separate names, and through && the demo user is seeded only after the
    // opening seed succeeds.
    return store.seedOnce(QStringLiteral("ledger-opening"), opening) &&
           store.seedOnce(QStringLiteral("demo-payments"), demoUser);
}
