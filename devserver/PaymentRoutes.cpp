/*
 * Serves the three routes that start a parking stay on a berth, and seeds the demo data that
 * payments need. Each route goes through AppMethod with the shared Store: admitStay makes the
 * common checks and Orders::start records the order. For prebuy, Ledger::debit takes the money
 * inside the same Ledger::Transaction, so the order and the debit are committed by one commit.
 * Post-pay and automatic deduction only open a running order, while prebuy first checks amounts,
 * duration, times and the payment password. install must make every table before any route is
 * registered.
 */
#include "PaymentRoutes.h"

#include "Accounts.h"
#include "AppMethod.h"
#include "DemoData.h"
#include "Envelope.h"
#include "Ledger.h"
#include "Lots.h"
#include "Orders.h"
#include "PayPasswords.h"
#include "Plates.h"
#include "Store.h"
#include "Users.h"
#include "XToken.h"

#include <QDateTime>
#include <QJsonObject>

#include <httplib.h>

namespace {

// The payment password that seedDemo gives the demo user.
const QString kDemoPayPassword = QStringLiteral("135790");
// The longest prebuy is 31 days in minutes: 60 × 24 × 31 = 44640.
constexpr qint64 kMaxPrebuyMinutes = 60 * 24 * 31;

void badParams(httplib::Response& response)
{
    Envelope::failure(response, Envelope::kBadParams, QStringLiteral("请求参数错误"));
}

// The checks every start of a stay makes, in this order; false when the answer is already written.
bool admitStay(Store& store, const httplib::Request& request, httplib::Response& response, const QString& usercode,
               const QString& plate, const QString& berthCode)
{
    // A berth code must be exactly six characters, and an empty user code is refused before the
    // token is looked at.
    if (usercode.isEmpty() || berthCode.size() != 6) {
        badParams(response);
        return false;
    }
    // XToken writes its own refusal, so nothing is added here.
    if (!XToken::admitsUser(store, request, response, usercode))
        return false;
    if (!Plates::isWellFormed(plate)) {
        Envelope::failure(response, Envelope::kRefused, QStringLiteral("请选择正确的车牌号"));
        return false;
    }
    // An empty section means the berth code is unknown.
    if (Orders::sectionOf(store, berthCode).isEmpty()) {
        Envelope::failure(response, Envelope::kNotFound, QStringLiteral("泊位号不存在"));
        return false;
    }
    // A berth that already has a paid or running stay is refused, so these routes cannot start a
    // second order on it.
    if (Orders::hasPaidOrRunningStay(store, berthCode)) {
        Envelope::failure(response, Envelope::kRefused, QStringLiteral("该泊位已有进行中的订单"));
        return false;
    }
    return true;
}

QJsonObject orderAnswer(const Orders::Order& order)
{
    // The record id goes out as a string, not a number.
    return QJsonObject{{QStringLiteral("ocode"), order.ocode},
                       {QStringLiteral("recordid"), QString::number(order.id)},
                       {QStringLiteral("berthcode"), order.berthCode}};
}

// Post-pay and automatic deduction: a running order, nothing paid now.
AppMethod::Handler unpaidStay(Store& store, int applytype, QString message)
{
    // The store is captured by reference and must outlive the server; applytype and message are
    // copied into each handler.
    return [&store, applytype, message](const RequestParams& params, const httplib::Request& request,
                                        httplib::Response& response) {
        // These routes read camelCase keys (phoneNumber, berthCode), unlike prebuy's lower-case
        // ones.
        const QString usercode = params.value(QStringLiteral("phoneNumber"));
        const QString plate = params.value(QStringLiteral("plate"));
        const QString berthCode = params.value(QStringLiteral("berthCode"));
        if (!admitStay(store, request, response, usercode, plate, berthCode))
            return;
        Ledger::Transaction transaction(store);
        Orders::Order order;
        order.usercode = usercode;
        order.plate = plate;
        order.berthCode = berthCode;
        order.applytype = applytype;
        // Orders::start returns the order as kept, and an id of 0 means it was not kept.
        order = Orders::start(store, order);
        // Success needs both a kept order and a committed transaction.
        if (order.id == 0 || !transaction.commit())
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
        Envelope::success(response, orderAnswer(order), message);
    };
}

std::optional<qint64> dateTime(const QString& text)
{
    // Only this exact form is accepted, read as the machine's local time as QDateTime::fromString
    // does by default; any other text gives nullopt.
    const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time.toSecsSinceEpoch();
}

void prebuy(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    // Keys here are lower case, apart from prebuyLeaveTime, startCharge and payPsw.
    const QString usercode = params.value(QStringLiteral("phonenumber"));
    const QString plate = params.value(QStringLiteral("plate"));
    const QString berthCode = params.value(QStringLiteral("berthcode"));
    const std::optional<qint64> actual = Ledger::parseYuan(params.value(QStringLiteral("actualprice")));
    const std::optional<qint64> applied = Ledger::parseYuan(params.value(QStringLiteral("applyprice")));
    bool minutesOk = false;
    const qint64 minutes = params.value(QStringLiteral("applyactualduration")).toLongLong(&minutesOk);
    const std::optional<qint64> leaveAt = dateTime(params.value(QStringLiteral("prebuyLeaveTime")));
    const QString startCharge = params.value(QStringLiteral("startCharge"));
    const QString password = params.value(QStringLiteral("payPsw"));
    // Both prices must parse and be equal, and the duration must be whole hours from 60 minutes to
    // kMaxPrebuyMinutes, so 90 is refused and 120 accepted. Both times must parse, payPsw must be
    // present even when empty, and paysource must be exactly "0".
    if (!actual || !applied || *actual != *applied || !minutesOk || minutes < 60 || minutes % 60 != 0 ||
        minutes > kMaxPrebuyMinutes || !leaveAt || !dateTime(startCharge) || !params.has(QStringLiteral("payPsw")) ||
        params.value(QStringLiteral("paysource")) != QLatin1String("0"))
        return badParams(response);
    if (!admitStay(store, request, response, usercode, plate, berthCode))
        return;

    // An empty password passes only where password-free payment allows the amount, as on the device.
    const Accounts::Wallet wallet = Accounts::wallet(store, usercode);
    if (password.isEmpty()) {
        // For example, with password-free payment on and a limit of 5000 fen, a 3000 fen prebuy
        // passes without a password and a 6000 fen one is refused.
        if (!wallet.passwordFree || *actual > wallet.passwordFreeLimitFen)
            return Envelope::failure(response, Envelope::kRefused, QStringLiteral("请输入支付密码"));
    } else if (!PayPasswords::isSet(store, usercode)) {
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("请先设置支付密码"));
    } else if (const QString refusal = PayPasswords::refusal(store, usercode, password); !refusal.isEmpty()) {
        return Envelope::failure(response, Envelope::kRefused, refusal);
    }

