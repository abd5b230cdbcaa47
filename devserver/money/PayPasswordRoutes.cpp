/*
 * Serves the app's payment-password and password-free-limit calls. Each handler that changes data
 * first resolves the caller's account through ownAccount, which lets XToken prove it and write any
 * refusal. It then checks its own parameters, checks the payment password wherever a limit is
 * chosen, and passes the outcome of a single write to answerWrite, which turns it into a success
 * or server-error envelope. Limits reach the wallet only through setFreeLimit, which keeps the
 * on/off flag and the fen limit in step. install binds the shared store into each handler; the
 * dictionary lookup is registered read-only and takes no store at all.
 */
#include "money/PayPasswordRoutes.h"

#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "money/Accounts.h"
#include "money/Ledger.h"
#include "money/PayPasswords.h"
#include "store/Store.h"

#include <QJsonArray>
#include <QJsonObject>

#include <httplib.h>

namespace {

// The limits on offer, whole yuan; "0" switches password-free payment off.
struct FreeLimit
{
    // The dictionary key the app sends back when it chooses; setFree accepts a key only together
    // with its own value.
    const char* key;
    // Whole yuan as text; setFree multiplies it by 100, so "20" becomes 2000 fen.
    const char* value;
};
// The list freeLimits answers, in this order, and the only key and value pairs setFree accepts.
constexpr FreeLimit kFreeLimits[] = {
    {"FREE_0", "0"}, {"FREE_10", "10"}, {"FREE_20", "20"}, {"FREE_50", "50"}, {"FREE_100", "100"},
};

// Refusal texts used by several routes, so a wrong, missing or malformed password reads the same
// wherever it is met.
const QString kWrongPayPassword = QStringLiteral("支付密码错误");
const QString kNoPayPassword = QStringLiteral("尚未设置支付密码");
const QString kBadPayPassword = QStringLiteral("支付密码须为6位数字");

// The account of a call that changes the caller's own data: present, proved by the X-Token, registered.
// Answers the refusal itself and gives an empty text when the call may not go on.
QString ownAccount(Store& store, const httplib::Request& request, httplib::Response& response, const QString& account)
{
    // admitsUser writes the refusal itself, so the caller only sees the empty account and returns.
    if (!XToken::admitsUser(store, request, response, account))
        return {};
    return account;
}

// The payment password sent with a limit: one must be set and this must be it.
bool payPasswordRefused(Store& store, httplib::Response& response, const QString& account, const QString& password)
{
    // Checked before any comparison, so an account with no password is told to set one rather than
    // that the typed one is wrong.
    if (!PayPasswords::isSet(store, account)) {
        Envelope::failure(response, Envelope::kRefused, kNoPayPassword);
        return true;
    }
    // The comparison goes through PasswordTries, so a wrong password here counts toward the
    // account's lock, and the text may be the lock's rather than kWrongPayPassword.
    if (const QString refusal = PayPasswords::refusal(store, account, password, kWrongPayPassword);
        !refusal.isEmpty()) {
        Envelope::failure(response, Envelope::kRefused, refusal);
        return true;
    }
    return false;
}

bool setFreeLimit(Store& store, const QString& account, qint64 limitFen)
{
    Accounts::Wallet wallet = Accounts::wallet(store, account);
    // A limit of 0 switches password-free payment off and any positive limit switches it on, so
    // flag and amount never disagree; paymentRefusal lets an empty password through only while the
    // flag is on and the fen are within the limit.
    wallet.passwordFree = limitFen > 0;
    wallet.passwordFreeLimitFen = limitFen;
    return Accounts::setWallet(store, account, wallet);
}

void answerWrite(httplib::Response& response, bool written, const QString& message)
{
    // Refusals are answered before any write is tried, so only a failed store write reaches the
    // failure branch.
    if (written)
        Envelope::success(response, QJsonValue::Null, message);
    else
        Envelope::failure(response, Envelope::kServerError, QStringLiteral("保存失败"));
}

void setPayPassword(Store& store, const RequestParams& params, const httplib::Request& request,
                    httplib::Response& response)
{
    const QString account = ownAccount(store, request, response, params.value(QStringLiteral("phoneNum")));
    if (account.isEmpty())
        return;
    const QString password = params.value(QStringLiteral("payPsw"));
    // Form is checked before the account's state, so a malformed password is always a parameter
    // error.
    if (!PayPasswords::isWellFormed(password))
        return Envelope::failure(response, Envelope::kBadParams, kBadPayPassword);
    // Setting is for a first password only; a set one is changed with the old one.
    if (PayPasswords::isSet(store, account))
        return Envelope::failure(response, Envelope::kRefused, QStringLiteral("支付密码已设置，请修改支付密码"));
    answerWrite(response, PayPasswords::set(store, account, password), QStringLiteral("设置支付密码成功"));
}

void changePayPassword(Store& store, const RequestParams& params, const httplib::Request& request,
                       httplib::Response& response)
{
    const QString account = ownAccount(store, request, response, params.value(QStringLiteral("phoneNum")));
    if (account.isEmpty())
        return;
    // The new password's form is checked before the old one is tried, so a malformed new password
    // costs no try against the old one.
    const QString newer = params.value(QStringLiteral("newPayPsw"));
    if (!PayPasswords::isWellFormed(newer))
        return Envelope::failure(response, Envelope::kBadParams, kBadPayPassword);
    if (!PayPasswords::isSet(store, account))
        return Envelope::failure(response, Envelope::kRefused, kNoPayPassword);
    if (const QString refusal = PayPasswords::refusal(store, account, params.value(QStringLiteral("oldPayPsw")),
                                                      QStringLiteral("原支付密码错误"));
        !refusal.isEmpty())
        return Envelope::failure(response, Envelope::kRefused, refusal);
    answerWrite(response, PayPasswords::set(store, account, newer), QStringLiteral("修改支付密码成功"));
}

void freeLimits(const RequestParams& params, httplib::Response& response)
{
    const QString name = params.value(QStringLiteral("lookupName"));
    // An empty or over-long name is a format error, kept apart from a well-formed but unknown
    // name.
    if (name.isEmpty() || name.size() > 64)
        return Envelope::badFormat(response);
    // Only one dictionary is served; any other name is answered as not found.
    if (name != QLatin1String(PayPasswordRoutes::kFreeLimitsName))
        return Envelope::failure(response, Envelope::kNotFound, QStringLiteral("字典不存在"));
    QJsonArray limits;
    for (const FreeLimit& limit : kFreeLimits) {
        limits.append(QJsonObject{{QStringLiteral("lookupKey"), QString::fromLatin1(limit.key)},
                                  {QStringLiteral("lookupName"), name},
                                  {QStringLiteral("lookupValue"), QString::fromLatin1(limit.value)}});
    }
    Envelope::success(response, limits, QStringLiteral("查询成功"));
}

void closeFree(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString account = ownAccount(store, request, response, params.value(QStringLiteral("userCode")));
    if (account.isEmpty())
        return;
    // Needs no payment password: a limit of 0 only makes every later payment ask for one.
    answerWrite(response, setFreeLimit(store, account, 0), QStringLiteral("关闭成功"));
}

void setFree(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString account = ownAccount(store, request, response, params.value(QStringLiteral("userCode")));
    if (account.isEmpty())
        return;
    const QString key = params.value(QStringLiteral("lookupKey"));
    const QString value = params.value(QStringLiteral("lookupValue"));
    // Key and value must belong to the same offered entry, so FREE_10 sent with the value 100 is
    // refused.
    const auto offered = std::find_if(std::begin(kFreeLimits), std::end(kFreeLimits), [&](const FreeLimit& limit) {
        return key == QLatin1String(limit.key) && value == QLatin1String(limit.value);
    });
    if (offered == std::end(kFreeLimits))
        return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("免密金额不在可选范围内"));
    // The limit is checked before the password, so a value that is not on offer never counts as a
    // password try.
    if (payPasswordRefused(store, response, account, params.value(QStringLiteral("payPsw"))))
        return;
    // value is one of the offered texts, so it always reads as a number; FREE_0 stores 0 and
    // switches password-free payment off, as closeFree does, but behind the password.
    answerWrite(response, setFreeLimit(store, account, value.toLongLong() * 100), QStringLiteral("设置成功"));
}

