/*
 * Seeds, through Store::seedOnce, a demo city of kLots lots placed on a sunflower spiral around a
 * fixed centre. Lots that would fall in water are pushed outward. Each lot gets a paid day rule, a
 * free night rule and 3 to 12 berths, some of them occupied. install then registers
 * "/sys_section/get_list", which checks the coordinates and answers around(). around() reads every
 * section under one read guard, keeps those within kRadiusMetres and sorts them nearest first. It
 * cuts the list to kMaxLots and only then looks up each remaining lot's free berths and current
 * hourly price.
 */
#include "parking/CityLots.h"

#include "ServerClock.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "maps/CityMap.h"
#include "maps/GeoPoint.h"
#include "money/Tariff.h"
#include "parking/Orders.h"
#include "store/Store.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPolygonF>

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Streets of the demo city; a lot is named after the street it lies on.
const char* const kStreets[] = {"健康路", "泰安路", "白鹭路", "松林街", "芙蓉街",   "永宁路", "文化街",
                                "星河路", "人民路", "海棠街", "桃源街", "翠屏路",   "荷塘街", "解放路",
                                "和平街", "观澜路", "德润路", "滨江路", "中心大道", "明湖路"};
// Picked by (i / 3) % 4, so three lots in a row share a kind.
const char* const kKinds[] = {"停车场", "路侧停车", "地下停车库", "公共停车场"};
// Picked by (i * 7) % 6, which equals i % 6. For example, lot 8 gets index 2, which is 200 fen an
// hour.
const int kHourFen[] = {100, 150, 200, 300, 400, 500};

constexpr int kLots = 100;
constexpr int kInner = 60; // within kInnerMetres of the centre, where the app opens
constexpr double kInnerMetres = 1300;
constexpr double kOuterMetres = 3500;
constexpr double kCentreLat = 30.2741;
constexpr double kCentreLng = 120.1551;

// Lot i on a sunflower spiral around the centre: evenly spread, the same on every start. The first
// lots fill the streets around the centre densely, the others the rest of the city.
GeoPoint spiral(int i, double extraMetres)
{
    const double goldenAngle = std::numbers::pi * (3 - std::sqrt(5.0));
    // The square root of the fraction spreads lots evenly over area, not over radius. Inner lots
    // run from 200 m to just under 1300 m; lot 0 lands at about 300 m. Outer lots start beyond
    // 1500 m; lot 60 lands at about 1724 m. This leaves an empty ring between the two groups.
    double metres = i < kInner
                        ? 200 + (kInnerMetres - 200) * std::sqrt((i + 0.5) / kInner)
                        : kInnerMetres + 200 +
                              (kOuterMetres - kInnerMetres - 200) * std::sqrt((i - kInner + 0.5) / (kLots - kInner));
    metres += extraMetres;
    const double angle = i * goldenAngle;
    // This is metres per degree of latitude. A degree of longitude is shorter by cos(latitude),
    // with the latitude turned into radians. An angle of 0 points north.
    const double metresPerDegree = 111320;
    return {kCentreLat + metres * std::cos(angle) / metresPerDegree,
            kCentreLng + metres * std::sin(angle) / (metresPerDegree * std::cos(kCentreLat * std::numbers::pi / 180))};
}

bool inWater(const GeoPoint& point)
{
    for (const CityMap::Area& area : CityMap::demo().water) {
        // The polygon uses longitude as x and latitude as y, and the tested point is built in the
        // same order.
        QPolygonF outline;
        for (const GeoPoint& corner : area.outline)
            outline << QPointF(corner.lon, corner.lat);
        if (outline.containsPoint(QPointF(point.lon, point.lat), Qt::OddEvenFill))
            return true;
    }
    return false;
}

// No lot in the river: a lot that would lie there moves outward along its ray.
GeoPoint onLand(int i)
{
    GeoPoint at = spiral(i, 0);
    // The lot moves outward at most 30 times, 40 m each, so at most 1200 m. If it is still in
    // water after that, the last place is kept anyway.
    for (int step = 1; step <= 30 && inWater(at); ++step)
        at = spiral(i, step * 40.0);
    return at;
}

