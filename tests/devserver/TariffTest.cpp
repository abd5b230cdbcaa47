// The operator's tariff in process: stays it charges itself (caps per calendar day, free time, first-hour
// fees) and the quote of bought hours, which must be the price the app shows to the fen.
#include <gtest/gtest.h>

#include "ServerClock.h"
#include "money/Tariff.h"

#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"
#include "support/BoughtHoursTable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>

namespace {

// Every test reads and writes local times in this one zone, and the fixture hands it to
// ServerClock as well, so results do not depend on the machine's zone.
QTimeZone shanghai()
{
    return QTimeZone("Asia/Shanghai");
}

// Seconds since the epoch for a wall-clock time on a day of the one month the tests use, read in
// the Shanghai zone. For example, at(12, 9, 35) is 09:35 on the 12th.
qint64 at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), shanghai()).toSecsSinceEpoch();
}

// Formats seconds as Shanghai wall-clock text in the same form as the app pricing's start and end
// times. Quotes are compared through it, so they match as strings and a failure prints readable
// times.
QString text(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, shanghai()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds a rule from "HH:mm" bounds. Start and end are minutes of the day, and end is the window's
// last minute: "19:59" gives 19*60+59 = 1199. A firstHourFen below zero, the default, means the
// rule has no first-hour form.
Tariff::Rule rule(const char* start, const char* end, qint64 hourFen, std::optional<qint64> capFen,
                  qint64 firstHourFen = -1)
{
    Tariff::Rule r;
    const QTime from = QTime::fromString(QString::fromLatin1(start), QStringLiteral("HH:mm"));
    const QTime to = QTime::fromString(QString::fromLatin1(end), QStringLiteral("HH:mm"));
    // The label is simply the two bound strings joined, for example "08:0019:59".
    r.window = QString::fromLatin1(start) + QString::fromLatin1(end);
    r.start = from.hour() * 60 + from.minute();
    r.end = to.hour() * 60 + to.minute();
    r.hourFen = hourFen;
    r.capFen = capFen;
    // With no first-hour form, firstHourFen copies hourFen, so the field always holds the fee of
    // the stay's first hour.
    r.firstHourForm = firstHourFen >= 0;
    r.firstHourFen = r.firstHourForm ? firstHourFen : hourFen;
    return r;
}

// The demo lots' rules.
const QList<Tariff::Rule> kSquare = {rule("08:00", "19:59", 300, 3000, 500), rule("20:00", "23:59", 100, 500),
                                     rule("00:00", "07:59", 0, 0)};
// A street lot: 2 an hour from 07:30 to 21:59, capped at 20. The rest of the day is covered by two
// free rules.
const QList<Tariff::Rule> kStreet = {rule("07:30", "21:59", 200, 2000), rule("22:00", "23:59", 0, 0),
                                     rule("00:00", "07:29", 0, 0)};
// One all-day rule with no cap: the first hour costs 6 and each later hour 4.
const QList<Tariff::Rule> kAllDay = {rule("00:00", "23:59", 400, std::nullopt, 600)};
// The hospital's night runs across midnight, so it is split into two rules, each 1 an hour with a
// cap of 3.
const QList<Tariff::Rule> kHospital = {rule("06:00", "21:59", 150, 1200), rule("22:00", "23:59", 100, 300),
                                       rule("00:00", "05:59", 100, 300)};

// The same rules as the berth answer carries them to the app.
Berth berthOf(const QList<Tariff::Rule>& rules, qint64 entry)
{
    // Fees go out as yuan doubles (fen / 100). Times sit on a fixed placeholder day, so only the
    // clock part carries meaning. Starts end in ":00" and ends in ":59", so end minute 1199
    // becomes "19:59:59".
    QJsonArray list;
    for (const Tariff::Rule& r : rules) {
        QJsonObject json{{QStringLiteral("districttype"), r.firstHourForm ? QStringLiteral("1") : QStringLiteral("0")},
                         {QStringLiteral("hourfee"), double(r.hourFen) / 100},
                         {QStringLiteral("firsthourfee"), double(r.firstHourFen) / 100},
                         {QStringLiteral("rulesstarttime"), QStringLiteral("2016-01-01 %1:%2:00")
                                                                .arg(r.start / 60, 2, 10, QLatin1Char('0'))
                                                                .arg(r.start % 60, 2, 10, QLatin1Char('0'))},
                         {QStringLiteral("rulesendtime"), QStringLiteral("2016-01-01 %1:%2:59")
                                                              .arg(r.end / 60, 2, 10, QLatin1Char('0'))
                                                              .arg(r.end % 60, 2, 10, QLatin1Char('0'))}};
        // The maxfee key is written only when a cap exists. A missing key means no cap, and
        // tariffRule reads it back the same way.
        if (r.capFen)
            json.insert(QStringLiteral("maxfee"), double(*r.capFen) / 100);
        list.append(json);
    }
    // The app's pricing needs the entry time as text alongside the rules; Berth::initWithData
    // builds the berth from both.
    return Berth::initWithData(
        QJsonObject{{QStringLiteral("inBerthTime"), text(entry)}, {QStringLiteral("rules"), list}});
}

class TariffTest : public ::testing::Test
{
protected:
    // ServerClock is set before each test and put back to the system zone after it, so no test
    // depends on another's zone.
    void SetUp() override { ServerClock::set(0, shanghai()); }
    void TearDown() override { ServerClock::set(0, QTimeZone::systemTimeZone()); }
};

} // namespace

