/*
 * Checks BerthRulePricing, which prices a number of bought hours from a berth's entry time and its
 * time-of-day fee rules. The result carries validity, billing start and end as yyyy-MM-dd HH:mm:ss
 * text, and the total and unit price in fen. berthWith writes RuleSpec rows into Berth JSON, and
 * checkRows prices each Row with noon of 2026-12-12 in Shanghai as now. Further tests cover fee
 * and cap parsing, unreadable input, shared bought-hour and renewal tables, a clock change,
 * hourLimit and the time-of-day helpers.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"
#include "platform/Clock.h"
#include "services/Money.h"
#include "support/BoughtHoursTable.h"
#include "support/JsonText.h"

// Today is 2026-12-12 (Asia/Shanghai) throughout.
namespace {

QTimeZone shanghai()
{
    return QTimeZone("Asia/Shanghai");
}

QDateTime noonToday()
{
    return QDateTime(QDate(2026, 12, 12), QTime(12, 0), shanghai());
}

// Fee and cap fields are raw JSON (nullptr: key missing); "HH:mm" windows get an unrelated date.
struct RuleSpec
{
    // Window start and end; an HH:mm value is widened by windowText, and nullptr leaves the key
    // out.
    const char* start;
    const char* end;
    // Fee per hour in yuan as raw JSON, so 2 means 200 fen an hour.
    const char* hourfee;
    // Cap per calendar day in yuan: at 2 an hour with a cap of 10, six hours cost 1000 fen instead
    // of 1200.
    const char* maxfee = nullptr;
    // With 1 and firsthourfee 5, three hours at 2 cost 500 + 200 + 200 = 900 fen.
    int districttype = 0;
    const char* firsthourfee = nullptr;
};

QString windowText(const char* time)
{
    const QString text = QString::fromUtf8(time);
    // Exactly five characters count as HH:mm, so 08:00 becomes 2020-01-01 08:00:00; anything else,
    // such as 20:00:00, goes in unchanged so that unreadable forms can be tested.
    return text.size() == 5 ? QStringLiteral("2020-01-01 %1:00").arg(text) : text;
}

// Builds the JSON text by hand so that any key can be left out or given any raw value;
// districttype is always written.
Berth berthWith(const char* entryJson, const std::vector<RuleSpec>& specs)
{
    QString json = QStringLiteral("{");
    // nullptr leaves inBerthTime out; otherwise the text is raw JSON, so strings must arrive
    // quoted.
    if (entryJson)
        json += QStringLiteral("\"inBerthTime\": %1, ").arg(QString::fromUtf8(entryJson));
    json += QStringLiteral("\"rules\": [");
    for (size_t i = 0; i < specs.size(); ++i) {
        const RuleSpec& s = specs[i];
        QStringList fields{QStringLiteral("\"districttype\": %1").arg(s.districttype)};
        if (s.start)
            fields << QStringLiteral("\"rulesstarttime\": \"%1\"").arg(windowText(s.start));
        if (s.end)
            fields << QStringLiteral("\"rulesendtime\": \"%1\"").arg(windowText(s.end));
        if (s.hourfee)
            fields << QStringLiteral("\"hourfee\": %1").arg(QString::fromUtf8(s.hourfee));
        if (s.maxfee)
            fields << QStringLiteral("\"maxfee\": %1").arg(QString::fromUtf8(s.maxfee));
        if (s.firsthourfee)
            fields << QStringLiteral("\"firsthourfee\": %1").arg(QString::fromUtf8(s.firsthourfee));
        json +=
            (i ? QStringLiteral(", {") : QStringLiteral("{")) + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    json += QStringLiteral("]}");
    return Berth::initWithData(testsupport::jsonObject(json.toUtf8().constData()));
}

QString quoted(const char* text)
{
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(text));
}

struct Row
{
    const char* name;
    const char* entry; // "yyyy-MM-dd HH:mm:ss"
    std::vector<RuleSpec> rules;
    int hours;
    const char* start; // nullptr: the entry time
    const char* end;
    qint64 amountFen;
    qint64 unitPriceFen;
};

void checkRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Berth berth = berthWith(quoted(row.entry).toUtf8().constData(), row.rules);
        const BerthRulePricing::Result r = BerthRulePricing::price(berth, row.hours, noonToday());
        // An invalid result ends checkRows here, so the rows after it are not checked.
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.startBillingTime, QString::fromUtf8(row.start ? row.start : row.entry));
        EXPECT_EQ(r.endBillingTime, QString::fromUtf8(row.end));
        EXPECT_EQ(r.amountFen, row.amountFen) << Money::text(r.amountFen).toStdString();
        EXPECT_EQ(r.unitPriceFen, row.unitPriceFen);
    }
}

// Charged from 08:00 to 20:00 at 2 yuan an hour, capped at 10 yuan a day.
const RuleSpec day8to20{"08:00", "20:00", "2", "10"};

} // namespace

// Two traced rows. An entry at 19:30 with two hours pays only the first hour, which starts inside
// the window; its end moves to 23:59:59 and its unit price is 0. Eight hours from 20:00 cost 4 ×
// 200 fen on each of two days, 1600 fen in all, because each day stays below its own 1000 cap.
TEST(BerthRulePricing, WorkedExampleAndEdgeCases)
{
    // clang-format off
    checkRows({
        {"one hour", "2026-12-12 09:15:00", {day8to20}, 1, nullptr, "2026-12-12 10:15:00", 200, 200},
        {"six hours capped", "2026-12-12 09:15:00", {day8to20}, 6, nullptr, "2026-12-12 15:15:00", 1000, 200},
        {"first-hour form", "2026-12-12 09:15:00", {{"08:00", "20:00", "2", "10", 1, "5"}},
         3, nullptr, "2026-12-12 12:15:00", 900, 200},
        {"last hour outside the window", "2026-12-12 19:30:00", {day8to20}, 2, nullptr, "2026-12-12 23:59:59", 200, 0},
        {"no hours", "2026-12-12 09:15:00", {day8to20}, 0, nullptr, "2026-12-12 09:15:00", 0, 0},
        {"no rules, no search", "2026-12-12 09:15:00", {}, 3, nullptr, "2026-12-12 12:15:00", 0, 0},
        {"window across midnight holds nothing", "2026-12-12 21:00:00", {{"20:00", "08:00", "2", "10"}},
         2, nullptr, "2026-12-12 23:00:00", 0, 0},
        {"dates of rule times do not matter", "2026-12-12 09:15:00",
         {{"1999-05-05 08:00:00", "2031-01-01 20:00:00", "2", "10"}},
         1, nullptr, "2026-12-12 10:15:00", 200, 200},
        {"seconds do not matter", "2026-12-12 19:00:45", {{"08:00", "20:00", "2", "100"}},
         2, nullptr, "2026-12-12 21:00:45", 400, 200},
        {"free rule listed first ends the scan", "2026-12-12 09:00:00",
         {{"08:00", "12:00", "0"}, {"08:00", "20:00", "2", "100"}},
         5, "2026-12-12 09:00:00", "2026-12-12 14:00:00", 200, 200},
        {"charged rule listed first", "2026-12-12 09:00:00", {{"08:00", "20:00", "2", "100"}, {"08:00", "12:00", "0"}},
         2, nullptr, "2026-12-12 11:00:00", 400, 200},
        {"billing start after a free period", "2026-12-12 06:30:00", {{"00:00", "08:00", "0"}, day8to20},
         3, "2026-12-12 08:00:00", "2026-12-12 09:30:00", 200, 200},
        {"shared boundary charged in both windows", "2026-12-12 11:00:00",
         {{"08:00", "12:00", "2", "100"}, {"12:00", "20:00", "3", "100"}},
         2, nullptr, "2026-12-12 13:00:00", 700, 300},
        {"each day's cap across midnight", "2026-12-11 20:00:00", {{"00:00", "23:59", "2", "10"}},
         8, nullptr, "2026-12-12 04:00:00", 1600, 200},
        {"free rule still adds its fees", "2026-12-12 09:00:00", {{"08:00", "20:00", "0", nullptr, 1, "5"}},
         3, nullptr, "2026-12-12 23:59:59", 500, 0},
    });
    // clang-format on
}

// A free rule from 00:00 to 10:10 makes 10:20 the first charged hour of a 06:20 entry. Both later
// windows hold it, and billing starts at 07:30 whichever is listed first. The listed order changes
// only the unit price, 200 or 300 fen.
TEST(BerthRulePricing, BillingStartAfterAFreePeriod)
{
    const RuleSpec free = {"00:00", "10:10", "0"};
    const RuleSpec from730 = {"07:30", "20:00", "2"};
    const RuleSpec from1000 = {"10:00", "20:00", "3"};
    // clang-format off
    checkRows({
        // Both windows hold the first charged hour (10:20): the earlier real time of day wins.
        {"10:00 listed first", "2026-12-12 06:20:00", {free, from1000, from730},
         6, "2026-12-12 07:30:00", "2026-12-12 12:20:00", 1000, 200},
        {"7:30 listed first", "2026-12-12 06:20:00", {free, from730, from1000},
         6, "2026-12-12 07:30:00", "2026-12-12 12:20:00", 1000, 300},
        // Later charged windows do not move it.
        {"first charged hour only", "2026-12-12 07:00:00",
         {{"00:00", "08:00", "0"}, {"08:00", "12:00", "2"}, {"12:00", "20:00", "3"}},
         7, "2026-12-12 08:00:00", "2026-12-12 14:00:00", 1400, 300},
        {"on that hour's date", "2026-12-10 06:30:00", {{"00:00", "08:00", "0"}, day8to20},
         3, "2026-12-10 08:00:00", "2026-12-10 09:30:00", 200, 200},
        {"not earlier than the entry", "2026-12-12 09:00:00", {{"08:00", "12:00", "0"}, {"08:00", "20:00", "2"}},
         5, "2026-12-12 09:00:00", "2026-12-12 14:00:00", 200, 200},
        {"hours in no window are not free hours", "2026-12-12 06:30:00", {day8to20},
         3, nullptr, "2026-12-12 09:30:00", 200, 200},
    });
    // clang-format on
}

// When the last bought hour is uncharged, the end moves to the start of the next charged window,
// on that window's date. It never falls before the bought hours end. It becomes 23:59:59 today
// when no charged window follows, and an entry long past moves to the next morning's window.
TEST(BerthRulePricing, LeaveTimeAfterAnUnchargedLastHour)
{
    // clang-format off
    checkRows({
        {"next charged window, today's date", "2026-12-12 10:30:00",
         {{"08:00", "12:00", "2"}, {"12:00", "14:00", "0"}, {"14:00", "20:00", "3"}},
         3, nullptr, "2026-12-12 14:00:00", 400, 0},
        {"never before the end of the bought hours", "2026-12-12 11:10:00",
         {{"08:00", "12:00", "2"}, {"12:00", "13:00", "0"}, {"12:30", "20:00", "3"}},
         2, nullptr, "2026-12-12 13:10:00", 200, 0},
        {"a free window does not end it", "2026-12-12 09:30:00", {{"08:00", "10:00", "2"}, {"10:00", "23:59", "0"}},
         2, nullptr, "2026-12-12 23:59:59", 200, 0},
        {"tomorrow's window carries tomorrow's date", "2026-12-12 21:30:00", {day8to20, {"00:00", "06:00", "1"}},
         1, nullptr, "2026-12-13 00:00:00", 0, 0},
        {"charged last hour: no search", "2026-12-12 09:00:00", {{"08:00", "12:00", "2"}, {"14:00", "20:00", "3"}},
         2, nullptr, "2026-12-12 11:00:00", 400, 200},
        {"hours ending after today", "2026-12-12 22:30:00", {day8to20}, 2, nullptr, "2026-12-13 00:30:00", 0, 0},
        {"long ago: the next morning", "2020-06-01 21:00:00", {day8to20}, 1, nullptr, "2020-06-02 08:00:00", 0, 0},
        {"long ago, no charged window", "2020-06-01 21:00:00", {{"00:00", "23:59", "0"}},
         1, nullptr, "2026-12-12 23:59:59", 0, 0},
    });
    // clang-format on
}

// Six hours from 09:00 at 2 yuan make 1200 fen before the cap. A missing, null, empty or
// non-numeric cap means no cap. Both 10 and 10元 cap at 1000, 11.5 caps at 1150, 12.5 lies above
// the total, and 0 makes the stay free.
TEST(BerthRulePricing, MissingCapMeansNoCap)
{
    const struct
    {
        const char* maxfee;
        qint64 amountFen;
    } rows[] = {
        {nullptr, 1200},    {"null", 1200},     {"\"\"", 1200},     {"\"abc\"", 1200}, {"10", 1000},
        {"\"10元\"", 1000}, {"\"12.5\"", 1200}, {"\"11.5\"", 1150}, {"\"0\"", 0},
    };
    for (const auto& row : rows) {
        const Berth berth = berthWith("\"2026-12-12 09:00:00\"", {{"08:00", "20:00", "2", row.maxfee}});
        const BerthRulePricing::Result r = BerthRulePricing::price(berth, 6, noonToday());
        EXPECT_TRUE(r.valid);
        EXPECT_EQ(r.amountFen, row.amountFen) << (row.maxfee ? row.maxfee : "(missing)");
    }
}

// Three hours from 09:00: 0.5 yuan reads as 50 fen an hour, 150 in all, whether sent as a string
// or a number. A zero, empty or missing fee charges nothing, so the end time search runs up to
// 23:59:59.
TEST(BerthRulePricing, FeesBelowOneYuan)
{
    const struct
    {
        const char* hourfee;
        qint64 amountFen;
        qint64 unitPriceFen;
        const char* end;
    } rows[] = {
        {"\"0.5\"", 150, 50, "2026-12-12 12:00:00"}, {"0.5", 150, 50, "2026-12-12 12:00:00"},
        {"\"0.05\"", 15, 5, "2026-12-12 12:00:00"},  {"\"1.5\"", 450, 150, "2026-12-12 12:00:00"},
        {"\"0\"", 0, 0, "2026-12-12 23:59:59"}, // free: the search runs
        {"\"\"", 0, 0, "2026-12-12 23:59:59"},       {nullptr, 0, 0, "2026-12-12 23:59:59"},
    };
    for (const auto& row : rows) {
        const Berth berth = berthWith("\"2026-12-12 09:00:00\"", {{"08:00", "20:00", row.hourfee}});
        const BerthRulePricing::Result r = BerthRulePricing::price(berth, 3, noonToday());
        SCOPED_TRACE(row.hourfee ? row.hourfee : "(missing)");
        EXPECT_TRUE(r.valid);
        EXPECT_EQ(r.amountFen, row.amountFen);
        EXPECT_EQ(r.unitPriceFen, row.unitPriceFen);
        EXPECT_EQ(r.endBillingTime, QString::fromUtf8(row.end));
    }
}

TEST(BerthRulePricing, UnreadableTimesAndHourCountsAreInvalid)
{
    // Only yyyy-MM-dd HH:mm:ss with a real date and time reads. Slashes, a one-digit hour, a T, 30
    // February, hour 24, a trailing space, empty, null, a number and a missing key each give an
    // invalid result with empty times and a zero amount.
    for (const char* entry : {"\"2026/12/12 09:00:00\"", "\"2026-12-12 9:00:00\"", "\"2026-12-12T09:00:00\"",
                              "\"2026-02-30 09:00:00\"", "\"2026-12-12 24:00:00\"", "\"2026-12-12 09:00:00 \"", "\"\"",
                              "null", "1765500000000", static_cast<const char*>(nullptr)}) {
        const BerthRulePricing::Result r = BerthRulePricing::price(berthWith(entry, {day8to20}), 1, noonToday());
        EXPECT_FALSE(r.valid) << (entry ? entry : "(missing)");
        EXPECT_TRUE(r.startBillingTime.isEmpty());
        EXPECT_TRUE(r.endBillingTime.isEmpty());
        EXPECT_EQ(r.amountFen, 0);
    }
    const char* entry = "\"2026-12-12 09:00:00\"";
    // One unreadable or missing window time in any rule invalidates the result, even when a good
    // rule comes first.
    for (const RuleSpec& rule : {RuleSpec{"08:00", "20:00:00", "2"}, RuleSpec{"2020-01-01 8:00:00", "20:00", "2"},
                                 RuleSpec{nullptr, "20:00", "2"}, RuleSpec{"08:00", nullptr, "2"}})
        EXPECT_FALSE(BerthRulePricing::price(berthWith(entry, {day8to20, rule}), 1, noonToday()).valid);
    // Hour counts must lie between 0 and 24 × 366, and a null now is also invalid.
    EXPECT_FALSE(BerthRulePricing::price(berthWith(entry, {day8to20}), -1, noonToday()).valid);
    EXPECT_FALSE(BerthRulePricing::price(berthWith(entry, {day8to20}), 24 * 366 + 1, noonToday()).valid);
    EXPECT_FALSE(BerthRulePricing::price(berthWith(entry, {day8to20}), 1, QDateTime()).valid);

    // The longest stay, 8784 hours from 2026-12-12 09:00, ends 366 days later on 2027-12-13. It
    // costs 1000 for the first day's capped eleven hours, 1000 for each of the 365 full days, and
    // 200 for the last day's 08:00 hour.
    const BerthRulePricing::Result longest =
        BerthRulePricing::price(berthWith(entry, {day8to20}), 24 * 366, noonToday());
    EXPECT_TRUE(longest.valid);
    EXPECT_EQ(longest.endBillingTime, QStringLiteral("2027-12-13 09:00:00"));
    EXPECT_EQ(longest.amountFen, 1000 + 365 * 1000 + 200); // a cap a day; the last day's one hour at 08:00
}

TEST(BerthRulePricing, BoughtHoursArePricedPerCalendarDayAsTheStay)
{
    // Each shared case gives entry, rules, hours and now as text, and the priced total and leave
    // time must match the table.
    for (const testsupport::BoughtHoursCase& c : testsupport::boughtHoursTable()) {
        SCOPED_TRACE(c.name.toStdString());
        const Berth berth = Berth::initWithData(
            QJsonObject{{QStringLiteral("inBerthTime"), c.entry}, {QStringLiteral("rules"), c.rules}});
        const BerthRulePricing::Result r =
            BerthRulePricing::price(berth, c.hours, BerthRulePricing::dateWithText(c.now, shanghai()));
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.amountFen, c.fen);
        EXPECT_EQ(r.endBillingTime.toStdString(), c.leave.toStdString());
    }
}

// The hours a renewal offers start at the first that moves the paid-until time later, as the operator takes
// them; none when no hour of today does.
TEST(BerthRulePricing, RenewalsStartAtTheFirstHourThatMovesThePaidUntilTimeLater)
{
    // Each renewal case first prices the already paid hours, which must end at its paid-until
    // time. It then asks firstRenewalHour for the smallest extra count within hourLimit's bound.
    // The extra fee is the difference between the two totals.
    for (const testsupport::RenewalCase& c : testsupport::renewalTable()) {
        SCOPED_TRACE(c.name.toStdString());
        const Berth berth = Berth::initWithData(QJsonObject{{QStringLiteral("inBerthTime"), c.entry},
                                                            {QStringLiteral("rules"), c.rules},
                                                            {QStringLiteral("preEndTime"), c.paidUntil}});
        const QDateTime now = BerthRulePricing::dateWithText(c.now, shanghai());
        const BerthRulePricing::Result paid = BerthRulePricing::price(berth, c.paidHours, now);
        ASSERT_EQ(paid.endBillingTime.toStdString(), c.paidUntil.toStdString());
        const int maxHours = BerthRulePricing::hourLimit(c.paidUntil, 1, now);
        EXPECT_EQ(BerthRulePricing::firstRenewalHour(berth, c.paidHours, maxHours, now), c.first);
        if (!c.first)
            continue;
        const BerthRulePricing::Result first = BerthRulePricing::price(berth, c.paidHours + *c.first, now);
        EXPECT_EQ(first.endBillingTime.toStdString(), c.leave.toStdString());
        EXPECT_EQ(first.amountFen - paid.amountFen, c.fen);
    }
    // Nothing to compare with (no paid-until time, or an entry that does not read): the first hour.
    const testsupport::RenewalCase c = testsupport::renewalTable().first();
    const QDateTime now = BerthRulePricing::dateWithText(c.now, shanghai());
    // Without a paid-until time, or with an entry such as 5:00 that does not read,
    // firstRenewalHour returns 1.
    for (const QJsonObject& data :
         {QJsonObject{{QStringLiteral("inBerthTime"), c.entry}, {QStringLiteral("rules"), c.rules}},
          QJsonObject{{QStringLiteral("inBerthTime"), QStringLiteral("5:00")},
                      {QStringLiteral("rules"), c.rules},
                      {QStringLiteral("preEndTime"), c.paidUntil}}})
        EXPECT_EQ(BerthRulePricing::firstRenewalHour(Berth::initWithData(data), c.paidHours, 12, now), 1);
}

// Hours are added in real time: 01:30 plus one hour is 03:30 local time. Only the second hour
// therefore lies in the 03:00 to 04:00 window, and it costs 200 fen.
TEST(BerthRulePricing, HoursAreRealHoursAcrossAClockChange)
{
    // Clocks go forward at 02:00 on 2026-03-29 in Berlin: the second hour starts at 03:30.
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime now(QDate(2026, 3, 29), QTime(12, 0), berlin);
    const Berth berth = berthWith("\"2026-03-29 01:30:00\"", {{"03:00", "04:00", "2"}});
    const BerthRulePricing::Result r = BerthRulePricing::price(berth, 2, now);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.endBillingTime, QStringLiteral("2026-03-29 04:30:00"));
    EXPECT_EQ(r.amountFen, 200);
    EXPECT_EQ(r.unitPriceFen, 200);
}

// hourLimit counts whole hours from the reference that end strictly before 23:59:59 of now's day.
// So 21:30 allows 2, 22:59:59 allows none, midnight allows 23, and 2026-12-01 00:00 allows 11 × 24
// + 23 = 287. A reference on a later day, or one that does not read, returns the current count
// unchanged.
TEST(BerthRulePricing, HourLimit)
{
    const struct
    {
        const char* reference;
        int current;
        int limit;
    } rows[] = {
        {"2026-12-12 21:30:00", 1, 2},   {"2026-12-12 23:00:00", 1, 0},
        {"2026-12-12 22:59:59", 1, 0},   {"2026-12-11 22:30:00", 1, 25},
        {"2026-12-12 00:00:00", 1, 23},  {"2026-12-12 23:59:59", 1, 0},
        {"2026-12-13 00:00:00", 1, 1},   {"2026-12-13 00:00:00", 7, 7},
        {"2026-12-12 9:00", 3, 3},       {"", 3, 3},
        {"2026-12-01 00:00:00", 1, 287},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BerthRulePricing::hourLimit(QString::fromUtf8(row.reference), row.current, noonToday()), row.limit)
            << row.reference;
}

TEST(BerthRulePricing, TimeOfDayHelpers)
{
    // getHourOrMin reads in the Clock's zone, where 01:05 UTC is 09:05 in Shanghai; 0 asks for the
    // hour, and 1 or any other value such as 7 gives the minute.
    platform::Clock::setTimeZone(shanghai());
    const QDateTime utc(QDate(2026, 12, 12), QTime(1, 5), QTimeZone::utc());
    EXPECT_EQ(BerthRulePricing::getHourOrMin(utc, 0), 9);
    EXPECT_EQ(BerthRulePricing::getHourOrMin(utc, 1), 5);
    EXPECT_EQ(BerthRulePricing::getHourOrMin(utc, 7), 5);
    // getCustomDateWithHour puts a time of day on 0001-01-01, so such dates compare by time of day
    // alone.
    const QDateTime sevenThirty = BerthRulePricing::getCustomDateWithHour(7, 30);
    const QDateTime ten = BerthRulePricing::getCustomDateWithHour(10, 0);
    EXPECT_EQ(sevenThirty.date(), QDate(1, 1, 1));
    EXPECT_LT(sevenThirty, ten);
    EXPECT_EQ(BerthRulePricing::getHourOrMin(sevenThirty, 0), 7);
    EXPECT_EQ(BerthRulePricing::getHourOrMin(sevenThirty, 1), 30);
}
