/*
 * Takes top-ups through Alipay and WeChat Pay and lists the paid ones. A prepay call admits the
 * user and amount, records a pending row in recharges under a fresh trade number, and answers the
 * signed fields the app hands to the payment sheet; wechatOrder lets that sheet read the amount
 * back. The provider then posts a notice. A notice is acted on only if it carries an HMAC over its
 * fields under the provider key. markPaid then credits the ledger and marks the row paid in one
 * transaction, so a repeated notice finds the row paid and credits nothing. rechargeList pages the
 * paid rows, newest first.
 */
#include "money/RechargeRoutes.h"

#include "Console.h"
#include "Digest.h"
#include "ServerClock.h"
#include "ServerKeys.h"
#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/RequestParams.h"
#include "http/XToken.h"
#include "money/Accounts.h"
#include "money/Ledger.h"
#include "store/Store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>

#include <httplib.h>

namespace {

// Both prepays refuse amounts above this, checked in fen after parsing.
constexpr qint64 kMaxRechargeFen = 1000000; // 10,000 yuan
constexpr int kMaxPageLength = 1000;        // a return to the wallet asks for every page shown
// The texts stored in recharges.mode; a notice or order lookup finds only rows of its own mode.
const QString kAlipay = QStringLiteral("alipay");
const QString kWeChat = QStringLiteral("wechat");
// The demo merchant's ids and the secret our prepays are signed with.
const QString kPartner = QStringLiteral("2000000000000001");
const QString kWxPartner = QStringLiteral("1000000001");
const QString kSignSecret = QStringLiteral("chenglan-devserver-pay");

QString tradeNumber(const QString& prefix)
{
    // The server clock to the second (14 digits) followed by a random number from 100000 to
    // 999999, so two prepays in the same second differ only by that random part.
    const QString time = ServerClock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    return prefix + time + QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
}

// Under the server's lock: the new pending recharge's id, 0 on failure.
qint64 addPending(Store& store, const QString& usercode, qint64 fen, const QString& mode, const QString& tradeNo)
{
    // status is not written here; markPaid treats 0 as pending and any other value as paid.
    Store::Statement write(store, "INSERT INTO recharges(usercode, fen, mode, trade_no, created_at)"
                                  " VALUES (?, ?, ?, ?, ?)");
    write.bindText(1, usercode)
        .bindInt(2, fen)
        .bindText(3, mode)
        .bindText(4, tradeNo)
        .bindInt(5, ServerClock::nowSecs());
    // Read under the same lock as the insert, so the id is this row's.
    return write.run() ? store.lastInsertId() : 0;
}

// The checks of both prepays; the user and the amount in fen, or none when the answer is written.
std::optional<std::pair<QString, qint64>> admitPrepay(Store& store, const httplib::Request& request,
                                                      httplib::Response& response, bool inFen)
{
    // A body that cannot be read leaves the usercode empty and the amount none, and is refused
    // like a bad amount.
    const auto params = RequestParams::read(request);
    const QString usercode = params ? params->value(QStringLiteral("userCode")) : QString();
    // WeChat sends whole fen ("105") and Alipay yuan with two decimals ("1.05"); both come out as
    // 105 fen.
    const std::optional<qint64> fen =
        params ? Ledger::parseAmount(*params, QStringLiteral("totalFee"),
                                     inFen ? Ledger::AmountForm::WholeFen : Ledger::AmountForm::Yuan)
               : std::nullopt;
    // The amount is checked before the token, so a bad amount is refused before the account is
    // proved.
    if (usercode.isEmpty() || !fen || *fen < 1 || *fen > kMaxRechargeFen) {
        Envelope::failure(response, Envelope::kBadParams, QStringLiteral("充值金额不正确"));
        return std::nullopt;
    }
    if (!XToken::admitsUser(store, request, response, usercode))
        return std::nullopt;
    return std::pair{usercode, *fen};
}

QString baseOf(const httplib::Request& request)
{
    // The notify and show URLs point back at whatever host the app reached, as given by the Host
    // header.
    return QStringLiteral("http://%1").arg(QString::fromStdString(request.get_header_value("Host")));
}

void alipayPrepay(Store& store, const httplib::Request& request, httplib::Response& response)
{
    // The lock covers admission, the pending insert and the answer.
    auto guard = store.lock();
    const auto admitted = admitPrepay(store, request, response, false);
    if (!admitted)
        return;
    const auto& [usercode, fen] = *admitted;
    const QString tradeNo = tradeNumber(QStringLiteral("A"));
    // addPending gives 0 on failure, which tests false here.
    if (!addPending(store, usercode, fen, kAlipay, tradeNo))
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
    const QString base = baseOf(request);
    // In the order string's own order, so that the signature covers what the app will send back.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("partner"), kPartner},
        {QStringLiteral("seller_id"), kPartner},
        {QStringLiteral("out_trade_no"), tradeNo},
        {QStringLiteral("subject"), QStringLiteral("充值")},
        {QStringLiteral("body"), QStringLiteral("充值")},
        {QStringLiteral("total_fee"), Accounts::yuanText(fen)},
        {QStringLiteral("notify_url"), base + QStringLiteral("/xq-alipay/alipay/notify")},
        {QStringLiteral("service"), QStringLiteral("mobile.securitypay.pay")},
        {QStringLiteral("payment_type"), QStringLiteral("1")},
        {QStringLiteral("_input_charset"), QStringLiteral("utf-8")},
        {QStringLiteral("it_b_pay"), QStringLiteral("30m")},
        {QStringLiteral("show_url"), base + QStringLiteral("/pages/")},
    };
    QJsonObject data;
    QStringList pairs;
    for (const auto& [key, value] : fields) {
        data.insert(key, value);
        // Each field becomes key="value" in list order; the pairs joined by '&', with the secret
        // appended, are hashed with SHA-256 into hex.
        pairs.append(QStringLiteral("%1=\"%2\"").arg(key, value));
    }
    data.insert(QStringLiteral("sign"), Digest::sha256Hex((pairs.join(u'&') + kSignSecret).toUtf8()));
    data.insert(QStringLiteral("sign_type"), QStringLiteral("SHA256"));
    Console::line(QStringLiteral("Recharge %1 of %2 fen by Alipay for %3 pending").arg(tradeNo).arg(fen).arg(usercode));
    Envelope::json(response, QJsonObject{{QStringLiteral("data"), data}});
}