TEST_F(TariffTest, StaysAreChargedWithCapsPerDayFreeTimeAndFirstHours)
{
    struct Case
    {
        const char* name;
        QList<Tariff::Rule> rules;
        int freeMinutes;
        qint64 from;
        qint64 to;
        qint64 fen;
    };
    // A single all-day window, 2 an hour with a cap of 20, used to check a day's cap resetting at
    // midnight.
    const QList<Tariff::Rule> capped24 = {rule("00:00", "23:59", 200, 2000)};
    // Worked example for "first hour 5, then 3": 09:35 to 12:05 is two and a half hours, past the
    // 15 free minutes. That is charged as three hours: 500 + 300 + 300 = 1100.
    const Case cases[] = {
        // 10:00-21:59 of the 12th (24, capped at 20), all day on the 13th and 14th (20 each), 08:00 and 09:00
        // of the 15th (4).
        {"72 hours on a street of 20 a day", kStreet, 15, at(12, 10), at(15, 10), 6400},
        {"a day window across midnight: 18:00-23:00 and 00:00-05:00 capped each day", capped24, 0, at(12, 18),
         at(13, 6), 2400},
        {"the evening then the free night then the morning", kStreet, 15, at(12, 20), at(13, 10), 800},
        {"10 minutes within 15 free", kSquare, 15, at(12, 10), at(12, 10, 10), 0},
        {"15 minutes within 15 free", kSquare, 15, at(12, 10), at(12, 10, 15), 0},
        {"16 minutes: the first hour", kSquare, 15, at(12, 10), at(12, 10, 16), 500},
        {"first hour 5, then 3", kSquare, 15, at(12, 9, 35), at(12, 12, 5), 1100},
        {"a day hour then an evening hour", kSquare, 15, at(12, 19, 30), at(12, 21, 30), 600},
        // 19:00 first hour 5; 20:00-23:00 four at 1 (cap 5); the free night; 08:00 of the 13th at 3.
        {"the first hour is the stay's, the evening cap the day's", kSquare, 15, at(12, 19), at(13, 9), 1200},
        {"all day, no cap: 6 then 4 an hour", kAllDay, 0, at(12, 23), at(13, 2), 1400},
        // 09:45-21:45: 13 at 1.50 capped at 12; 22:45 at 1.
        {"the hospital's day cap then its night", kHospital, 30, at(12, 9, 45), at(12, 23, 45), 1300},
        {"no time at all", kSquare, 0, at(12, 10), at(12, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The section pairs the rules with the free minutes that stayFen applies to the stay from
        // `from` to `to`.
        EXPECT_EQ(Tariff::stayFen(Tariff::Section{c.rules, c.freeMinutes}, c.from, c.to), c.fen);
    }
}

TEST_F(TariffTest, QuotesAreTheAppsPrice)
{
    // The window ends at minute 1200, so stays up to 20:00 fall inside it.
    const QList<Tariff::Rule> plain = {rule("08:00", "20:00", 200, 1000)};
    const QList<Tariff::Rule> firstHour = {rule("08:00", "20:00", 200, 1000, 500)};
    const QList<Tariff::Rule> freeMorning = {rule("00:00", "08:00", 0, 0), rule("08:00", "20:00", 200, 1000)};
    const QList<Tariff::Rule> capped24 = {rule("00:00", "23:59", 200, 2000)};
    struct Case
    {
        const char* name;
        QList<Tariff::Rule> rules;
        qint64 entry;
        int hours;
        qint64 fen;
        qint64 billingStart;
        qint64 leaveAt;
    };
    // Quotes are made at 12:00 on the 12th. The "six hours" case is 6 × 200 = 1200, held to the
    // cap of 1000. The "first hour" case is 500 + 200 + 200. In the free-morning case the three
    // hours still run from the 06:30 entry to 09:30, while billing is reported from 08:00.
    const Case cases[] = {
        {"one hour", plain, at(12, 9, 15), 1, 200, at(12, 9, 15), at(12, 10, 15)},
        {"six hours under a cap of 10", plain, at(12, 9, 15), 6, 1000, at(12, 9, 15), at(12, 15, 15)},
        {"first hour 5, then 2", firstHour, at(12, 9, 15), 3, 900, at(12, 9, 15), at(12, 12, 15)},
        // The hour from 20:30 lies outside the window: the stay may run to the end of the day.
        {"the last hour outside every window", plain, at(12, 19, 30), 2, 200, at(12, 19, 30), at(12, 23, 59) + 59},
        {"billing starts with the charged window", freeMorning, at(12, 6, 30), 3, 200, at(12, 8), at(12, 9, 30)},
        {"no hours", plain, at(12, 9, 15), 0, 0, at(12, 9, 15), at(12, 9, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start and leave times are compared as text, so a mismatch shows both wall-clock times.
        const Tariff::Quote quote = Tariff::quote(c.rules, c.entry, c.hours, at(12, 12));
        EXPECT_EQ(quote.amountFen, c.fen);
        EXPECT_EQ(text(quote.billingStart), text(c.billingStart));
        EXPECT_EQ(text(quote.leaveAt), text(c.leaveAt));
    }
    // The hours the app offers: whole hours that end before 23:59:59 of today, at least one.
    EXPECT_EQ(Tariff::hourLimit(at(12, 21, 30), at(12, 12)), 2);
    // At 23:00 no whole hour ends before 23:59:59, but the limit never falls below one.
    EXPECT_EQ(Tariff::hourLimit(at(12, 23), at(12, 12)), 1);
    // An entry at 22:30 the day before: 25 hours end at 23:30 today, and 26 would run into
    // tomorrow, so the limit is 25.
    EXPECT_EQ(Tariff::hourLimit(at(11, 22, 30), at(12, 12)), 25);
    // An entry already past today's end still gets the minimum of one hour.
    EXPECT_EQ(Tariff::hourLimit(at(13, 1), at(12, 12)), 1);
}

TEST_F(TariffTest, RandomQuotesAgreeWithTheAppsPricingToTheFen)
{
    const QList<Tariff::Rule> sections[] = {kSquare, kStreet, kAllDay, kHospital};
    // A fixed seed makes every run price the same 400 cases, so a failure can be reproduced.
    QRandomGenerator random(27);
    const QDateTime now(QDate(2026, 12, 12), QTime(12, 0), shanghai());
    for (int i = 0; i < 400; ++i) {
        const QList<Tariff::Rule>& rules = sections[random.bounded(4)];
        // Entries from yesterday morning to tonight, on any minute and second.
        const qint64 entry = at(11, 6) + random.bounded(40 * 3600);
        // bounded(1, 30) gives 1 to 29 hours; the upper bound is excluded.
        const int hours = random.bounded(1, 30);
        const Tariff::Quote quote = Tariff::quote(rules, entry, hours, now.toSecsSinceEpoch());
        // The app's price is worked out from the berth JSON, not from the Rule objects, so the
        // JSON form of the rules is exercised as well.
        const BerthRulePricing::Result app = BerthRulePricing::price(berthOf(rules, entry), hours, now);
        ASSERT_TRUE(app.valid);
        SCOPED_TRACE(QStringLiteral("%1 + %2 h").arg(text(entry)).arg(hours).toStdString());
        EXPECT_EQ(quote.amountFen, app.amountFen);
        EXPECT_EQ(text(quote.leaveAt), app.endBillingTime);
        EXPECT_EQ(text(quote.billingStart), app.startBillingTime);
    }
}

namespace {

qint64 secsOf(const QString& text)
{
    // The text is parsed as local time and then given the Shanghai zone. setTimeZone keeps the
    // date and clock fields, so the table's wall-clock strings mean Shanghai times whatever the
    // system zone is.
    QDateTime local = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    local.setTimeZone(shanghai());
    return local.toSecsSinceEpoch();
}

// A rule as the berth answer carries it, read back into the tariff's form.
Tariff::Rule tariffRule(const QJsonObject& json)
{
    // mid(11) skips the "yyyy-MM-dd " prefix. The seconds are dropped, so "19:59:59" gives minute
    // 1199, undoing berthOf.
    const auto minute = [&json](const char* key) {
        const QTime t =
            QTime::fromString(json.value(QLatin1String(key)).toString().mid(11), QStringLiteral("HH:mm:ss"));
        return t.hour() * 60 + t.minute();
    };
    // Fees arrive as strings of yuan. qRound64 of the value × 100 keeps floating-point error from
    // turning, for example, "1.5" into 149 fen.
    const auto fen = [&json](const char* key) {
        return qRound64(json.value(QLatin1String(key)).toString().toDouble() * 100);
    };
    Tariff::Rule r;
    r.window =
        json.value(QStringLiteral("rulesstarttime")).toString() + json.value(QStringLiteral("rulesendtime")).toString();
    r.start = minute("rulesstarttime");
    r.end = minute("rulesendtime");
    r.hourFen = fen("hourfee");
    r.firstHourForm = json.value(QStringLiteral("districttype")).toString() == QLatin1String("1");
    r.firstHourFen = r.firstHourForm ? fen("firsthourfee") : r.hourFen;
    // A capFen left unset means no cap, matching a berth answer without maxfee.
    if (json.contains(QStringLiteral("maxfee")))
        r.capFen = fen("maxfee");
    return r;
}

} // namespace

TEST_F(TariffTest, BoughtHoursArePricedPerCalendarDayAsTheStay)
{
    for (const testsupport::BoughtHoursCase& c : testsupport::boughtHoursTable()) {
        SCOPED_TRACE(c.name.toStdString());
        QList<Tariff::Rule> rules;
        // Each table rule is a berth-answer JSON object, converted into the tariff's own form.
        for (const QJsonValue json : c.rules)
            rules.append(tariffRule(json.toObject()));
        const qint64 entry = secsOf(c.entry);
        // The quote is made at the table's own "now", which also sets the day whose end limits the
        // leave time.
        const Tariff::Quote quote = Tariff::quote(rules, entry, c.hours, secsOf(c.now));
        EXPECT_EQ(quote.amountFen, c.fen);
        EXPECT_EQ(text(quote.leaveAt).toStdString(), c.leave.toStdString());
        // Bought hours cost what the operator charges a stay of the same hours.
        EXPECT_EQ(Tariff::stayFen(Tariff::Section{rules, 0}, entry, entry + c.hours * 3600), c.fen);
    }
}

// A renewal buys the hours added to the paid ones: those before the first that moves the paid-until time
// later are quoted with the same time, which the renewal route refuses, as the app does not offer them.
TEST_F(TariffTest, RenewalsBuyFromTheFirstHourThatMovesThePaidUntilTimeLater)
{
    for (const testsupport::RenewalCase& c : testsupport::renewalTable()) {
        SCOPED_TRACE(c.name.toStdString());
        QList<Tariff::Rule> rules;
        for (const QJsonValue json : c.rules)
            rules.append(tariffRule(json.toObject()));
        const qint64 entry = secsOf(c.entry);
        const qint64 now = secsOf(c.now);
        // The hours already paid must end at the paid-until time the table gives; otherwise the
        // rest of the case would start from the wrong point.
        const Tariff::Quote paid = Tariff::quote(rules, entry, c.paidHours, now);
        ASSERT_EQ(text(paid.leaveAt).toStdString(), c.paidUntil.toStdString());
        // The hours before the first (every hour of today when none buys) keep the paid-until time.
        const int nothing = c.first ? *c.first - 1 : Tariff::hourLimit(paid.leaveAt, now);
        // Each extra hour below the first one that counts must quote the same leave time.
        for (int extra = 1; extra <= nothing; ++extra)
            EXPECT_EQ(text(Tariff::quote(rules, entry, c.paidHours + extra, now).leaveAt), c.paidUntil) << extra;
        // With no first hour given, no extra hour today moves the time, so there is nothing to
        // price.
        if (!c.first)
            continue;
        const Tariff::Quote first = Tariff::quote(rules, entry, c.paidHours + *c.first, now);
        EXPECT_EQ(text(first.leaveAt).toStdString(), c.leave.toStdString());
        // A renewal charges the new total less what the earlier hours cost.
        EXPECT_EQ(first.amountFen - paid.amountFen, c.fen);
    }
}

namespace {

// Windows that cut the day at random minutes: some charged (first-hour form or not, capped or not), some
// free, some held by no rule; now and then a whole-day rule over them all with its own cap.
QList<Tariff::Rule> randomRules(QRandomGenerator& random)
{
    // The day is cut at 0, at 1440 and at distinct random minutes between them, giving one to four
    // windows.
    QList<int> cuts{0, 24 * 60};
    // The loop ends once windows + 1 cut points exist. Duplicate cuts are skipped, so every window
    // is at least one minute long.
    for (int windows = random.bounded(1, 5); cuts.size() < windows + 1;) {
        const int cut = random.bounded(1, 24 * 60);
        if (!cuts.contains(cut))
            cuts.append(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    // Fees are whole tens of fen. Half the rules get a first-hour form, and half get a cap in
    // whole hundreds.
    const auto charged = [&random](int start, int end) {
        Tariff::Rule r;
        r.window = QStringLiteral("%1-%2").arg(start).arg(end);
        r.start = start;
        r.end = end;
        r.hourFen = random.bounded(1, 60) * 10;
        r.firstHourForm = random.bounded(2) == 1;
        r.firstHourFen = r.firstHourForm ? random.bounded(1, 100) * 10 : r.hourFen;
        if (random.bounded(2) == 1)
            r.capFen = random.bounded(1, 50) * 100;
        return r;
    };
    QList<Tariff::Rule> rules;
    for (int i = 0; i + 1 < cuts.size(); ++i) {
        // One window in five gets no rule at all, one in five is free (all fees and the cap zero),
        // and the rest are charged.
        const int kind = random.bounded(5);
        if (kind == 0)
            continue;
        // A window ends the minute before the next cut, so windows never overlap and the last one
        // ends at minute 1439.
        Tariff::Rule r = charged(cuts[i], cuts[i + 1] - 1);
        if (kind == 1) {
            r.hourFen = r.firstHourFen = 0;
            r.capFen = 0;
        }
        rules.append(r);
    }
    // One time in three, an all-day charged rule is laid over all the windows.
    if (random.bounded(3) == 0)
        rules.append(charged(0, 24 * 60 - 1));
    return rules;
}

} // namespace

TEST_F(TariffTest, AStaySplitIntoAPreBuyRenewalsAndOvertimeCostsWhatItCostsPostPaid)
{
    // A fixed seed gives the same 1000 random tariffs and stays on every run.
    QRandomGenerator random(36);
    for (int i = 0; i < 1000; ++i) {
        // The free minutes are 0 to 59.
        const Tariff::Section section{randomRules(random), int(random.bounded(60))};
        const qint64 entry = at(1, 0) + random.bounded(5 * 24 * 3600);
        // The pre-buy is made within the first hour after entry.
        qint64 now = entry + random.bounded(3600);
        int hours = random.bounded(1, 30);
        qint64 paid = 0;
        qint64 paidUntil = entry;
        int bought = 0;
        // The pre-buy, then each renewal: the whole stay's hours priced again, less what was paid.
        for (int renewals = random.bounded(4); renewals >= 0; --renewals) {
            const Tariff::Quote quote = Tariff::quote(section.rules, entry, hours, now);
            const BerthRulePricing::Result app = BerthRulePricing::price(
                berthOf(section.rules, entry), hours, QDateTime::fromSecsSinceEpoch(now, shanghai()));
            ASSERT_TRUE(app.valid);
            EXPECT_EQ(app.amountFen, quote.amountFen);
            EXPECT_EQ(app.endBillingTime, text(quote.leaveAt));
            // This leaves `paid` at the larger of itself and the new quote. A renewal is therefore
            // charged the full stay's price less what was already paid, and never a negative
            // amount.
            paid += qMax<qint64>(0, quote.amountFen - paid);
            paidUntil = quote.leaveAt;
            bought = hours;
            // Each renewal comes up to a day later and adds 1 to 99 hours to the stay's total.
            now += random.bounded(24 * 3600);
            hours += random.bounded(1, 100);
        }
        const qint64 boughtEnd = entry + qint64(bought) * 3600;
        // The car leaves between the end of the bought hours and 50 hours past the later of that
        // end and the paid-until time.
        const qint64 leftAt = boughtEnd + random.bounded(qMax(paidUntil, boughtEnd) - boughtEnd + 50 * 3600);
        // Only a departure after the paid-until time adds overtime. It is priced as the whole stay
        // to leaving less the stay to paid-until.
        if (leftAt > paidUntil)
            paid +=
                qMax<qint64>(0, Tariff::stayFen(section, entry, leftAt) - Tariff::stayFen(section, entry, paidUntil));
        SCOPED_TRACE(QStringLiteral("case %1, entry %2, left %3").arg(i).arg(text(entry), text(leftAt)).toStdString());
        // The pre-buy, the renewals and the overtime together must equal a single post-paid charge
        // for the whole stay.
        EXPECT_EQ(paid, Tariff::stayFen(section, entry, leftAt));
    }
}
