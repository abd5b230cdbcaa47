// "/sys_section/get_list": the demo city's lots around a point, nearest first, with free berths that
// follow the cars.
#include "DevServerClient.h"

#include "maps/GeoPoint.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

// Builds the body the lot list expects, with latitude and longitude sent as JSON strings. The
// refusal test sends text that is no number through the same helper.
QJsonObject around(const QString& lat, const QString& lng)
{
    return QJsonObject{{QStringLiteral("latitude"), lat}, {QStringLiteral("longitude"), lng}};
}

// Linear search by sectioncode. An absent code gives an empty object, so the later value() calls
// yield empty strings and 0: the expectation fails instead of the test crashing.
QJsonObject lotOf(const QJsonArray& lots, const QString& code)
{
    for (const auto& lot : lots) {
        if (lot.toObject().value(QStringLiteral("sectioncode")).toString() == code)
            return lot.toObject();
    }
    return {};
}

// A fixed day in the Asia/Shanghai zone, so only the hour and minute decide which price rule is in
// force, whatever the machine's own zone.
QDateTime today(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 12), QTime(hour, minute), QTimeZone("Asia/Shanghai"));
}

// The server's clock at 10:00, in every lot's day window.
class CityLotsTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp starts the server, so the server started there already runs at
        // 10:00.
        platform::Clock::setNow(today(10, 0));
        DevServerTest::SetUp();
    }
};

} // namespace

TEST_F(CityLotsTest, LotListAnswersTheCitysLotsNearestFirst)
{
    const QJsonObject answer = post("/sys_section/get_list", around("30.274100", "120.155100"));
    ASSERT_TRUE(isSuccess(answer));
    const QJsonArray lots = answer.value(QStringLiteral("data")).toArray();
    ASSERT_GE(lots.size(), 60);
    // Starts at 0 so the first lot passes at any distance. After that, each lot must be no nearer
    // than the one before it.
    double previous = 0;
    for (const auto& value : lots) {
        const QJsonObject lot = value.toObject();
        for (const char* key : {"sectioncode", "sectionname", "seationaddress", "sectionprice"})
            EXPECT_TRUE(lot.value(QLatin1String(key)).isString()) << key;
        for (const char* key : {"lat", "lng", "emptyberth", "berthnum"})
            EXPECT_TRUE(lot.value(QLatin1String(key)).isDouble()) << key;
        EXPECT_LE(lot.value(QStringLiteral("emptyberth")).toInt(), lot.value(QStringLiteral("berthnum")).toInt());
        // The same point as the query, here as doubles, so the check follows the server's
        // nearest-first order.
        const double metres = GeoPoint::distance({30.2741, 120.1551}, {lot.value(QStringLiteral("lat")).toDouble(),
                                                                       lot.value(QStringLiteral("lng")).toDouble()});
        EXPECT_GE(metres, previous);
        previous = metres;
    }
    // At the fixture's start CL0001 has 8 berths with 2 free. The leave and arrive steps below
    // move that count by one each.
    const QJsonObject square = lotOf(lots, QStringLiteral("CL0001"));
    EXPECT_EQ(square.value(QStringLiteral("sectionname")).toString(), QStringLiteral("澄岚中心广场停车场"));
    EXPECT_EQ(square.value(QStringLiteral("sectionprice")).toString(), QStringLiteral("3元"));
    EXPECT_EQ(square.value(QStringLiteral("berthnum")).toInt(), 8);
    EXPECT_EQ(square.value(QStringLiteral("emptyberth")).toInt(), 2);

    // A car leaves: one berth more is free.
    const QJsonObject left = parse(client->Post(
        "/dev/berth/leave", server.staffHeaders(),
        QJsonDocument(QJsonObject{{QStringLiteral("berthCode"), QStringLiteral("100101")}}).toJson().toStdString(),
        "application/json"));
    ASSERT_TRUE(isSuccess(left));
    const QJsonArray after =
        post("/sys_section/get_list", around("30.274100", "120.155100")).value(QStringLiteral("data")).toArray();
    // The test expects berth 100101 to be in CL0001, so the list fetched again shows 2 + 1 = 3
    // free.
    EXPECT_EQ(lotOf(after, QStringLiteral("CL0001")).value(QStringLiteral("emptyberth")).toInt(), 3);

    // A car comes onto an empty berth: one fewer.
    ASSERT_TRUE(isSuccess(parse(client->Post(
        "/dev/berth/arrive", server.staffHeaders(),
        QJsonDocument(QJsonObject{{QStringLiteral("berthCode"), QStringLiteral("100107")}}).toJson().toStdString(),
        "application/json"))));
    const QJsonArray arrived =
        post("/sys_section/get_list", around("30.274100", "120.155100")).value(QStringLiteral("data")).toArray();
    // Berth 100107 must be empty before this. Taking it brings CL0001 from 3 back to 2 free.
    EXPECT_EQ(lotOf(arrived, QStringLiteral("CL0001")).value(QStringLiteral("emptyberth")).toInt(), 2);

    // Far from the city: no lot.
    const QJsonObject nowhere = post("/sys_section/get_list", around("0.000000", "0.000000"));
    // A point far from every lot is still a success, only with an empty data array.
    ASSERT_TRUE(isSuccess(nowhere));
    EXPECT_TRUE(nowhere.value(QStringLiteral("data")).toArray().isEmpty());
}

