/*
 * Prices a stay from a section's ordered charge rules by walking it one started hour at a time.
 * Each hour is charged by the first rule whose window holds the hour's starting minute in the
 * server's zone. Per-rule running sums and hour counts live in Window and are added up at the end.
 */
#include "Tariff.h"

#include "ServerClock.h"
#include "Store.h"

#include <QDateTime>
#include <QList>
#include <QTime>

#include <optional>

namespace {

struct Window
{
    int start = 0; // minute of the day
    int end = 0;
    bool firstHourForm = false;
    qint64 hourFen = 0;
    qint64 firstHourFen = 0;
    std::optional<qint64> capFen;
    qint64 sum = 0;
    int hours = 0;
};

int minuteOf(const QString& time)
{
    const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

} // namespace

qint64 Tariff::priceFen(Store& store, const QString& sectionCode, qint64 fromSecs, qint64 toSecs)
{
    if (toSecs <= fromSecs)
        return 0;
    auto guard = store.read();
    Store::Statement row(store, "SELECT districttype, hourfee_fen, firsthourfee_fen, maxfee_fen, start_time, end_time"
                                " FROM charge_rules WHERE section_code = ? ORDER BY ord");
    row.bindText(1, sectionCode);
    QList<Window> windows;
    while (row.next()) {
        Window w;
        w.firstHourForm = row.text(0) == QLatin1String("1");
        w.hourFen = row.integer(1);
        w.firstHourFen = row.integer(2);
        if (!row.isNull(3))
            w.capFen = row.integer(3);
        w.start = minuteOf(row.text(4));
        w.end = minuteOf(row.text(5));
        // Rows with a malformed time are dropped; the seconds of a time are ignored.
        if (w.start >= 0 && w.end >= 0)
            windows.append(w);
    }
    // Counts started hours, capped at kMaxStaySecs: 5400 s gives (5400 + 3599) / 3600 = 2.
    const qint64 hours = (qMin(toSecs - fromSecs, kMaxStaySecs) + 3599) / 3600;
    for (qint64 k = 0; k < hours; ++k) {
        const QTime t = QDateTime::fromSecsSinceEpoch(fromSecs + k * 3600, ServerClock::zone()).time();
        const int minute = t.hour() * 60 + t.minute();
        for (Window& w : windows) {
            // Both window ends are inclusive.
            if (w.start > minute || minute > w.end)
                continue;
            // Only a window's first charged hour uses firstHourFen. With hourFen 200 and capFen
            // 500, three hours sum to 200, then 400, then 600 cut to 500.
            w.sum += (w.firstHourForm && w.hours == 0) ? w.firstHourFen : w.hourFen;
            ++w.hours;
            if (w.capFen && w.sum > *w.capFen)
                w.sum = *w.capFen;
            // An hour is charged by at most one window, and an hour in no window costs nothing.
            break;
        }
    }
    qint64 total = 0;
    for (const Window& w : windows)
        total += w.sum;
    return total;
}
