#include "money/Tariff.h"

#include "ServerClock.h"
#include "store/Store.h"

#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>

namespace {

constexpr qint64 kHour = 3600;

int minuteOf(const QString& time)
{
    const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

QDateTime local(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, ServerClock::zone());
}

int minuteOfDay(qint64 secs)
{
    const QTime t = local(secs).time();
    return t.hour() * 60 + t.minute();
}

// The given minute of the day of secs, in the server's zone.
qint64 sameDayAt(qint64 secs, int minute)
{
    return QDateTime(local(secs).date(), QTime(minute / 60, minute % 60), ServerClock::zone()).toSecsSinceEpoch();
}

qint64 endOfToday(qint64 now)
{
    return QDateTime(local(now).date(), QTime(23, 59, 59), ServerClock::zone()).toSecsSinceEpoch();
}

// One hour's fee under a rule: its first-hour fee for the first hour the window holds in the stay.
qint64 hourFee(const Tariff::Rule& rule, int& firstHours)
{
    if (!rule.firstHourForm)
        return rule.hourFen;
    return firstHours++ == 0 ? rule.firstHourFen : rule.hourFen;
}

qint64 capped(const Tariff::Rule& rule, qint64 sum)
{
    return rule.capFen && sum > *rule.capFen ? *rule.capFen : sum;
}

// Whole hours from a time, as a stay and bought hours are both charged: every hour is charged by each
// window that holds its start, in the rules' order, up to the first free one; a window's first hour in
// the stay costs its first-hour fee; each window's hours of one calendar day are summed under its cap.
qint64 hoursFen(const QList<Tariff::Rule>& rules, qint64 from, qint64 hours)
{
    QHash<QString, int> firstHours;              // per window, over the whole stay
    QHash<QPair<QString, qint64>, qint64> daily; // per window and calendar day, under the cap
    for (qint64 k = 0; k < hours; ++k) {
        const QDateTime at = local(from + k * kHour);
        const int minute = at.time().hour() * 60 + at.time().minute();
        const qint64 day = at.date().toJulianDay();
        for (const Tariff::Rule& rule : rules) {
            if (!rule.holds(minute))
                continue;
            qint64& sum = daily[{rule.window, day}];
            sum = capped(rule, sum + hourFee(rule, firstHours[rule.window]));
            if (rule.isFree())
                break;
        }
    }
    qint64 total = 0;
    for (const qint64 sum : daily)
        total += sum;
    return total;
}

} // namespace

Tariff::Section Tariff::section(Store& store, const QString& sectionCode)
{
    auto guard = store.read();
    Section section;
    Store::Statement free(store, "SELECT free_time FROM sections WHERE code = ?");
    free.bindText(1, sectionCode);
    if (free.next())
        section.freeMinutes = qMax(0, free.text(0).toInt());
    Store::Statement row(store, "SELECT districttype, hourfee_fen, firsthourfee_fen, maxfee_fen, start_time, end_time"
                                " FROM charge_rules WHERE section_code = ? ORDER BY ord");
    row.bindText(1, sectionCode);
    while (row.next()) {
        Rule rule;
        rule.firstHourForm = row.text(0) == QLatin1String("1");
        rule.hourFen = row.integer(1);
        rule.firstHourFen = row.integer(2);
        if (!row.isNull(3))
            rule.capFen = row.integer(3);
        rule.window = row.text(4) + row.text(5);
        rule.start = minuteOf(row.text(4));
        rule.end = minuteOf(row.text(5));
        if (rule.start >= 0 && rule.end >= 0)
            section.rules.append(rule);
    }
    return section;
}

Tariff::Quote Tariff::quote(const QList<Rule>& rules, qint64 entry, int hours, qint64 now)
{
    Quote quote;
    quote.billingStart = entry;
    quote.leaveAt = entry;
    if (hours < 1)
        return quote;

    quote.amountFen = hoursFen(rules, entry, hours);
    bool freeSeen = false;
    bool chargedSeen = false;
    bool lastHourCharged = false;
    for (int d = 1; d <= hours; ++d) {
        const qint64 hourStart = entry + (d - 1) * kHour;
        const int minute = minuteOfDay(hourStart);
        const bool freeBefore = freeSeen;
        bool charged = false;
        int bestStart = 0;
        for (const Rule& rule : rules) {
            if (!rule.holds(minute))
                continue;
            if (rule.isFree()) {
                freeSeen = true;
                break; // a free window ends this hour's scan
            }
            if (!charged || rule.start < bestStart)
                bestStart = rule.start;
            charged = true;
        }
        // After a free period the bill starts with the earliest charged window holding the first charged hour.
        if (charged && !chargedSeen) {
            chargedSeen = true;
            if (freeBefore)
                quote.billingStart = qMax(entry, sameDayAt(hourStart, bestStart));
        }
        if (d == hours)
            lastHourCharged = charged;
    }

    // Bought hours ending outside every charged window run on to the next charged window of today, or to
    // the end of today; never past an hour that is charged, the one right after them included.
    const qint64 end = entry + hours * kHour;
    const qint64 lastOfToday = endOfToday(now);
    quote.leaveAt = end;
    if (rules.isEmpty() || lastHourCharged || end > lastOfToday)
        return quote;
    const qint64 lastStep = (lastOfToday - end) / kHour + 1;
    for (qint64 k = 0; k <= lastStep; ++k) {
        const qint64 at = end + k * kHour;
        const int minute = minuteOfDay(at);
        for (const Rule& rule : rules) {
            if (!rule.holds(minute))
                continue;
            if (rule.isFree())
                break;
            quote.leaveAt = qMax(end, sameDayAt(at, rule.start));
            return quote;
        }
    }
    if (end + kHour <= lastOfToday)
        quote.leaveAt = lastOfToday;
    return quote;
}

std::optional<Tariff::Quote> Tariff::shownQuote(const QList<Rule>& rules, qint64 entry, int hours, qint64 now,
                                                qint64 leaveAt)
{
    for (const qint64 pricedAt : {now, now - kQuoteGraceSecs}) {
        const Quote shown = quote(rules, entry, hours, pricedAt);
        if (shown.leaveAt == leaveAt)
            return shown;
    }
    return std::nullopt;
}

int Tariff::hourLimit(qint64 reference, qint64 now)
{
    const qint64 left = endOfToday(now) - reference;
    if (left < 0)
        return 1;
    // Whole hours k with reference + k hours strictly before the end of today.
    const qint64 count = left == 0 ? 0 : (left + kHour - 1) / kHour - 1;
    return int(std::clamp<qint64>(count, 1, 24 * 366));
}

qint64 Tariff::stayFen(const Section& section, qint64 fromSecs, qint64 toSecs)
{
    if (toSecs - fromSecs <= qint64(section.freeMinutes) * 60)
        return 0;
    return hoursFen(section.rules, fromSecs, (qMin(toSecs - fromSecs, kMaxStaySecs) + kHour - 1) / kHour);
}

qint64 Tariff::priceFen(Store& store, const QString& sectionCode, qint64 fromSecs, qint64 toSecs)
{
    return stayFen(section(store, sectionCode), fromSecs, toSecs);
}

std::optional<Tariff::Rule> Tariff::ruleAt(const QList<Rule>& rules, qint64 at)
{
    const int minute = minuteOfDay(at);
    for (const Rule& rule : rules) {
        if (rule.holds(minute))
            return rule;
    }
    return std::nullopt;
}
