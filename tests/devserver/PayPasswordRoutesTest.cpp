// The payment password and the password-free limit against the real server.
#include "DevServerClient.h"

#include <QJsonArray>

namespace {

// A user registered for the test: no payment password yet, password-free payment off.
class PayPasswordTest : public DevServerTest
{
protected:
    // Each test starts from a newly registered user. A code is requested (type 0), registration
    // uses the SMS code the server produced for that request, and login yields the token kept in
    // header. ASSERT_TRUE stops SetUp on the first failed step, and the test body then does not
    // run.
    void SetUp() override
    {
        DevServerTest::SetUp();
        // The code has to be requested before /user/register, because takeSmsCode reads the code
        // the server sent for this number.
        ASSERT_TRUE(isSuccess(get("/user/send/register_identifying_code", {{"phoneNum", kUser}, {"type", "0"}})));
        ASSERT_TRUE(isSuccess(
            post("/user/register",
                 {{"usercode", kUser}, {"pwd", "abc123"}, {"msgpwd", server.takeSmsCode(QLatin1String(kUser))}})));
        // Every helper sends this header. Calls made without it are the ones the tests expect to
        // fail on the token.
        header = xToken(QLatin1String(kUser), login(QLatin1String(kUser), QStringLiteral("abc123")));
    }
    QJsonObject setPassword(const char* password)
    {
        return get("/user/set_pay_psw", {{"phoneNum", kUser}, {"payPsw", password}}, header);
    }
    QJsonObject changePassword(const char* older, const char* newer)
    {
        return get("/user/change_pay_psw", {{"phoneNum", kUser}, {"oldPayPsw", older}, {"newPayPsw", newer}}, header);
    }
    // The dictionary key and its value travel together. The server refuses a pair that does not
    // match, such as FREE_50 with 20.
    QJsonObject setLimit(const char* password, const char* key, const char* value)
    {
        return post("/overage/set_no_pay",
                    {{"userCode", kUser}, {"payPsw", password}, {"lookupKey", key}, {"lookupValue", value}}, header);
    }
    // The amount is a QJsonValue so the tests can send exact texts such as "", "007" or an
    // overlong digit string.
    QJsonObject customLimit(const char* password, const QJsonValue& amount)
    {
        return post("/overage/custom_no_pay", {{"userCode", kUser}, {"payPsw", password}, {"freeMoney", amount}},
                    header);
    }
    // "isFreePassword|freeMoney" as the payments read them.
    QString freeState()
    {
        // A missing data object or field reads as an empty string, so the result would then be
        // "|".
        const QJsonObject data =
            get("/overage/get_no_pay_money", {{"userCode", kUser}}, header).value(QStringLiteral("data")).toObject();
        // Setting FREE_20 reads back as "1|20". Switching off reads back as "0|0".
        return data.value(QStringLiteral("isFreePassword")).toString() + u'|' +
               data.value(QStringLiteral("freeMoney")).toString();
    }
    static QString message(const QJsonObject& answer) { return answer.value(QStringLiteral("resultMsg")).toString(); }

    static constexpr const char* kUser = "13900003333";
    httplib::Headers header;
};

} // namespace

TEST_F(PayPasswordTest, SetOnlyOnceAndChangeOnlyWithTheOldOne)
{
    // This call has no token header, so it fails before any password rule is checked.
    EXPECT_TOKEN_FAILURE(get("/user/set_pay_psw", {{"phoneNum", kUser}, {"payPsw", "135790"}}));
    EXPECT_REFUSED(changePassword("135790", "246802")) << "none set yet";
    // Only six digits pass: empty, five, seven, letters and an embedded space are each refused.
    for (const char* malformed : {"", "12345", "1234567", "abc123", "12 456"})
        EXPECT_REFUSED(setPassword(malformed)) << malformed;

    EXPECT_SUCCESS(setPassword("135790"));
    const QJsonObject again = setPassword("246802");
    EXPECT_REFUSED(again);
    EXPECT_EQ(message(again), QStringLiteral("支付密码已设置，请修改支付密码"));

    const QJsonObject wrongOld = changePassword("000000", "246802");
    EXPECT_REFUSED(wrongOld);
    EXPECT_EQ(message(wrongOld), QStringLiteral("原支付密码错误"));
    EXPECT_REFUSED(changePassword("135790", "24680x"));
    // Neither the second set nor the refused changes replaced it: the first password still changes it.
    EXPECT_SUCCESS(changePassword("135790", "246802"));
    // After the change the old password no longer works.
    EXPECT_REFUSED(changePassword("135790", "111111"));
    // A limit accepted with the new password shows that the new one is now in force.
    EXPECT_SUCCESS(setLimit("246802", "FREE_10", "10"));
}