    Ledger::Transaction transaction(store);
    Orders::Order order;
    order.usercode = usercode;
    order.plate = plate;
    order.berthCode = berthCode;
    order.applytype = Orders::kPreBuy;
    // The leave time becomes paidUntil and the parsed price becomes paidFen, so parseYuan's result
    // is taken as fen.
    order.paidUntil = *leaveAt;
    order.prepaidMinutes = minutes;
    order.paidFen = *actual;
    order.startCharge = startCharge;
    order = Orders::start(store, order);
    if (order.id == 0)
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
    // A free prebuy starts the order without touching the ledger.
    if (*actual > 0) {
        // Every return before the commit leaves the transaction uncommitted, so a refused debit
        // does not commit the order started above.
        switch (Ledger::debit(store, usercode, *actual, Ledger::kPreBuy, order.id)) {
        case Ledger::Debit::Done:
            break;
        case Ledger::Debit::Insufficient:
            return Envelope::failure(response, Envelope::kRefused, QStringLiteral("余额不足"));
        // AlreadyPaid is answered like a failure, with the busy message.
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
    // Tables are made in this order before any route exists; if one fails, no route is registered
    // and false goes back to the caller.
    if (!Ledger::installSchema(store) || !PayPasswords::installSchema(store) || !Plates::installSchema(store) ||
        !Orders::installSchema(store))
        return false;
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
        Store::Statement row(s, "SELECT usercode, balance_fen FROM accounts WHERE balance_fen > 0");
        QList<QPair<QString, qint64>> balances;
        while (row.next())
            balances.append({row.text(0), row.integer(1)});
        for (const auto& [usercode, fen] : balances) {
            // One failed credit makes the seed false, and seedOnce then rolls back every credit
            // made so far.
            if (!Ledger::credit(s, usercode, fen, Ledger::kOpening))
                return false;
        }
        return true;
    };
    const auto demoUser = [](Store& s) {
        return PayPasswords::set(s, DemoData::kUser, kDemoPayPassword) &&
               Plates::add(s, DemoData::kUser, QStringLiteral("澜A12345")) &&
               Plates::add(s, DemoData::kUser, QStringLiteral("澜B8K618"));
    };
    // The demo seed runs only after the opening seed has succeeded; each name is recorded, so a
    // later start skips it.
    return store.seedOnce(QStringLiteral("ledger-opening"), opening) &&
           store.seedOnce(QStringLiteral("demo-payments"), demoUser);
}
