#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

class Berth;

// The hour-by-hour price of a stay on a berth from its charging rules, on the device. Every run starts
// from the berth, the hour count and the clock alone; nothing is kept between runs.
class BerthRulePricing
{
public:
    struct Result
    {
        bool valid = false;       // false: a time did not read in the standard form, or the hours are out of range
        QString startBillingTime; // "yyyy-MM-dd HH:mm:ss"
        QString endBillingTime;   // the leave time
        qint64 amountFen = 0;     // for all the hours
        qint64 unitPriceFen = 0;  // hourfee of the charged rule met last for the last hour; 0 when it is not charged
    };

    static constexpr int maximumHours = 24 * 366;

    // Prices hours whole hours from the berth's entry time. now carries the device's time zone; all
    // texts are read and written in it.
    static Result price(const Berth& berth, int hours, const QDateTime& now);

    // How many whole hours after reference still start and end before the end of today (23:59:59).
    // A reference after the end of today, or one that does not read, leaves currentMaxHour.
    static int hourLimit(const QString& reference, int currentMaxHour, const QDateTime& now);

    // The first of the hours 1 to maxHours (at least 1) that, added to the paidHours bought from the berth's
    // entry, leave strictly after `after`; none when none of them does. With an entry that does not read,
    // the first hour.
    static std::optional<int> firstHourLeavingAfter(const Berth& berth, int paidHours, int maxHours,
                                                    const QDateTime& after, const QDateTime& now);
    // Quick park's first choice: the first hour whose leave time is after now. Hours that end in the past
    // would leave the stay overdue the moment it is bought, and the operator refuses them.
    static std::optional<int> firstBuyableHour(const Berth& berth, int maxHours, const QDateTime& now);
    // A renewal's first choice: the first hour that, added to the paidHours, moves the leave time past both
    // the paid-until time ("preEndTime") and now. Hours before it buy nothing (a free period runs on to the
    // next charged hour) or end in the past, and the operator refuses them. With no paid-until time, the
    // first hour that leaves after now.
    static std::optional<int> firstRenewalHour(const Berth& berth, int paidHours, int maxHours, const QDateTime& now);

    // The hour (type 0) or the minute (any other type) of date in the device's time zone.
    static int getHourOrMin(const QDateTime& date, int type);
    // A date holding only a time of day (on January 1 of year 1, device time zone), for comparing times of day.
    static QDateTime getCustomDateWithHour(int hour, int minute);

    // The standard form "yyyy-MM-dd HH:mm:ss", strictly, in zone; invalid when it does not read.
    static QDateTime dateWithText(const QString& text, const QTimeZone& zone);
    static QString textWithDate(const QDateTime& date);
};
