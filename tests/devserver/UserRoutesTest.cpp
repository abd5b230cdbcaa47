// Login, SMS codes, registration, password change and reset, and the user detail against the real server.
#include "DevServerClient.h"

#include "accounts/SmsCodes.h"
#include "demo/DemoData.h"

#include <QJsonDocument>

#include <sqlite3.h>

namespace {

// Both tests that register this number expect it to be free at the start, so each test must begin
// from a database where it is unregistered.
const QString kNewPhone = QStringLiteral("13900001111");

// The answer's "data" member as an object; Qt yields an empty object when it is missing or not an
// object, so a later missing key fails the check instead of crashing.
QJsonObject data(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("data")).toObject();
}

// Moves every live code of the phone past its five minutes, as if the time had passed.
void expireCodes(const QString& databasePath, const QString& phone)
{
    // Opens the server's own database file while the server runs; the busy timeout makes the
    // update wait up to 5000 ms for a lock instead of failing at once. An ASSERT here returns only
    // from this helper, not from the calling test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    // 301 is one second more than five minutes, so even a code sent this instant ends up already
    // expired.
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE sms_codes SET expires_at = expires_at - 301 WHERE phone = ?", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    const QByteArray bytes = phone.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the number's bytes at bind time.
    sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    // SQLITE_DONE also comes back when no row matched, so only the refused login afterwards shows
    // that a code was actually moved.
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace

TEST_F(DevServerTest, FirstLineGivesTheAddressAndTheSampleCurlLoginAnswersTheEnvelope)
{
    // value(0) gives an empty text when nothing was printed yet, so the check fails instead of
    // indexing past the end.
    EXPECT_EQ(server.lines().value(0), QStringLiteral("listening on %1").arg(server.baseUrl()));
    // The call scripts/run prints.
    const QJsonObject answer =
        post("/user/login", {{"usercode", "13800138000"}, {"password", "123456"}, {"type", "1"}, {"clientid", ""}});
    EXPECT_SUCCESS(answer);
    EXPECT_EQ(answer.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("登录成功"));
    const QJsonObject user = data(answer);
    EXPECT_EQ(user.value(QStringLiteral("usercode")).toString(), DemoData::kUser);
    EXPECT_EQ(user.value(QStringLiteral("nickname")).toString(), DemoData::kNickname);
    EXPECT_EQ(user.value(QStringLiteral("userpic")).toString(), DemoData::kAvatarName);
    // The demo user's id; the registration test expects any new user to get a higher one.
    EXPECT_EQ(user.value(QStringLiteral("userid")).toInt(), 10001);
    EXPECT_GE(user.value(QStringLiteral("sid")).toString().size(), 5);
    // Every member of the user record is there; secrets are never sent.
    for (const char* key : {"userid", "usercode", "paypwd", "msgpwd", "usertype", "username", "useridentitynumber",
                            "sex", "userstatus", "memo", "invoicerecipient", "mobiletypecode", "vaildtmlength",
                            "acctstatus", "isspecial", "nickname", "userpic", "pwd"})
        EXPECT_TRUE(user.contains(QLatin1String(key))) << key;
    // The key is present but null; the loop above only proves presence.
    EXPECT_TRUE(user.value(QStringLiteral("pwd")).isNull());
    // Searches the whole serialized record, so the password may not appear under any other key
    // either.
    EXPECT_FALSE(QJsonDocument(user).toJson().contains("123456"));
}

TEST_F(DevServerTest, PasswordLoginRefusals)
{
    // message is the expected resultMsg as UTF-8 bytes, turned into a QString when compared.
    struct Case
    {
        const char* usercode;
        const char* password;
        const char* type;
        const char* message;
    };
    // Wrong and empty password, an unregistered number, a ten-digit number, then type "2" and an
    // empty type; only "1" (password) and "0" (SMS code) are login types.
    const Case cases[] = {
        {"13800138000", "1234567", "1", "密码错误"},        {"13800138000", "", "1", "密码错误"},
        {"13912345678", "123456", "1", "该手机号尚未注册"}, {"1380013800", "123456", "1", "请输入正确的手机号码"},
        {"13800138000", "123456", "2", "登录方式不正确"},   {"13800138000", "123456", "", "登录方式不正确"},
    };
    for (const Case& c : cases) {
        const QJsonObject answer = post(
            "/user/login", {{"usercode", c.usercode}, {"password", c.password}, {"type", c.type}, {"clientid", ""}});
        EXPECT_REFUSED(answer);
        EXPECT_EQ(answer.value(QStringLiteral("resultMsg")).toString(), QString::fromUtf8(c.message))
            << c.usercode << " " << c.password << " " << c.type;
    }
    // Tokens are different per login, and a body that is not a JSON object is refused as such.
    EXPECT_NE(login(DemoData::kUser, DemoData::kPassword), login(DemoData::kUser, DemoData::kPassword));
    // Goes through the raw client so the body is exactly these bytes: a JSON array and a non-JSON
    // text are both refused.
    EXPECT_REFUSED(parse(client->Post("/xq-app-inf/user/login", "[1,2]", "application/json")));
    EXPECT_REFUSED(parse(client->Post("/xq-app-inf/user/login", "<html>", "application/json")));
}

TEST_F(DevServerTest, SmsLoginCodeIsPrintedAndGoodOnce)
{
    const QJsonObject sent = get("/user/send/login_identifying_code", {{"phoneNum", "13800138000"}});
    EXPECT_SUCCESS(sent);
    // The app only needs a non-empty data text; the code itself is never in the answer.
    EXPECT_FALSE(sent.value(QStringLiteral("data")).toString().isEmpty());
    // The code comes from the server's side, never from the answer.
    const QString code = server.takeSmsCode(DemoData::kUser);
    ASSERT_EQ(code.size(), 4);
    // Four characters whose first and last are digits.
    EXPECT_TRUE(code.toInt() >= 0 && code.at(0).isDigit() && code.at(3).isDigit());
    EXPECT_NE(sent.value(QStringLiteral("data")).toString(), code);

    // Type "1" treats the text as a password, so the right code still fails there.
    const QJsonObject wrongType =
        post("/user/login", {{"usercode", DemoData::kUser}, {"password", code}, {"type", "1"}});
    EXPECT_REFUSED(wrongType); // a code is not a password
    const QJsonObject first =
        post("/user/login", {{"usercode", DemoData::kUser}, {"password", code}, {"type", "0"}, {"clientid", "abc"}});
    EXPECT_SUCCESS(first);
    EXPECT_FALSE(data(first).value(QStringLiteral("sid")).toString().isEmpty());
    // A used code gets the same message as an expired one.
    const QJsonObject again = post("/user/login", {{"usercode", DemoData::kUser}, {"password", code}, {"type", "0"}});
    EXPECT_REFUSED(again);
    EXPECT_EQ(again.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("验证码已失效，请重新获取"));

    // Unregistered numbers get no login code.
    EXPECT_REFUSED(get("/user/send/login_identifying_code", {{"phoneNum", "13912345678"}}));
    EXPECT_REFUSED(get("/user/send/login_identifying_code", {{"phoneNum", "abc"}}));
    // An empty result shows that no code was issued for the unregistered number.
    EXPECT_TRUE(server.takeSmsCode(QStringLiteral("13912345678"), 200).isEmpty());
}

TEST_F(DevServerTest, SmsCodeExpiresReplacesAndDiesAfterFiveWrongTries)
{
    // Code login (type "0") for the demo user without a clientid.
    const auto loginWith = [&](const QString& code) {
        return post("/user/login", {{"usercode", DemoData::kUser}, {"password", code}, {"type", "0"}});
    };
    // Expired after five minutes.
    EXPECT_SUCCESS(get("/user/send/login_identifying_code", {{"phoneNum", "13800138000"}}));
    const QString expired = server.takeSmsCode(DemoData::kUser);
    expireCodes(server.databasePath(), DemoData::kUser);
    const QJsonObject late = loginWith(expired);
    EXPECT_REFUSED(late);
    EXPECT_EQ(late.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("验证码已失效，请重新获取"));

    // A new request replaces the previous code (a number gets one code every half minute).
    advanceClock(SmsCodes::kResendSeconds);
    EXPECT_SUCCESS(get("/user/send/login_identifying_code", {{"phoneNum", "13800138000"}}));
    const QString older = server.takeSmsCode(DemoData::kUser);
    advanceClock(SmsCodes::kResendSeconds);
    EXPECT_SUCCESS(get("/user/send/login_identifying_code", {{"phoneNum", "13800138000"}}));
    const QString newer = server.takeSmsCode(DemoData::kUser);
    ASSERT_FALSE(newer.isEmpty());
    // Two random four-digit codes can be equal; then the old one cannot be told apart from the
    // live one, so the check is skipped.
    if (older != newer) {
        EXPECT_REFUSED(loginWith(older));
    }

    // Five wrong tries void the live code, right or not.
    advanceClock(SmsCodes::kResendSeconds);
    EXPECT_SUCCESS(get("/user/send/login_identifying_code", {{"phoneNum", "13800138000"}}));
    const QString fresh = server.takeSmsCode(DemoData::kUser);
    // Any code other than the live one; "1111" only when the live code is "0000".
    const QString wrong = fresh == QLatin1String("0000") ? QStringLiteral("1111") : QStringLiteral("0000");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginWith(wrong).value(QStringLiteral("resultMsg")).toString(), QStringLiteral("验证码错误")) << i;
    // After five failures even the right code is refused.
    EXPECT_REFUSED(loginWith(fresh));

    // Codes are per purpose: a login code does not register and a registration code does not log in.
    advanceClock(SmsCodes::kResendSeconds);
    // Type "1" asks for a reset code for a registered number, as the reset test does.
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13800138000"}, {"type", "1"}}));
    const QString resetCode = server.takeSmsCode(DemoData::kUser);
    EXPECT_REFUSED(loginWith(resetCode));
    // The expired message, not "wrong code", shows that no live login code exists: the old one was
    // voided and the reset code does not count as one.
    EXPECT_EQ(post("/user/login", {{"usercode", DemoData::kUser}, {"password", "0000"}, {"type", "0"}})
                  .value(QStringLiteral("resultMsg"))
                  .toString(),
              QStringLiteral("验证码已失效，请重新获取"));
}