void customFree(Store& store, const RequestParams& params, const httplib::Request& request, httplib::Response& response)
{
    const QString account = ownAccount(store, request, response, params.value(QStringLiteral("userCode")));
    if (account.isEmpty())
        return;
    // Whole yuan as the number pad types them ("007" is 7).
    const qint64 yuan =
        Ledger::parseAmount(params, QStringLiteral("freeMoney"), Ledger::AmountForm::WholeYuan).value_or(0) / 100;
    // parseAmount gives fen, so "007" reads as 700 fen and then 7 yuan; a missing, non-text or
    // malformed amount becomes 0 through value_or and is refused here along with anything above
    // kMaxCustomYuan.
    if (yuan < 1 || yuan > PayPasswordRoutes::kMaxCustomYuan)
        return Envelope::failure(response, Envelope::kBadParams,
                                 QStringLiteral("免密金额须为1至%1元的整数").arg(PayPasswordRoutes::kMaxCustomYuan));
    if (payPasswordRefused(store, response, account, params.value(QStringLiteral("payPsw"))))
        return;
    answerWrite(response, setFreeLimit(store, account, yuan * 100), QStringLiteral("设置成功"));
}

} // namespace

bool PayPasswordRoutes::install(httplib::Server& server, Store& store)
{
    // Turns a four-argument handler into the three-argument form AppMethod takes, capturing the
    // store by reference, so the store must outlive the server.
    const auto bind = [&store](auto handler) {
        return [&store, handler](const RequestParams& params, const httplib::Request& request,
                                 httplib::Response& response) { handler(store, params, request, response); };
    };
    AppMethod::get(server, store, "/user/set_pay_psw", bind(setPayPassword));
    AppMethod::get(server, store, "/user/change_pay_psw", bind(changePayPassword));
    AppMethod::get(server, AppMethod::ReadOnly{store}, "/sys_dictionary/dic_list",
                   [](const RequestParams& params, const httplib::Request&, httplib::Response& response) {
                       freeLimits(params, response);
                   });
    AppMethod::get(server, store, "/overage/close_no_pay", bind(closeFree));
    AppMethod::post(server, store, "/overage/set_no_pay", bind(setFree));
    AppMethod::post(server, store, "/overage/custom_no_pay", bind(customFree));
    return true;
}
