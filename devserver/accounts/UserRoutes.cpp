/*
 * Installs the account routes: login by password or SMS code, the code requests, registration, the
 * password change and reset, and the user detail. Most handlers check the phone's shape and the
 * account's existence before touching passwords or codes, so PasswordTries counts and SmsCodes
 * limits are spent only on well-formed requests for known numbers. Codes are checked through
 * SmsCodes::consume and passwords through PasswordTries::refusal. A successful login ends in
 * Users::newSession, whose token is returned as "sid".
 */
#include "accounts/UserRoutes.h"

#include "accounts/PasswordTries.h"
#include "accounts/SmsCodes.h"
#include "accounts/Users.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/XToken.h"
#include "store/Store.h"

#include <QJsonObject>

#include <httplib.h>

namespace {

const QString kBadPhone = QStringLiteral("请输入正确的手机号码");
const QString kNotRegistered = QStringLiteral("该手机号尚未注册");
const QString kAlreadyRegistered = QStringLiteral("该手机号已注册");
const QString kBadPasswordLength = QStringLiteral("密码长度为6-12位");

// The answer to a code request: the number it went to (the code itself only reaches the phone).
void codeSent(httplib::Response& response, const QString& phone)
{
    // The data member is only the number; the code itself is printed on the server console by
    // SmsCodes::issue.
    Envelope::success(response, phone, QStringLiteral("验证码已发送"));
}

// True when the verdict refused the request; the answer then carries its text.
bool refused(httplib::Response& response, const SmsCodes::Verdict& verdict)
{
    // refused writes the failure answer itself, so its callers only need to return when it is
    // true.
    if (!verdict.refused())
        return false;
    Envelope::failure(response, Envelope::kRefused, verdict.message);
    return true;
}

} // namespace

