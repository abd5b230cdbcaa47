#include "parking/BerthRulePricing.h"

#include <QHash>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <optional>

#include "parking/Berth.h"
#include "platform/Clock.h"
#include "services/Money.h"
#include "services/ValueText.h"

namespace {

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct Fields
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // Seconds since 1970 of these fields read as a wall-clock time (no zone applied).
    qint64 wallSeconds() const
    {
        const qint64 days = QDate(year, month, day).toJulianDay() - kUnixEpochJulianDay;
        return days * kDay + hour * kHour + minute * 60 + second;
    }
};

// "yyyy-MM-dd HH:mm:ss" exactly: four-digit year, two digits each for the rest, a real date and time.
std::optional<Fields> readFields(const QString& text)
{
    static constexpr char pattern[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != int(sizeof(pattern)) - 1)
        return std::nullopt;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool ok =
            pattern[i] == 'd' ? (c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c == QLatin1Char(pattern[i]);
        if (!ok)
            return std::nullopt;
    }
    auto number = [&text](int at, int length) {
        int value = 0;
        for (int i = at; i < at + length; ++i)
            value = value * 10 + (text.at(i).unicode() - '0');
        return value;
    };
    Fields f{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
    if (!QDate::isValid(f.year, f.month, f.day) || !QTime::isValid(f.hour, f.minute, f.second))
        return std::nullopt;
    return f;
}

std::optional<Fields> readFields(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return readFields(value.toString());
}

// Wall-clock time in one zone over a span of UTC seconds; the zone's transitions in the span are looked
// up once, so stepping hour by hour costs no zone lookups.
class Timeline
{
public:
    Timeline(const QTimeZone& zone, qint64 fromWall, qint64 toWall)
    {
        // Wall and UTC differ by less than a day.
        const QDateTime from = QDateTime::fromSecsSinceEpoch(fromWall - kDay, QTimeZone::utc());
        const QDateTime to = QDateTime::fromSecsSinceEpoch(toWall + kDay, QTimeZone::utc());
        m_baseOffset = zone.offsetFromUtc(from);
        if (zone.hasTransitions()) {
            const QTimeZone::OffsetDataList transitions = zone.transitions(from, to);
            for (const QTimeZone::OffsetData& t : transitions)
                m_changes.append({t.atUtc.toSecsSinceEpoch(), t.offsetFromUtc});
        }
    }

    qint64 wall(qint64 utc) const { return utc + offsetAt(utc); }
    qint64 utc(qint64 wall) const
    {
        const qint64 guess = wall - offsetAt(wall);
        return wall - offsetAt(guess);
    }
    int minuteOfDay(qint64 utc) const { return int((wall(utc) - floorDiv(wall(utc), kDay) * kDay) / 60); }
    qint64 wallDay(qint64 utc) const { return floorDiv(wall(utc), kDay); }

    static QString text(qint64 wallSeconds)
    {
        const qint64 days = floorDiv(wallSeconds, kDay);
        const qint64 second = wallSeconds - days * kDay;
        const QDate date = QDate::fromJulianDay(days + kUnixEpochJulianDay);
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                                 int(second / kHour), int(second / 60 % 60), int(second % 60));
    }
    QString textOfUtc(qint64 utc) const { return text(wall(utc)); }

private:
    int offsetAt(qint64 utc) const
    {
        int offset = m_baseOffset;
        for (const auto& change : m_changes) {
            if (change.first > utc)
                break;
            offset = change.second;
        }
        return offset;
    }

    int m_baseOffset = 0;
    QVarLengthArray<std::pair<qint64, int>, 4> m_changes;
};

struct PreparedRule
{
    int start = 0; // minutes of the day
    int end = 0;
    bool free = false;
    bool firstHourForm = false;
    qint64 hourFen = 0;
    qint64 firstHourFen = 0;
    std::optional<qint64> capFen; // none: no cap
    int group = 0;

    // Both ends count; a window that crosses midnight holds nothing.
    bool holds(int minute) const { return start <= minute && minute <= end; }
};

// The hours a window held in this stay, met in time order: its first hour in the stay takes the first-hour
// fee; the hours of one calendar day are summed under the window's cap, as the operator charges a stay.
struct Group
{
    qint64 total = 0; // the days before the current one
    qint64 daySum = 0;
    qint64 day = std::numeric_limits<qint64>::min();
    int firstHours = 0;

