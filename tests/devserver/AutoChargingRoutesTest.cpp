// Automatic deduction switched on and off against the real server.
#include "DevServerClient.h"

#include <QJsonDocument>

namespace {

constexpr const char* kUser = "13800138000";

// Logs the demo user in once per test and keeps the resulting X-Token header, so every call below
// runs as that user; state() then reads both wallet endpoints after each switch.
class AutoChargingTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        header = xToken(QLatin1String(kUser), login(QLatin1String(kUser), QStringLiteral("123456")));
    }
    // A missing or non-object "data" becomes an empty object, so its fields read as empty strings
    // and state() fails the comparison instead of crashing.
    QJsonObject data(const char* method)
    {
        return get(method, {{"userCode", kUser}}, header).value(QStringLiteral("data")).toObject();
    }
    // "isAuto of the password-free state|isauto of the balance|balance".
    QString state()
    {
        const QJsonObject balance = data("/overage/detail_money");
        // For example, "1|1|88.50" means both flags are on and the balance is 88.50; a balance
        // that moved would show up here.
        return data("/overage/get_no_pay_money").value(QStringLiteral("isAuto")).toString() + u'|' +
               balance.value(QStringLiteral("isauto")).toString() + u'|' +
               balance.value(QStringLiteral("overageprice")).toString();
    }

    httplib::Headers header;
};

} // namespace

TEST_F(AutoChargingTest, EachCallLeavesTheFlagAsAskedAndTheMoneyAlone)
{
    // The demo user starts with it on.
    ASSERT_EQ(state(), QStringLiteral("1|1|88.50"));
    struct Step
    {
        const char* method;
        const char* after;
    };
    // Each call is made twice in a row, so a second close or set must leave the same state as the
    // first.
    const Step steps[] = {
        {"/overage/close_auto_charging", "0|0|88.50"}, {"/overage/close_auto_charging", "0|0|88.50"}, // still off
        {"/overage/set_auto_charging", "1|1|88.50"},   {"/overage/set_auto_charging", "1|1|88.50"},
        {"/overage/close_auto_charging", "0|0|88.50"},
    };
    for (const Step& step : steps) {
        EXPECT_SUCCESS(get(step.method, {{"userCode", kUser}}, header)) << step.method;
        EXPECT_EQ(state(), QLatin1String(step.after)) << step.method;
    }
}

TEST_F(AutoChargingTest, OnlyTheOwnerWithAProvedAccountSwitches)
{
    // Three refusals per route: no header, a header for another account, and no account named at
    // all.
    for (const char* method : {"/overage/set_auto_charging", "/overage/close_auto_charging"}) {
        EXPECT_TOKEN_FAILURE(get(method, {{"userCode", kUser}})) << method << ": no X-Token";
        EXPECT_TOKEN_FAILURE(get(method, {{"userCode", "13900009999"}}, header)) << method << ": another account";
        EXPECT_TOKEN_FAILURE(get(method, {}, header)) << method << ": no account";
    }
    // The state is unchanged, so none of the refused calls switched anything.
    EXPECT_EQ(state(), QStringLiteral("1|1|88.50"));
}

// Staff switch a user's automatic deduction without his token, to try either road of the demo; the
// switch takes "0" or "1" and a registered user only.
TEST_F(AutoChargingTest, StaffSwitchTheDemoUsersDeduction)
{
    // Posts the JSON body with the staff headers and returns only resultMsg.
    const auto answer = [&](const QJsonObject& body) {
        return parse(client->Post("/dev/wallet/auto", server.staffHeaders(),
                                  QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json"))
            .value(QStringLiteral("resultMsg"))
            .toString();
    };
    EXPECT_EQ(answer({{"userCode", kUser}, {"on", "0"}}), QStringLiteral("关闭自动扣费成功"));
    EXPECT_EQ(state(), QStringLiteral("0|0|88.50"));
    EXPECT_EQ(answer({{"userCode", kUser}, {"on", "1"}}), QStringLiteral("开启自动扣费成功"));
    EXPECT_EQ(state(), QStringLiteral("1|1|88.50"));
    // The refused bodies are a value other than "0" or "1", a missing "on" and a missing
    // "userCode".
    for (const QJsonObject& bad : {QJsonObject{{"userCode", kUser}, {"on", "off"}}, QJsonObject{{"userCode", kUser}},
                                   QJsonObject{{"on", "0"}}}) {
        EXPECT_EQ(answer(bad), QStringLiteral("请求参数错误"));
    }
    EXPECT_EQ(answer({{"userCode", "13900009999"}, {"on", "0"}}), QStringLiteral("该手机号尚未注册"));
    // The refused and unregistered requests leave the demo user's state as the last valid switch
    // set it.
    EXPECT_EQ(state(), QStringLiteral("1|1|88.50"));
}