bool UserRoutes::install(httplib::Server& server, Store& store)
{
    AppMethod::post(server, store, "/user/login", [&store](const RequestParams& params, const auto&, auto& response) {
        const QString usercode = params.value(QStringLiteral("usercode"));
        const QString password = params.value(QStringLiteral("password"));
        const QString type = params.value(QStringLiteral("type"));
        if (!Users::isPhoneNumber(usercode))
            return Envelope::failure(response, Envelope::kBadParams, kBadPhone);
        // Type "1" is a password login; type "0" is an SMS-code login, whose code arrives in the
        // password parameter.
        if (type != QLatin1String("1") && type != QLatin1String("0"))
            return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("登录方式不正确"));
        // An unknown number is turned away before any password is checked, so no tries row is made
        // for it.
        if (!Users::exists(store, usercode))
            return Envelope::failure(response, Envelope::kNotFound, kNotRegistered);
        if (type == QLatin1String("1")) {
            // Wrong login passwords count under the Login kind, the same count that the password
            // change uses, so misses in both add up toward one lock.
            const QString refusal = PasswordTries::refusal(
                store, usercode, PasswordTries::Kind::Login,
                [&] { return Users::passwordMatches(store, usercode, password); }, QStringLiteral("密码错误"));
            if (!refusal.isEmpty())
                return Envelope::failure(response, Envelope::kRefused, refusal);
        } else if (refused(response, SmsCodes::consume(store, usercode, SmsCodes::Purpose::Login, password))) {
            return;
        }
        // clientid is stored only when sent, and the login goes on whatever setClientId returns.
        if (params.has(QStringLiteral("clientid")))
            Users::setClientId(store, usercode, params.value(QStringLiteral("clientid")));
        const QString token = Users::newSession(store, usercode);
        if (token.isEmpty())
            return Envelope::failure(response, Envelope::kServerError, QStringLiteral("服务器繁忙，请稍后再试"));
        QJsonObject data = Users::dictionary(store, usercode);
        // The session token is added to the user dictionary as "sid".
        data.insert(QStringLiteral("sid"), token);
        Envelope::success(response, data, QStringLiteral("登录成功"));
    });

    AppMethod::get(server, store, "/user/send/login_identifying_code",
                   [&store](const RequestParams& params, const auto&, auto& response) {
                       const QString phone = params.value(QStringLiteral("phoneNum"));
                       if (!Users::isPhoneNumber(phone))
                           return Envelope::failure(response, Envelope::kBadParams, kBadPhone);
                       // Login codes go only to registered numbers, so an unregistered number
                       // never uses up the send limits.
                       if (!Users::exists(store, phone))
                           return Envelope::failure(response, Envelope::kNotFound, kNotRegistered);
                       if (!refused(response, SmsCodes::issue(store, phone, SmsCodes::Purpose::Login)))
                           codeSent(response, phone);
                   });

    AppMethod::post(
        server, store, "/user/register", [&store](const RequestParams& params, const auto&, auto& response) {
            const QString usercode = params.value(QStringLiteral("usercode"));
            const QString password = params.value(QStringLiteral("pwd"));
            const QString code = params.value(QStringLiteral("msgpwd"));
            if (!Users::isPhoneNumber(usercode))
                return Envelope::failure(response, Envelope::kBadParams, kBadPhone);
            if (!Users::isPasswordLength(password))
                return Envelope::failure(response, Envelope::kBadParams, kBadPasswordLength);
            // The number must be free before the code is consumed; if create then fails, the code
            // is already spent and a new one is needed.
            if (Users::exists(store, usercode))
                return Envelope::failure(response, Envelope::kRefused, kAlreadyRegistered);
            if (refused(response, SmsCodes::consume(store, usercode, SmsCodes::Purpose::Register, code)))
                return;
            if (!Users::create(store, usercode, password))
                return Envelope::failure(response, Envelope::kServerError, QStringLiteral("注册失败，请稍后再试"));
            Envelope::success(response, QJsonValue::Null, QStringLiteral("注册成功"));
        });

    // type "0" registers a new number, type "1" resets the password of a registered one.
    AppMethod::get(server, store, "/user/send/register_identifying_code",
                   [&store](const RequestParams& params, const auto&, auto& response) {
                       const QString phone = params.value(QStringLiteral("phoneNum"));
                       const QString type = params.value(QStringLiteral("type"));
                       if (!Users::isPhoneNumber(phone))
                           return Envelope::failure(response, Envelope::kBadParams, kBadPhone);
                       SmsCodes::Purpose purpose;
                       // The register code needs a free number and the reset code a registered
                       // one; each purpose keeps its own code.
                       if (type == QLatin1String("0")) {
                           if (Users::exists(store, phone))
                               return Envelope::failure(response, Envelope::kRefused, kAlreadyRegistered);
                           purpose = SmsCodes::Purpose::Register;
                       } else if (type == QLatin1String("1")) {
                           if (!Users::exists(store, phone))
                               return Envelope::failure(response, Envelope::kNotFound, kNotRegistered);
                           purpose = SmsCodes::Purpose::Reset;
                       } else {
                           return Envelope::failure(response, Envelope::kBadParams, QStringLiteral("验证码类型不正确"));
                       }
                       if (!refused(response, SmsCodes::issue(store, phone, purpose)))
                           codeSent(response, phone);
                   });

    AppMethod::get(server, store, "/user/change_login_psw",
                   [&store](const RequestParams& params, const auto& request, auto& response) {
                       const QString phone = params.value(QStringLiteral("phoneNum"));
                       const auto proof = XToken::verify(store, request);
                       // The phone parameter is trusted only because it must equal the account the
                       // token proves.
                       if (!proof || proof->account != phone)
                           return Envelope::tokenFailure(response);
                       const QString older = params.value(QStringLiteral("olderPsw"));
                       const QString newer = params.value(QStringLiteral("newPsw"));
                       // The new password's length is checked before the old one, so a bad new
                       // password costs no try.
                       if (!Users::isPasswordLength(newer))
                           return Envelope::failure(response, Envelope::kBadParams, kBadPasswordLength);
                       // The old password goes through the same Login tries as login: kMaxWrong
                       // wrong ones lock both for kLockSecs.
                       const QString refusal = PasswordTries::refusal(
                           store, phone, PasswordTries::Kind::Login,
                           [&] { return Users::passwordMatches(store, phone, older); }, QStringLiteral("原密码错误"));
                       if (!refusal.isEmpty())
                           return Envelope::failure(response, Envelope::kRefused, refusal);
                       // The device that changed it stays logged in; every other session ends.
                       if (!Users::setPassword(store, phone, newer) || !Users::endSessions(store, phone, proof->token))
                           return Envelope::failure(response, Envelope::kServerError, QStringLiteral("修改密码失败"));
                       Envelope::success(response, QJsonValue::Null, QStringLiteral("修改密码成功"));
                   });

    AppMethod::get(server, store, "/user/reset_login_psw",
                   [&store](const RequestParams& params, const auto& request, auto& response) {
                       const QString phone = params.value(QStringLiteral("phoneNum"));
                       const QString password = params.value(QStringLiteral("newLoginPsw"));
                       if (!Users::isPhoneNumber(phone))
                           return Envelope::failure(response, Envelope::kBadParams, kBadPhone);
                       if (!Users::isPasswordLength(password))
                           return Envelope::failure(response, Envelope::kBadParams, kBadPasswordLength);
                       if (!Users::exists(store, phone))
                           return Envelope::failure(response, Envelope::kNotFound, kNotRegistered);
                       // The code, not a token, is the proof here, so a reset works for a user
                       // with no session at all.
                       const auto check = SmsCodes::consume(store, phone, SmsCodes::Purpose::Reset,
                                                            params.value(QStringLiteral("randomCode")));
                       if (refused(response, check))
                           return;
                       // A reset proves a lost password: every session of the account ends with it, except the one that
                       // made it when the caller's own valid X-Token came with it (the app's 账户管理): that is a
                       // change. The code proves the number, so wrong passwords counted before no longer lock it.
                       const auto proof = XToken::verify(store, request);
                       const QString keep = proof && proof->account == phone ? proof->token : QString();
                       // The three steps run in order and stop at the first failure; a failure
                       // after setPassword leaves the new password in place while the answer
                       // reports failure.
                       if (!Users::setPassword(store, phone, password) || !Users::endSessions(store, phone, keep) ||
                           !PasswordTries::clear(store, phone, PasswordTries::Kind::Login))
                           return Envelope::failure(response, Envelope::kServerError, QStringLiteral("重置密码失败"));
                       Envelope::success(response, QJsonValue::Null, QStringLiteral("重置密码成功"));
                   });

    AppMethod::get(server, AppMethod::ReadOnly{store}, "/user/detail",
                   [&store](const RequestParams& params, const auto& request, auto& response) {
                       const QString usercode = params.value(QStringLiteral("usercode"));
                       // allows needs the header's account to be this usercode, so a token never
                       // reads another user's dictionary.
                       if (!XToken::allows(store, request, usercode))
                           return Envelope::tokenFailure(response);
                       const QJsonObject user = Users::dictionary(store, usercode);
                       // An empty dictionary means there is no such user.
                       if (user.isEmpty())
                           return Envelope::failure(response, Envelope::kNotFound, kNotRegistered);
                       Envelope::success(response, user, QStringLiteral("查询成功"));
                   });
    // install always answers true.
    return true;
}