QString yuanText(qint64 fen)
{
    // Whole yuan print with no decimals: 300 gives "3元". Otherwise one decimal is printed: 150
    // gives "1.5元".
    return fen % 100 == 0 ? QStringLiteral("%1元").arg(fen / 100)
                          : QStringLiteral("%1元").arg(QString::number(fen / 100.0, 'f', 1));
}

bool seedCity(Store& store)
{
    for (int i = 0; i < kLots; ++i) {
        const GeoPoint at = onLand(i);
        const QString street = QString::fromUtf8(kStreets[i % std::size(kStreets)]);
        // The code is zero-padded to four digits: lot 0 is CL0101 and lot 99 is CL0200.
        const QString code = QStringLiteral("CL%1").arg(101 + i, 4, 10, QLatin1Char('0'));
        const int hourFen = kHourFen[(i * 7) % std::size(kHourFen)];

        Store::Statement insert(store, "INSERT INTO sections(code, name, address, lat, lng, price_text, free_time, ord)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bindText(1, code).bindText(2, street + QString::fromUtf8(kKinds[(i / 3) % std::size(kKinds)]));
        // The house number is 10 + (i * 37) % 900. For example, lot 1 gets number 47.
        insert.bindText(3, QStringLiteral("%1%2号").arg(street).arg(10 + (i * 37) % 900));
        insert.bindText(4, QString::number(at.lat, 'f', 6)).bindText(5, QString::number(at.lon, 'f', 6));
        // The order value 100 + i keeps lots in seeding order, and around() reads them in that
        // order.
        insert.bindText(6, yuanText(hourFen)).bindText(7, QStringLiteral("15")).bindInt(8, 100 + i);
        // Any failed insert makes the whole seed fail. That failure reaches install, which then
        // returns false.
        if (!insert.run())
            return false;

        // The day rule charges the same first-hour and hourly fee and caps the total at eight
        // hours' fee. For 200 fen an hour, the cap is 1600 fen.
        Store::Statement day(store, "INSERT INTO charge_rules(section_code, ord, name, districttype, hourfee_fen,"
                                    " firsthourfee_fen, maxfee_fen, start_time, end_time)"
                                    " VALUES (?, 0, '日间', '0', ?, ?, ?, '08:00:00', '19:59:59')");
        day.bindText(1, code).bindInt(2, hourFen).bindInt(3, hourFen).bindInt(4, hourFen * 8);
        // No rule covers midnight to 08:00. around() shows such an hour as free.
        Store::Statement night(store, "INSERT INTO charge_rules(section_code, ord, name, districttype, hourfee_fen,"
                                      " firsthourfee_fen, maxfee_fen, start_time, end_time)"
                                      " VALUES (?, 1, '夜间免费', '0', 0, 0, 0, '20:00:00', '23:59:59')");
        night.bindText(1, code);
        if (!day.run() || !night.run())
            return false;

        // Between 3 and 12 berths; some taken by cars that came in a while ago, so the free counts
        // run from none to all.
        const int berths = 3 + (i * 5) % 10;
        // The number taken runs from 0 up to all berths. Lot 0 has 3 berths and none taken; lot 1
        // has 8 berths and 3 taken.
        const int taken = (i * 3) % (berths + 1);
        for (int b = 0; b < berths; ++b) {
            Store::Statement write(store, "INSERT INTO berths(code, section_code, entered_minutes_ago, paid_minutes)"
                                          " VALUES (?, ?, ?, NULL)");
            // Berth codes are 110000 + (i + 1) * 100 + b + 1, for example 110101 for lot 0's first
            // berth. They stay distinct because a lot never has 100 berths.
            write.bindText(1, QString::number(110000 + (i + 1) * 100 + b + 1)).bindText(2, code);
            // An occupied berth's car entered between 10 and 209 minutes ago.
            if (b < taken)
                write.bindInt(3, 10 + (b * 23 + i) % 200);
            else
                write.bindNull(3);
            if (!write.run())
                return false;
        }
    }
    return true;
}

// A coordinate text as the app sends it ("%f"); none when it is not a finite number in range.
bool readDegrees(const QString& text, double limit, double* value)
{
    bool ok = false;
    const double degrees = text.trimmed().toDouble(&ok); // C locale
    // The value is rejected if the text does not parse, is not finite, or is beyond ±limit.
    if (!ok || !std::isfinite(degrees) || std::fabs(degrees) > limit)
        return false;
    *value = degrees;
    return true;
}

} // namespace