    void add(const PreparedRule& rule, qint64 wallDay)
    {
        if (wallDay != day) {
            total = Money::add(total, daySum);
            daySum = 0;
            day = wallDay;
        }
        qint64 fee = rule.hourFen;
        if (rule.firstHourForm) {
            if (firstHours == 0)
                fee = rule.firstHourFen;
            ++firstHours;
        }
        daySum = Money::add(daySum, fee);
        if (rule.capFen && daySum > *rule.capFen)
            daySum = *rule.capFen;
    }
    qint64 sum() const { return Money::add(total, daySum); }
};

} // namespace

BerthRulePricing::Result BerthRulePricing::price(const Berth& berth, int hours, const QDateTime& now)
{
    Result result;
    if (!now.isValid() || hours < 0 || hours > maximumHours)
        return result;
    const std::optional<Fields> entry = readFields(berth.inBerthTime);
    if (!entry)
        return result;

    QVarLengthArray<PreparedRule, 8> rules;
    QVarLengthArray<Group, 8> groups;
    QHash<QString, int> groupOfKey;
    for (const BerthRule& rule : berth.rules) {
        const std::optional<Fields> start = readFields(rule.rulesstarttime);
        const std::optional<Fields> end = readFields(rule.rulesendtime);
        if (!start || !end)
            return result;
        PreparedRule prepared;
        prepared.start = start->hour * 60 + start->minute;
        prepared.end = end->hour * 60 + end->minute;
        prepared.free = ValueText::decimalValue(rule.hourfee) <= 0;
        prepared.firstHourForm = ValueText::integerValue(rule.districttype) == 1;
        prepared.hourFen = Money::fen(rule.hourfee);
        prepared.firstHourFen = Money::fen(rule.firsthourfee);
        prepared.capFen = Money::parseFen(rule.maxfee);
        // Rules whose window texts are the same share one cap.
        const QString key = rule.rulesstarttime.toString() + rule.rulesendtime.toString();
        const auto found = groupOfKey.constFind(key);
        if (found != groupOfKey.constEnd()) {
            prepared.group = *found;
        } else {
            prepared.group = int(groups.size());
            groupOfKey.insert(key, prepared.group);
            groups.append(Group{});
        }
        rules.append(prepared);
    }

    const QTimeZone zone = now.timeZone();
    const QDate today = now.toTimeZone(zone).date();
    const QString todayText = QLocale::c().toString(today, QStringLiteral("yyyy-MM-dd"));
    const qint64 entryWall = entry->wallSeconds();
    const qint64 endOfTodayWall = (today.toJulianDay() - kUnixEpochJulianDay) * kDay + kDay - 1;
    const Timeline timeline(zone, std::min(entryWall, endOfTodayWall - kDay),
                            std::max(entryWall + hours * kHour, endOfTodayWall) + kHour);
    const qint64 start = timeline.utc(entryWall);
    const qint64 end = start + hours * kHour;
    const qint64 endOfToday = timeline.utc(endOfTodayWall);

    // Hours.
    bool freeSeen = false;
    bool chargedSeen = false;
    bool lastHourCharged = false;
    qint64 billingStart = start;
    for (int d = 1; d <= hours; ++d) {
        const qint64 hourStart = start + (d - 1) * kHour;
        const int minute = timeline.minuteOfDay(hourStart);
        const qint64 day = timeline.wallDay(hourStart);
        const bool freeBefore = freeSeen;
        bool charged = false;
        int bestStart = 0;
        qint64 fee = 0;
        for (const PreparedRule& rule : rules) {
            if (!rule.holds(minute))
                continue;
            groups[rule.group].add(rule, day);
            if (rule.free) {
                freeSeen = true;
                break; // a free rule ends this hour's scan
            }
            if (!charged || rule.start < bestStart)
                bestStart = rule.start;
            charged = true;
            fee = rule.hourFen;
        }
        // After a free period the bill starts with the earliest charged window holding the first
        // charged hour, on that hour's day.
        if (charged && !chargedSeen) {
            chargedSeen = true;
            if (freeBefore) {
                const qint64 windowStart = timeline.wallDay(hourStart) * kDay + bestStart * 60;
                billingStart = std::max(start, timeline.utc(windowStart));
            }
        }
        if (d == hours) {
            lastHourCharged = charged;
            result.unitPriceFen = charged ? fee : 0;
        }
    }

    // Leave time: when the last hour was not charged, the stay may run on to the next charged window.
    QString leaveText = timeline.textOfUtc(end);
    if (hours >= 1 && !rules.isEmpty() && !lastHourCharged && end <= endOfToday) {
        // Steps from end (the hour right after the bought ones first), hour by hour, up to the first one
        // past the end of today. Windows repeat daily, so once two days of steps found nothing only the
        // last two days can still differ.
        const qint64 lastStep = (endOfToday - end) / kHour + 1;
        std::optional<qint64> found;
        auto step = [&](qint64 k) {
            const qint64 at = end + k * kHour;
            const int minute = timeline.minuteOfDay(at);
            for (const PreparedRule& rule : rules) {
                if (!rule.holds(minute))
                    continue;
                if (!rule.free)
                    found = std::max(end, timeline.utc(timeline.wallDay(at) * kDay + rule.start * 60));
                break;
            }
            return found.has_value();
        };
        bool done = false;
        for (qint64 k = 0; k <= std::min<qint64>(lastStep, 48) && !done; ++k)
            done = step(k);
        for (qint64 k = std::max<qint64>(49, lastStep - 47); k <= lastStep && !done; ++k)
            done = step(k);
        if (found)
            leaveText = timeline.textOfUtc(*found);
        else if (end + kHour <= endOfToday)
            leaveText = todayText + QStringLiteral(" 23:59:59");
    }

    qint64 total = 0;
    for (const Group& group : groups)
        total = Money::add(total, group.sum());

    result.valid = true;
    result.startBillingTime = timeline.textOfUtc(billingStart);
    result.endBillingTime = leaveText;
    result.amountFen = total;
    return result;
}