TEST_F(DevServerTest, RegistrationWithCodeThenLogin)
{
    // No code yet.
    const QJsonObject early = post("/user/register", {{"usercode", kNewPhone}, {"pwd", "abc123"}, {"msgpwd", "1234"}});
    // Registering before any code was requested is refused with its own message.
    EXPECT_EQ(early.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("请先获取验证码"));

    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", kNewPhone.toStdString()}, {"type", "0"}}));
    const QString code = server.takeSmsCode(kNewPhone);
    ASSERT_EQ(code.size(), 4);
    // Refusals that must not use the code up.
    EXPECT_EQ(post("/user/register", {{"usercode", kNewPhone}, {"pwd", "abc12"}, {"msgpwd", code}})
                  .value(QStringLiteral("resultMsg"))
                  .toString(),
              QStringLiteral("密码长度为6-12位"));
    // Thirteen characters, one above the limit of twelve; the success below with the same code
    // shows that neither refusal used the code up.
    EXPECT_REFUSED(post("/user/register", {{"usercode", kNewPhone}, {"pwd", "abcdefghijk12"}, {"msgpwd", code}}));

    const QJsonObject done = post("/user/register", {{"usercode", kNewPhone}, {"pwd", "abc123"}, {"msgpwd", code}});
    EXPECT_SUCCESS(done);
    EXPECT_EQ(done.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("注册成功"));

    const QJsonObject answer = post("/user/login", {{"usercode", kNewPhone}, {"password", "abc123"}, {"type", "1"}});
    EXPECT_SUCCESS(answer);
    // A new user starts with a null nickname and picture.
    EXPECT_TRUE(data(answer).value(QStringLiteral("nickname")).isNull());
    EXPECT_TRUE(data(answer).value(QStringLiteral("userpic")).isNull());
    EXPECT_GT(data(answer).value(QStringLiteral("userid")).toInt(), 10001);

    // The number is taken now.
    EXPECT_EQ(get("/user/send/register_identifying_code", {{"phoneNum", kNewPhone.toStdString()}, {"type", "0"}})
                  .value(QStringLiteral("resultMsg"))
                  .toString(),
              QStringLiteral("该手机号已注册"));
    // A number that is not registered gets no reset code (type "1"), and type "2" is refused too.
    EXPECT_REFUSED(get("/user/send/register_identifying_code", {{"phoneNum", "13912345678"}, {"type", "1"}}));
    EXPECT_REFUSED(get("/user/send/register_identifying_code", {{"phoneNum", "13912345678"}, {"type", "2"}}));
}