TEST_F(CityLotsTest, EachLotsPriceIsTheRuleInForceNow)
{
    // 中心广场: 3 by day, 1 in the evening, free at night; 滨江路 2 until 21:59; 人民医院 1.5 by day and 1
    // at night; the spiral's first lot 1 by day and free from 20:00.
    struct Case
    {
        QDateTime at;
        const char* square;
        const char* riverside;
        const char* hospital;
        const char* spiral;
    };
    // Each row gives a time, then the expected price of CL0001, CL0002, CL0004 and CL0101. For
    // example, 21:19 is past the spiral's 20:00 switch and inside the square's evening rate, but
    // before the riverside's 21:59 limit.
    const Case cases[] = {
        {today(10, 0), "3元", "2元", "1.5元", "1元"},
        {today(21, 19), "1元", "2元", "1.5元", "免费"},
        {today(22, 30), "1元", "免费", "1元", "免费"},
        {today(3, 0), "免费", "免费", "1元", "免费"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString().toStdString());
        // The clock is set before start() because a new server is started for each time, replacing
        // the fixture's first one.
        platform::Clock::setNow(c.at);
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        // The client is rebuilt against the port of the server that was just started.
        connectClient();
        const QJsonArray lots =
            post("/sys_section/get_list", around("30.274100", "120.155100")).value(QStringLiteral("data")).toArray();
        const auto price = [&lots](const char* code) {
            return lotOf(lots, QString::fromLatin1(code)).value(QStringLiteral("sectionprice")).toString();
        };
        EXPECT_EQ(price("CL0001"), QString::fromUtf8(c.square));
        EXPECT_EQ(price("CL0002"), QString::fromUtf8(c.riverside));
        EXPECT_EQ(price("CL0004"), QString::fromUtf8(c.hospital));
        EXPECT_EQ(price("CL0101"), QString::fromUtf8(c.spiral));
    }
}

TEST_F(CityLotsTest, LotListRefusesPointsItCannotRead)
{
    // In order: longitude missing, latitude not a number, latitude 91 (above 90), longitude -180.5
    // (below -180), "nan", and a comma as decimal separator.
    const QJsonObject cases[] = {
        {{QStringLiteral("latitude"), QStringLiteral("30.27")}},
        around(QStringLiteral("abc"), QStringLiteral("120.15")),
        around(QStringLiteral("91"), QStringLiteral("120.15")),
        around(QStringLiteral("30.27"), QStringLiteral("-180.5")),
        around(QStringLiteral("nan"), QStringLiteral("120.15")),
        around(QStringLiteral("30,27"), QStringLiteral("120.15")),
    };
    for (const QJsonObject& body : cases)
        EXPECT_TRUE(isRefused(post("/sys_section/get_list", body))) << QJsonDocument(body).toJson().toStdString();
}