int BerthRulePricing::hourLimit(const QString& reference, int currentMaxHour, const QDateTime& now)
{
    const QDateTime from = dateWithText(reference, now.timeZone());
    if (!from.isValid() || !now.isValid())
        return currentMaxHour;
    const QDate today = now.toTimeZone(now.timeZone()).date();
    const QDateTime endOfToday(today, QTime(23, 59, 59), now.timeZone());
    const qint64 left = from.secsTo(endOfToday);
    if (left < 0)
        return currentMaxHour;
    // Whole hours k with from + k hours strictly before the end of today.
    const qint64 count = left == 0 ? 0 : (left + kHour - 1) / kHour - 1;
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

std::optional<int> BerthRulePricing::firstHourLeavingAfter(const Berth& berth, int paidHours, int maxHours,
                                                           const QDateTime& after, const QDateTime& now)
{
    for (int hours = 1; hours <= std::max(1, maxHours); ++hours) {
        const Result result = price(berth, paidHours + hours, now);
        if (!result.valid)
            return 1;
        if (dateWithText(result.endBillingTime, now.timeZone()) > after)
            return hours;
    }
    return std::nullopt;
}

std::optional<int> BerthRulePricing::firstBuyableHour(const Berth& berth, int maxHours, const QDateTime& now)
{
    return firstHourLeavingAfter(berth, 0, maxHours, now, now);
}

std::optional<int> BerthRulePricing::firstRenewalHour(const Berth& berth, int paidHours, int maxHours,
                                                      const QDateTime& now)
{
    const QDateTime paidUntil = dateWithText(ValueText::text(berth.preEndTime), now.timeZone());
    const QDateTime after = paidUntil.isValid() ? std::max(paidUntil, now) : now;
    return firstHourLeavingAfter(berth, paidHours, maxHours, after, now);
}

int BerthRulePricing::getHourOrMin(const QDateTime& date, int type)
{
    const QTime time = date.toTimeZone(platform::Clock::timeZone()).time();
    return type == 0 ? time.hour() : time.minute();
}

QDateTime BerthRulePricing::getCustomDateWithHour(int hour, int minute)
{
    return QDateTime(QDate(1, 1, 1), QTime(hour, minute), platform::Clock::timeZone());
}

QDateTime BerthRulePricing::dateWithText(const QString& text, const QTimeZone& zone)
{
    const std::optional<Fields> f = readFields(text);
    if (!f)
        return {};
    return QDateTime(QDate(f->year, f->month, f->day), QTime(f->hour, f->minute, f->second), zone);
}

QString BerthRulePricing::textWithDate(const QDateTime& date)
{
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