TEST_F(DevServerTest, ChangePasswordNeedsTheTokenAndTheOldPasswordAndEndsTheOtherSessions)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    // A second login stands for another device, whose session the change must end.
    const QString otherDevice = login(DemoData::kUser, DemoData::kPassword);
    ASSERT_FALSE(token.isEmpty());
    const httplib::Params change{{"phoneNum", "13800138000"}, {"olderPsw", "123456"}, {"newPsw", "654321x"}};

    // Wrong old password, bad new length.
    EXPECT_EQ(get("/user/change_login_psw",
                  {{"phoneNum", "13800138000"}, {"olderPsw", "1234567"}, {"newPsw", "654321x"}},
                  xToken(DemoData::kUser, token))
                  .value(QStringLiteral("resultMsg"))
                  .toString(),
              QStringLiteral("原密码错误"));
    // "12345" is five characters, below the six the server requires.
    EXPECT_REFUSED(get("/user/change_login_psw",
                       {{"phoneNum", "13800138000"}, {"olderPsw", "123456"}, {"newPsw", "12345"}},
                       xToken(DemoData::kUser, token)));
    // The same parameters without an X-Token header fail on the token check.
    EXPECT_TOKEN_FAILURE(get("/user/change_login_psw", change));

    const QJsonObject done = get("/user/change_login_psw", change, xToken(DemoData::kUser, token));
    EXPECT_SUCCESS(done);
    EXPECT_TRUE(login(DemoData::kUser, DemoData::kPassword).isEmpty());
    // This login opens a new session after the change.
    EXPECT_FALSE(login(DemoData::kUser, QStringLiteral("654321x")).isEmpty());
    // The user stays logged in with the same token; his other device is logged out.
    EXPECT_SUCCESS(get("/user/detail", {{"usercode", "13800138000"}}, xToken(DemoData::kUser, token)));
    EXPECT_TOKEN_FAILURE(get("/user/detail", {{"usercode", "13800138000"}}, xToken(DemoData::kUser, otherDevice)));
}