TEST_F(PayPasswordTest, OfferedLimitsIncludeZero)
{
    const QJsonObject answer = get("/sys_dictionary/dic_list", {{"lookupName", "MEB_OVERAGE_FREE_SECRET_VALUE"}});
    EXPECT_SUCCESS(answer);
    QStringList values;
    for (const QJsonValue& limit : answer.value(QStringLiteral("data")).toArray()) {
        EXPECT_EQ(limit[QStringLiteral("lookupName")].toString(), QStringLiteral("MEB_OVERAGE_FREE_SECRET_VALUE"));
        EXPECT_FALSE(limit[QStringLiteral("lookupKey")].toString().isEmpty());
        values.append(limit[QStringLiteral("lookupValue")].toString());
    }
    // The offered values arrive in this order, with zero first. Setting FREE_0 is what switches
    // password-free payment off.
    EXPECT_EQ(values, QStringList({"0", "10", "20", "50", "100"}));
    // An unknown lookup name and a missing one are both refused rather than answered with an empty
    // list.
    EXPECT_REFUSED(get("/sys_dictionary/dic_list", {{"lookupName", "OTHER"}}));
    EXPECT_REFUSED(get("/sys_dictionary/dic_list", {}));
}

TEST_F(PayPasswordTest, LimitsNeedTheRightPaymentPasswordAndARefusalChangesNothing)
{
    // A limit set before any payment password exists gets its own message, not the wrong-password
    // one.
    EXPECT_EQ(message(setLimit("135790", "FREE_50", "50")), QStringLiteral("尚未设置支付密码"));
    ASSERT_TRUE(isSuccess(setPassword("135790")));
    ASSERT_TRUE(isSuccess(setLimit("135790", "FREE_20", "20")));
    ASSERT_EQ(freeState(), QStringLiteral("1|20"));

    struct Refusal
    {
        QJsonObject answer;
        const char* what;
    };
    const Refusal refusals[] = {
        {setLimit("000000", "FREE_50", "50"), "wrong password"},
        {setLimit("", "FREE_50", "50"), "no password"},
        {setLimit("135790", "FREE_50", "20"), "key and value apart"},
        {setLimit("135790", "FREE_7", "7"), "not offered"},
        {customLimit("000000", "30"), "wrong password"},
        {customLimit("135790", ""), "empty"},
        {customLimit("135790", "0"), "zero"},
        {customLimit("135790", "000"), "zeros"},
        {customLimit("135790", "5abc"), "letters"},
        {customLimit("135790", "2.5"), "decimal"},
        {customLimit("135790", "1001"), "above the bound"},
        {customLimit("135790", "99999999999999999999999"), "overlong"},
    };
    for (const Refusal& refusal : refusals)
        EXPECT_REFUSED(refusal.answer) << refusal.what;
    EXPECT_EQ(message(refusals[0].answer), QStringLiteral("支付密码错误"));
    EXPECT_EQ(freeState(), QStringLiteral("1|20"));
    // Closing without the token header is refused and leaves the limit untouched.
    EXPECT_TOKEN_FAILURE(get("/overage/close_no_pay", {{"userCode", kUser}}));
    EXPECT_EQ(freeState(), QStringLiteral("1|20"));

    EXPECT_SUCCESS(setLimit("135790", "FREE_50", "50"));
    EXPECT_EQ(freeState(), QStringLiteral("1|50"));
    // "007" is accepted and stored as 7, while "0" and "000" were refused as zero.
    EXPECT_SUCCESS(customLimit("135790", "007"));
    EXPECT_EQ(freeState(), QStringLiteral("1|7"));
    // Choosing the zero entry turns password-free payment off as well as zeroing the amount.
    EXPECT_SUCCESS(setLimit("135790", "FREE_0", "0"));
    EXPECT_EQ(freeState(), QStringLiteral("0|0"));
    EXPECT_SUCCESS(customLimit("135790", "30"));
    EXPECT_EQ(freeState(), QStringLiteral("1|30"));
    // Closing with the token header does the same as FREE_0: "0|0".
    EXPECT_SUCCESS(get("/overage/close_no_pay", {{"userCode", kUser}}, header));
    EXPECT_EQ(freeState(), QStringLiteral("0|0"));
}

TEST_F(PayPasswordTest, NoPasswordReachesTheRequestLog)
{
    ASSERT_TRUE(isSuccess(setPassword("864209")));
    EXPECT_SUCCESS(changePassword("864209", "531975"));
    EXPECT_SUCCESS(setLimit("531975", "FREE_20", "20"));
    EXPECT_REFUSED(customLimit("975310", "30"));
    // The log does record the change route, so requests are logged. None of the three passwords
    // appears in it, including the refused one.
    const QString log = server.log();
    EXPECT_TRUE(log.contains(QStringLiteral("/user/change_pay_psw")));
    for (const char* secret : {"864209", "531975", "975310"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
}