void wechatPrepay(Store& store, const httplib::Request& request, httplib::Response& response)
{
    auto guard = store.lock();
    const auto admitted = admitPrepay(store, request, response, true);
    if (!admitted)
        return;
    const auto& [usercode, fen] = *admitted;
    const QString prepayId = tradeNumber(QStringLiteral("wx"));
    if (!addPending(store, usercode, fen, kWeChat, prepayId))
        return Envelope::failure(response, Envelope::kServerError, QStringLiteral("系统繁忙，请稍后再试"));
    // A random 64-bit number written in base 36.
    const QString nonce = QString::number(QRandomGenerator::global()->generate64(), 36);
    const qint64 timestamp = ServerClock::nowSecs();
    QJsonObject data{{QStringLiteral("partnerid"), kWxPartner},
                     {QStringLiteral("prepayid"), prepayId},
                     {QStringLiteral("noncestr"), nonce},
                     {QStringLiteral("timestamp"), QString::number(timestamp)},
                     {QStringLiteral("package"), QStringLiteral("Sign=WXPay")}};
    // Signed over prepayid, nonce, timestamp and secret run together with no separators, as
    // upper-case hex.
    data.insert(
        QStringLiteral("sign"),
        Digest::sha256Hex(QStringLiteral("%1%2%3%4").arg(prepayId, nonce).arg(timestamp).arg(kSignSecret).toUtf8())
            .toUpper());
    Console::line(
        QStringLiteral("Recharge %1 of %2 fen by WeChat Pay for %3 pending").arg(prepayId).arg(fen).arg(usercode));
    Envelope::json(response, QJsonObject{{QStringLiteral("data"), data}});
}

// What the payment app's sheet shows of a WeChat prepay: what is bought and its amount; 404 for none.
void wechatOrder(Store& store, const httplib::Request& request, httplib::Response& response)
{
    auto guard = store.lock();
    const QString prepayId = QString::fromStdString(request.get_param_value("prepayid"));
    Store::Statement row(store, "SELECT fen FROM recharges WHERE trade_no = ? AND mode = ?");
    row.bindText(1, prepayId).bindText(2, kWeChat);
    // An empty, over-long or unknown prepayid, or one recorded under another mode, gets 404 with
    // return_code FAIL.
    if (prepayId.isEmpty() || prepayId.size() > 64 || !row.next()) {
        response.status = 404;
        return Envelope::json(response, QJsonObject{{QStringLiteral("return_code"), QStringLiteral("FAIL")}});
    }
    Envelope::json(response, QJsonObject{{QStringLiteral("prepayid"), prepayId},
                                         {QStringLiteral("body"), QStringLiteral("充值")},
                                         {QStringLiteral("total_fee"), Accounts::yuanText(row.integer(0))}});
}

enum class Paid { Credited, AlreadyPaid, Refused };