TEST_F(DevServerTest, ResetPasswordWithAResetCodeEndsEverySession)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    // A code the server never sent is refused, like a missing one.
    EXPECT_REFUSED(get("/user/reset_login_psw",
                       {{"phoneNum", "13800138000"}, {"newLoginPsw", "newpass1"}, {"randomCode", "1234"}}));
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13800138000"}, {"type", "1"}}));
    const QString code = server.takeSmsCode(DemoData::kUser);
    ASSERT_EQ(code.size(), 4);
    // "new" is too short; the code survives this refusal, as the success below shows.
    EXPECT_REFUSED(get("/user/reset_login_psw",
                       {{"phoneNum", "13800138000"}, {"newLoginPsw", "new"}, {"randomCode", code.toStdString()}}));
    const QJsonObject done =
        get("/user/reset_login_psw",
            {{"phoneNum", "13800138000"}, {"newLoginPsw", "newpass1"}, {"randomCode", code.toStdString()}});
    EXPECT_SUCCESS(done);
    EXPECT_EQ(done.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("重置密码成功"));
    // Unlike a change of password, a reset also ends the session that existed before it.
    EXPECT_TOKEN_FAILURE(get("/user/detail", {{"usercode", "13800138000"}}, xToken(DemoData::kUser, token)));
    EXPECT_FALSE(login(DemoData::kUser, QStringLiteral("newpass1")).isEmpty());
    EXPECT_TRUE(login(DemoData::kUser, DemoData::kPassword).isEmpty());
    // Used once.
    EXPECT_REFUSED(get("/user/reset_login_psw",
                       {{"phoneNum", "13800138000"}, {"newLoginPsw", "other12"}, {"randomCode", code.toStdString()}}));
}

