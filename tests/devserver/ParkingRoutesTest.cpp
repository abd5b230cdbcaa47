// The berth query, the balance and the password-free state from the demo data.
#include "DevServerClient.h"

#include "demo/DemoData.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Parses the server's "yyyy-MM-dd HH:mm:ss" text. Any other form gives an invalid QDateTime.
QDateTime readTime(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Within two minutes of "now minus the given minutes": the answer and the test read the clock apart.
void expectMinutesAgo(const QJsonValue& value, int minutes)
{
    // secsTo(now) is the time's age in seconds and must be within 120 s of minutes*60. For 25
    // minutes, any age from 1380 to 1620 s passes. The ASSERT only returns from this helper, not
    // from the calling test.
    const QDateTime time = readTime(value);
    ASSERT_TRUE(time.isValid()) << value.toString().toStdString();
    EXPECT_LE(qAbs(time.secsTo(QDateTime::currentDateTime()) - minutes * 60), 120) << value.toString().toStdString();
}

} // namespace

TEST_F(DevServerTest, BerthPriceAnswersTheBerthRecord)
{
    // A car that came in 25 minutes ago, nothing paid: quick park can price it.
    const QJsonObject answer = get("/charge_rules/berth_price", {{"berthCode", "100101"}, {"buyStatus", "0"}});
    EXPECT_SUCCESS(answer);
    const QJsonObject berth = answer.value(QStringLiteral("data")).toObject();
    // The berth record echoes the code and buyStatus back as text.
    EXPECT_EQ(berth.value(QStringLiteral("berthcode")).toString(), QStringLiteral("100101"));
    EXPECT_EQ(berth.value(QStringLiteral("buyStatus")).toString(), QStringLiteral("0"));
    expectMinutesAgo(berth.value(QStringLiteral("inBerthTime")), 25);
    // Nothing is paid, so there is no end of a paid stay, only empty text.
    EXPECT_EQ(berth.value(QStringLiteral("preEndTime")).toString(), QString());
    EXPECT_EQ(berth.value(QStringLiteral("freeTime")).toString(), QStringLiteral("15"));

    const QJsonArray rules = berth.value(QStringLiteral("rules")).toArray();
    // This berth has three rules: the first is the day rule and the third charges nothing per
    // hour.
    ASSERT_EQ(rules.size(), 3);
    const QJsonObject day = rules.at(0).toObject();
    EXPECT_EQ(day.value(QStringLiteral("rulesname")).toString(), QStringLiteral("日间"));
    EXPECT_EQ(day.value(QStringLiteral("districttype")).toString(), QStringLiteral("1"));
    EXPECT_EQ(day.value(QStringLiteral("hourfee")).toDouble(), 3.0);
    EXPECT_EQ(day.value(QStringLiteral("firsthourfee")).toDouble(), 5.0);
    EXPECT_EQ(day.value(QStringLiteral("maxfee")).toDouble(), 30.0);
    // Only hour and minute of a rule time count, but the form is the full date-time text.
    EXPECT_EQ(day.value(QStringLiteral("rulesstarttime")).toString(), QStringLiteral("2016-01-01 08:00:00"));
    EXPECT_EQ(day.value(QStringLiteral("rulesendtime")).toString(), QStringLiteral("2016-01-01 19:59:59"));
    const QJsonObject free = rules.at(2).toObject();
    EXPECT_EQ(free.value(QStringLiteral("hourfee")).toDouble(), 0.0);
    // Every rule of this berth carries all seven fields, the free rule included.
    for (const auto& rule : rules) {
        for (const char* key :
             {"rulesname", "districttype", "hourfee", "firsthourfee", "maxfee", "rulesstarttime", "rulesendtime"})
            EXPECT_TRUE(rule.toObject().contains(QLatin1String(key))) << key;
    }
}