// Credits a pending recharge once: the recharge of that number, mode and (when given) amount.
Paid markPaid(Store& store, const QString& tradeNo, const QString& mode, std::optional<qint64> fen)
{
    // The check, the credit and the update all run under one lock, so two notices for the same
    // trade cannot both find it pending.
    auto guard = store.lock();
    Store::Statement find(store, "SELECT id, usercode, fen, status FROM recharges WHERE trade_no = ? AND mode = ?");
    find.bindText(1, tradeNo).bindText(2, mode);
    if (tradeNo.isEmpty() || !find.next())
        return Paid::Refused;
    const qint64 id = find.integer(0);
    const QString usercode = find.text(1);
    const qint64 amount = find.integer(2);
    // Alipay notices carry the paid amount, which must match the row; WeChat notices pass none,
    // and the stored fen are credited.
    if (fen && *fen != amount)
        return Paid::Refused;
    // A repeat notice is reported as AlreadyPaid, which the notice routes answer as success
    // without crediting twice.
    if (find.integer(3) != 0)
        return Paid::AlreadyPaid;
    Ledger::Transaction transaction(store);
    // Returning before commit rolls back, so a failed credit or update leaves the row pending for
    // a later notice.
    if (!Ledger::credit(store, usercode, amount, Ledger::kRecharge, id))
        return Paid::Refused;
    Store::Statement update(store, "UPDATE recharges SET status = 1, paid_at = ?, balance_after = ? WHERE id = ?");
    // The balance is read inside the transaction and after the credit, so balance_after includes
    // this recharge.
    update.bindInt(1, ServerClock::nowSecs()).bindInt(2, Ledger::balance(store, usercode)).bindInt(3, id);
    if (!update.run() || !transaction.commit())
        return Paid::Refused;
    Console::line(QStringLiteral("Recharge %1 paid: %2 fen for %3").arg(tradeNo).arg(amount).arg(usercode));
    return Paid::Credited;
}

// Whether a notice carries the payment provider's proof: "sign", HMAC-SHA256 with the provider's key
// (ServerKeys::provider) over its other fields sorted by name, "name=value" joined by "&". Anyone can post
// to the notice routes; only the provider (the payment apps' sheets, given the key) can sign.
bool provenByProvider(QList<QPair<QString, QString>> fields, const QString& sign)
{
    // Sorting by name makes the order the caller lists its fields in irrelevant; every caller
    // passes distinct names.
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto& [name, value] : fields)
        pairs.append(name + QLatin1Char('=') + value);
    // An empty digest counts as unproven, so a failure to compute one never matches.
    const QString expected = Digest::hmacSha256Hex(ServerKeys::provider().toUtf8(), pairs.join(u'&').toUtf8());
    return !expected.isEmpty() && ServerKeys::equal(sign, expected);
}

void alipayNotice(Store& store, const httplib::Request& request, httplib::Response& response)
{
    const QString tradeNo = QString::fromStdString(request.get_param_value("out_trade_no"));
    const QString status = QString::fromStdString(request.get_param_value("trade_status"));
    const QString total = QString::fromStdString(request.get_param_value("total_fee"));
    const auto fen = Ledger::parseAmount(total, Ledger::AmountForm::Yuan);
    // The signature covers exactly the three fields this handler acts on.
    const bool proven = provenByProvider({{QStringLiteral("out_trade_no"), tradeNo},
                                          {QStringLiteral("total_fee"), total},
                                          {QStringLiteral("trade_status"), status}},
                                         QString::fromStdString(request.get_param_value("sign")));
    // A signed notice with a malformed total_fee or another trade_status still stays refused.
    Paid paid = Paid::Refused;
    if (!proven)
        Console::line(QStringLiteral("Recharge notice without the provider's proof refused"));
    else if (fen && (status == QLatin1String("TRADE_SUCCESS") || status == QLatin1String("TRADE_FINISHED")))
        paid = markPaid(store, tradeNo, kAlipay, fen);
    // The plain-text answer is "success" for a credit or a repeat and "fail" otherwise.
    response.set_content(paid == Paid::Refused ? "fail" : "success", "text/plain; charset=utf-8");
}