bool CityLots::install(httplib::Server& server, Store& store)
{
    // If seeding fails, install fails and the route is not registered.
    if (!store.seedOnce(QStringLiteral("city-lots"), seedCity))
        return false;
    AppMethod::post(server, AppMethod::ReadOnly{store}, "/sys_section/get_list",
                    [&store](const RequestParams& params, const auto&, auto& response) {
                        double lat = 0;
                        double lng = 0;
                        // The limits are 90 for latitude and 180 for longitude. A failure in
                        // either one answers badParams.
                        if (!readDegrees(params.value(QStringLiteral("latitude")), 90, &lat) ||
                            !readDegrees(params.value(QStringLiteral("longitude")), 180, &lng))
                            return Envelope::badParams(response);
                        Envelope::success(response, around(store, lat, lng), QStringLiteral("查询成功"));
                    });
    return true;
}

QJsonArray CityLots::around(Store& store, double lat, double lng)
{
    struct Near
    {
        double metres;
        QJsonObject lot;
    };
    // The guard lives until the function returns. It therefore also covers the berth and tariff
    // reads in the second loop.
    auto guard = store.read();
    std::vector<Near> found;
    {
        // The subquery counts all of a lot's berths. The free count is added later, only for the
        // lots that are kept.
        Store::Statement row(store, "SELECT s.code, s.name, s.address, s.lat, s.lng,"
                                    " (SELECT COUNT(*) FROM berths b WHERE b.section_code = s.code)"
                                    " FROM sections s ORDER BY s.ord");
        const GeoPoint from{lat, lng};
        while (row.next()) {
            const GeoPoint at{row.text(3).toDouble(), row.text(4).toDouble()};
            const double metres = GeoPoint::distance(from, at);
            // Lots are filtered by distance before sorting, so only nearby lots are sorted.
            if (metres > kRadiusMetres)
                continue;
            found.push_back({metres, QJsonObject{{QStringLiteral("sectioncode"), row.text(0)},
                                                 {QStringLiteral("sectionname"), row.text(1)},
                                                 {QStringLiteral("seationaddress"), row.text(2)},
                                                 {QStringLiteral("lat"), at.lat},
                                                 {QStringLiteral("lng"), at.lon},
                                                 {QStringLiteral("berthnum"), int(row.integer(5))}}});
        }
    }
    // A stable sort keeps the seeded order among lots at equal distance.
    std::stable_sort(found.begin(), found.end(), [](const Near& a, const Near& b) { return a.metres < b.metres; });
    if (found.size() > size_t(kMaxLots))
        found.resize(kMaxLots);
    QJsonArray lots;
    // The clock is read once, so every lot is priced at the same instant.
    const qint64 now = ServerClock::nowSecs();
    for (Near& near : found) {
        const QString code = near.lot.value(QStringLiteral("sectioncode")).toString();
        near.lot.insert(QStringLiteral("emptyberth"), Orders::freeBerths(store, code));
        // The hourly fee of the rule in force now; a free hour, or one no rule holds, is free.
        const std::optional<Tariff::Rule> rule = Tariff::ruleAt(Tariff::section(store, code).rules, now);
        near.lot.insert(QStringLiteral("sectionprice"),
                        rule && !rule->isFree() ? yuanText(rule->hourFen) : QStringLiteral("免费"));
        lots.append(near.lot);
    }
    return lots;
}