TEST_F(DevServerTest, BerthPriceStatesAndRefusals)
{
    // A running paid stay: paid until the entry plus three hours.
    const QJsonObject running = get("/charge_rules/berth_price", {{"berthCode", "100102"}, {"buyStatus", "1"}})
                                    .value(QStringLiteral("data"))
                                    .toObject();
    // A running paid stay on 100102, asked with buyStatus 1. The car entered 130 minutes ago and
    // preEndTime is exactly 180 minutes after the entry, so 50 paid minutes remain.
    EXPECT_EQ(running.value(QStringLiteral("buyStatus")).toString(), QStringLiteral("1"));
    expectMinutesAgo(running.value(QStringLiteral("inBerthTime")), 130);
    EXPECT_EQ(readTime(running.value(QStringLiteral("inBerthTime")))
                  .secsTo(readTime(running.value(QStringLiteral("preEndTime")))),
              180 * 60);

    // An empty berth has no entry time.
    const QJsonObject empty = get("/charge_rules/berth_price", {{"berthCode", "100302"}, {"buyStatus", "0"}})
                                  .value(QStringLiteral("data"))
                                  .toObject();
    // An empty berth answers with empty text for the entry time, not a missing field.
    EXPECT_EQ(empty.value(QStringLiteral("inBerthTime")).toString(), QString());

    // An uncapped all-day rule leaves "maxfee" out; fractional fees are numbers of yuan.
    const QJsonArray uncapped = get("/charge_rules/berth_price", {{"berthCode", "100301"}, {"buyStatus", "0"}})
                                    .value(QStringLiteral("data"))
                                    .toObject()
                                    .value(QStringLiteral("rules"))
                                    .toArray();
    ASSERT_EQ(uncapped.size(), 1);
    // The uncapped rule leaves out the maxfee field rather than sending 0.
    EXPECT_FALSE(uncapped.at(0).toObject().contains(QStringLiteral("maxfee")));
    const QJsonArray hospital = get("/charge_rules/berth_price", {{"berthCode", "100401"}, {"buyStatus", "0"}})
                                    .value(QStringLiteral("data"))
                                    .toObject()
                                    .value(QStringLiteral("rules"))
                                    .toArray();
    // A fractional fee comes back as the JSON number 1.5.
    EXPECT_EQ(hospital.at(0).toObject().value(QStringLiteral("hourfee")).toDouble(), 1.5);

    const QJsonObject unknown = get("/charge_rules/berth_price", {{"berthCode", "999999"}, {"buyStatus", "0"}});
    // An unknown berth is refused with the message "泊位号不存在" (the berth number does not exist).
    EXPECT_REFUSED(unknown);
    EXPECT_EQ(unknown.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("泊位号不存在"));
    // buyStatus 7 is refused, and so is a request with no berthCode.
    EXPECT_REFUSED(get("/charge_rules/berth_price", {{"berthCode", "100101"}, {"buyStatus", "7"}}));
    EXPECT_REFUSED(get("/charge_rules/berth_price", {{"buyStatus", "0"}}));
}