void wechatNotice(Store& store, const httplib::Request& request, httplib::Response& response)
{
    const auto params = RequestParams::read(request);
    const QString prepayId = params ? params->value(QStringLiteral("prepayid")) : QString();
    const QString result = params ? params->value(QStringLiteral("result_code")) : QString();
    // A body that cannot be read counts as unproven.
    const bool proven =
        params && provenByProvider({{QStringLiteral("prepayid"), prepayId}, {QStringLiteral("result_code"), result}},
                                   params->value(QStringLiteral("sign")));
    Paid paid = Paid::Refused;
    if (!proven)
        Console::line(QStringLiteral("Recharge notice without the provider's proof refused"));
    else if (result == QLatin1String("SUCCESS"))
        paid = markPaid(store, prepayId, kWeChat, std::nullopt);
    Envelope::json(response, QJsonObject{{QStringLiteral("return_code"),
                                          paid == Paid::Refused ? QStringLiteral("FAIL") : QStringLiteral("SUCCESS")}});
}

void rechargeList(Store& store, const RequestParams& params, const httplib::Request& request,
                  httplib::Response& response)
{
    const QString usercode = params.value(QStringLiteral("usercode"));
    bool pageOk = false;
    bool lengthOk = false;
    // start is a page index, not a row offset: with length 20, page 2 skips 40 rows.
    const int page = params.value(QStringLiteral("start")).toInt(&pageOk);
    const int length = params.value(QStringLiteral("length")).toInt(&lengthOk);
    // At most 1,000,000 pages times 1000 rows, which fits easily once widened to qint64 for the
    // offset.
    if (usercode.isEmpty() || !pageOk || !lengthOk || page < 0 || page > 1000000 || length < 1 ||
        length > kMaxPageLength)
        return Envelope::badParams(response);
    // allows only tests the token, so this route writes the token refusal itself.
    if (!XToken::allows(store, request, usercode))
        return Envelope::tokenFailure(response);
    Store::Statement count(store, "SELECT COUNT(*) FROM recharges WHERE usercode = ? AND status = 1");
    count.bindText(1, usercode);
    // Counts paid rows only, as the page query selects, so the pager's total matches what can be
    // paged through.
    const qint64 total = count.next() ? count.integer(0) : 0;
    // id DESC orders recharges paid in the same second, so pages neither overlap nor skip rows.
    Store::Statement row(store, "SELECT trade_no, mode, paid_at, fen, balance_after FROM recharges"
                                " WHERE usercode = ? AND status = 1 ORDER BY paid_at DESC, id DESC LIMIT ? OFFSET ?");
    row.bindText(1, usercode).bindInt(2, length).bindInt(3, qint64(page) * length);
    QJsonArray rows;
    while (row.next()) {
        const QString time = QDateTime::fromSecsSinceEpoch(row.integer(2), ServerClock::zone())
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Alipay rows are mode "1" and any other mode is "2"; the status is always "1", since only
        // paid rows are selected.
        rows.append(QJsonObject{
            {QStringLiteral("isblc"), QStringLiteral("1")},
            {QStringLiteral("rechargcode"), row.text(0)},
            {QStringLiteral("rechargmode"), row.text(1) == kAlipay ? QStringLiteral("1") : QStringLiteral("2")},
            {QStringLiteral("rechargetime"), time},
            {QStringLiteral("rechargeprice"), Accounts::yuanText(row.integer(3))},
            {QStringLiteral("rechargestatus"), QStringLiteral("1")},
            {QStringLiteral("rechargeafterprice"), Accounts::yuanText(row.integer(4))},
            {QStringLiteral("userCode"), usercode},
            {QStringLiteral("thirdsn"), row.text(0)}});
    }
    // draw is echoed back as the app sent it.
    Envelope::page(response, rows, total, params.value(QStringLiteral("draw")));
}

} // namespace

bool RechargeRoutes::install(httplib::Server& server, Store& store)
{
    // The prepay, order and notice routes are bound straight to the server, so each handler reads
    // the raw request itself.
    server.Post("/xq-alipay/alipay/prepay", [&store](const httplib::Request& request, httplib::Response& response) {
        alipayPrepay(store, request, response);
    });
    server.Post("/xq-wx/wx/app/prepay", [&store](const httplib::Request& request, httplib::Response& response) {
        wechatPrepay(store, request, response);
    });
    server.Get("/xq-wx/wx/order", [&store](const httplib::Request& request, httplib::Response& response) {
        wechatOrder(store, request, response);
    });
    server.Post("/xq-alipay/alipay/notify", [&store](const httplib::Request& request, httplib::Response& response) {
        alipayNotice(store, request, response);
    });
    server.Post("/xq-wx/wx/notify", [&store](const httplib::Request& request, httplib::Response& response) {
        wechatNotice(store, request, response);
    });
    // Only the list goes through AppMethod, read-only, which hands it the parsed parameters.
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/blc_recharge/pagination",
                   [&store](const RequestParams& params, const httplib::Request& request, httplib::Response& response) {
                       rechargeList(store, params, request, response);
                   });
    return true;
}