TEST_F(DevServerTest, UserDetailChecksTheXToken)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    ASSERT_FALSE(token.isEmpty());
    const httplib::Params params{{"usercode", "13800138000"}};

    const QJsonObject answer = get("/user/detail", params, xToken(DemoData::kUser, token));
    EXPECT_SUCCESS(answer);
    EXPECT_EQ(data(answer).value(QStringLiteral("nickname")).toString(), DemoData::kNickname);
    // The detail never carries the session token.
    EXPECT_FALSE(data(answer).contains(QStringLiteral("sid")));

    // Another user's token, for the demo user's detail.
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", kNewPhone.toStdString()}, {"type", "0"}}));
    // A second registered user whose token is valid but belongs to someone else.
    EXPECT_SUCCESS(post("/user/register",
                        {{"usercode", kNewPhone}, {"pwd", "abc123"}, {"msgpwd", server.takeSmsCode(kNewPhone)}}));
    const QString otherToken = login(kNewPhone, QStringLiteral("abc123"));
    ASSERT_FALSE(otherToken.isEmpty());

    // The demo user's valid header value, used as the base for the altered cases below.
    const QString header = QString::fromStdString(xToken(DemoData::kUser, token).begin()->second);
    // In order: no header, an empty value, garbage, a signature with a "0" inserted, the whole
    // value upper-cased, an unknown token, the other user's token under the demo code, the other
    // user's token with its own code (this detail is the demo user's), a 13-digit timestamp
    // against the 14 digits used below, a "(null)" timestamp and a literal "(null)" signature.
    const httplib::Headers bad[] = {
        {},
        {{"X-Token", ""}},
        {{"X-Token", "garbage"}},
        {{"X-Token",
          QString(header).replace(QStringLiteral("signature="), QStringLiteral("signature=0")).toStdString()}},
        {{"X-Token", header.toUpper().toStdString()}},
        xToken(DemoData::kUser, QStringLiteral("0123456789abcdef0123456789abcdef")),
        xToken(DemoData::kUser, otherToken),
        xToken(kNewPhone, otherToken),
        xToken(DemoData::kUser, token, QStringLiteral("2026121209300")),
        xToken(DemoData::kUser, token, QStringLiteral("(null)")),
        {{"X-Token", QStringLiteral("code=%1;timestamp=20261212093000;token=%2;signature=(null)")
                         .arg(DemoData::kUser, token)
                         .toStdString()}},
    };
    // The streamed text names the header value, or "(none)" for the empty set, so a failure shows
    // which case was let through.
    for (const auto& headers : bad)
        EXPECT_TOKEN_FAILURE(get("/user/detail", params, headers))
            << (headers.empty() ? std::string("(none)") : headers.begin()->second);
}