TEST_F(DevServerTest, StaffBringACarOntoAnEmptyBerthAndItLeavesAgain)
{
    // Posts a JSON body with the staff headers from the dev server; the /dev/berth routes take
    // these.
    const auto staff = [this](const char* path, const QJsonObject& body) {
        return parse(
            client->Post(path, server.staffHeaders(), QJsonDocument(body).toJson().toStdString(), "application/json"));
    };
    // Reads a berth's entry time through the berth query; empty text means no car.
    const auto entry = [this](const char* berth) {
        return get("/charge_rules/berth_price", {{"berthCode", berth}, {"buyStatus", "0"}})
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("inBerthTime"))
            .toString();
    };
    // Times come from server.now(), the server's own clock that advanceClock moves, so the test
    // and the server agree on "40 minutes ago".
    const QString earlier = server.now().addSecs(-40 * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_EQ(entry("100302"), QString());
    const QJsonObject arrived = staff("/dev/berth/arrive", {{"berthCode", "100302"}, {"arriveTime", earlier}});
    ASSERT_TRUE(isSuccess(arrived));
    EXPECT_EQ(arrived.value(QStringLiteral("resultMsg")).toString(), QStringLiteral("车辆已驶入"));
    // The car keeps its own time, however late it is asked.
    EXPECT_EQ(entry("100302"), earlier);
    // An hour later on the server's clock, the entry time is unchanged.
    advanceClock(3600);
    EXPECT_EQ(entry("100302"), earlier);

    // Without a time, now; refused on a berth with a car, in the future, or unreadable.
    EXPECT_SUCCESS(staff("/dev/berth/arrive", {{"berthCode", "100304"}}));
    // Without an arriveTime, the entry is the server's now, within 120 s.
    EXPECT_LE(qAbs(readTime(entry("100304")).secsTo(server.now())), 120) << entry("100304").toStdString();
    const QString later = server.now().addSecs(600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Each refusal has its exact message. 100302 now has a car and 100101 has one in the demo
    // data. The other cases are a time 10 minutes ahead, a month 13, an unknown berth, and an
    // entry so far back that the stay is out of range.
    const struct
    {
        QJsonObject body;
        const char* message;
    } refused[] = {
        {{{"berthCode", "100302"}}, "泊位上已有车辆"},
        {{{"berthCode", "100101"}}, "泊位上已有车辆"},
        {{{"berthCode", "100108"}, {"arriveTime", later}}, "驶入时间晚于当前时间"},
        {{{"berthCode", "100108"}, {"arriveTime", "2026-13-01 10:00:00"}}, "请求参数错误"},
        {{{"berthCode", "999999"}}, "泊位号不存在"},
        {{{"berthCode", "100108"}, {"arriveTime", "2020-01-01 10:00:00"}}, "停车时长超出范围"},
    };
    for (const auto& c : refused) {
        const QJsonObject answer = staff("/dev/berth/arrive", c.body);
        EXPECT_REFUSED(answer) << c.message;
        EXPECT_EQ(answer.value(QStringLiteral("resultMsg")).toString(), QString::fromUtf8(c.message));
    }
    // None of the refused requests put a car on 100108.
    EXPECT_EQ(entry("100108"), QString());

    // The car leaves: the berth is empty again.
    EXPECT_SUCCESS(staff("/dev/berth/leave", {{"berthCode", "100302"}}));
    // After leave, the berth query shows no entry time again.
    EXPECT_EQ(entry("100302"), QString());
}

TEST_F(DevServerTest, BalanceAndPasswordFreeStateOfTheDemoUser)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    ASSERT_FALSE(token.isEmpty());
    const auto header = xToken(DemoData::kUser, token);

    // The demo user's wallet as text fields: the balance and the password-free limit carry two
    // decimals, and the flags are "0" or "1".
    const QJsonObject balance = get("/overage/detail_money", {{"userCode", "13800138000"}}, header);
    EXPECT_SUCCESS(balance);
    EXPECT_EQ(balance.value(QStringLiteral("data")).toObject(), QJsonObject({{"usercode", "13800138000"},
                                                                             {"overageprice", "88.50"},
                                                                             {"islock", "0"},
                                                                             {"isauto", "1"},
                                                                             {"isfreesecret", "1"},
                                                                             {"freesecretvalue", "20.00"}}));

    const QJsonObject state = get("/overage/get_no_pay_money", {{"userCode", "13800138000"}}, header);
    EXPECT_SUCCESS(state);
    // The other route gives the same state under different field names, with the limit as "20"
    // instead of "20.00".
    EXPECT_EQ(
        state.value(QStringLiteral("data")).toObject(),
        QJsonObject({{"userCode", "13800138000"}, {"isFreePassword", "1"}, {"freeMoney", "20"}, {"isAuto", "1"}}));

    // The user's money is his own.
    EXPECT_TOKEN_FAILURE(get("/overage/detail_money", {{"userCode", "13800138000"}}));
    // A valid token does not read another user's state.
    EXPECT_TOKEN_FAILURE(get("/overage/get_no_pay_money", {{"userCode", "13900001111"}}, header));
}

TEST_F(DevServerTest, NewUserHasAnEmptyWallet)
{
    // Registering needs the SMS code the dev server keeps for the number, which takeSmsCode
    // fetches after the send request.
    EXPECT_SUCCESS(get("/user/send/register_identifying_code", {{"phoneNum", "13900002222"}, {"type", "0"}}));
    EXPECT_SUCCESS(
        post("/user/register",
             {{"usercode", "13900002222"}, {"pwd", "abc123"}, {"msgpwd", server.takeSmsCode("13900002222")}}));
    const QString token = login(QStringLiteral("13900002222"), QStringLiteral("abc123"));
    const QJsonObject state =
        get("/overage/get_no_pay_money", {{"userCode", "13900002222"}}, xToken(QStringLiteral("13900002222"), token));
    // A fresh account has password-free payment off, a limit of "0" and a balance of "0.00".
    EXPECT_EQ(state.value(QStringLiteral("data")).toObject().value(QStringLiteral("isFreePassword")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(state.value(QStringLiteral("data")).toObject().value(QStringLiteral("freeMoney")).toString(),
              QStringLiteral("0"));
    const QJsonObject balance =
        get("/overage/detail_money", {{"userCode", "13900002222"}}, xToken(QStringLiteral("13900002222"), token));
    EXPECT_EQ(balance.value(QStringLiteral("data")).toObject().value(QStringLiteral("overageprice")).toString(),
              QStringLiteral("0.00"));
}
