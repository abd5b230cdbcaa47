#pragma once

#include <QList>
#include <QString>

#include <optional>

class Store;

// The operator's prices, from a section's charging rules, in fen, on the server's clock and in its zone.
//
// Every hour of a stay is charged by each window that holds its start, in the rules' order, up to the
// first free one; a window's first hour in the stay costs its first-hour fee in that form; a window's hours
// on one calendar day are summed under its cap, which holds again on each day of the stay. Two readings:
// - quote(): what the driver's app shows for whole hours bought from the stay's entry (a pre-buy, a
//   renewal). The server asks exactly this price and no other.
// - stayFen(): what a stay costs that the operator ends itself (post-pay, a pre-buy's overtime, automatic
//   deduction): its hours begun, priced the same way, and nothing for a stay no longer than the section's
//   free time.
class Tariff
{
public:
    static constexpr qint64 kMaxStaySecs = 31LL * 24 * 3600; // longer spans are priced as this long

    struct Rule
    {
        QString window; // the window's texts: rules with the same window share one cap
        int start = 0;  // minute of the day; both ends count, a window crossing midnight holds nothing
        int end = 0;
        bool firstHourForm = false;
        qint64 hourFen = 0;
        qint64 firstHourFen = 0;
        std::optional<qint64> capFen; // none: no cap

        bool holds(int minute) const { return start <= minute && minute <= end; }
        bool isFree() const { return hourFen <= 0; }
    };
    struct Section
    {
        QList<Rule> rules; // in their order
        int freeMinutes = 0;
    };
    static Section section(Store& store, const QString& sectionCode);

    struct Quote
    {
        qint64 amountFen = 0;
        qint64 billingStart = 0; // seconds since 1970
        qint64 leaveAt = 0;      // the paid-until time the app sends with it
    };
    // Whole hours from the entry, priced as the app prices them on the given day (now).
    static Quote quote(const QList<Rule>& rules, qint64 entry, int hours, qint64 now);
    // A price the app shows may be a few minutes old when it is paid. Only its paid-until time depends on
    // the day it was priced on, so just after midnight the server still honours one priced just before.
    static constexpr qint64 kQuoteGraceSecs = 5 * 60;
    // The quote of the hours whose paid-until time is leaveAt, priced now or up to kQuoteGraceSecs before;
    // none when neither names that time.
    static std::optional<Quote> shownQuote(const QList<Rule>& rules, qint64 entry, int hours, qint64 now,
                                           qint64 leaveAt);
    // How many hours the app lets a driver buy after reference (the entry, or the paid-until time of a
    // renewal): the whole hours that still start and end before the end of today, at least one.
    static int hourLimit(qint64 reference, qint64 now);

    static qint64 stayFen(const Section& section, qint64 fromSecs, qint64 toSecs);
    static qint64 priceFen(Store& store, const QString& sectionCode, qint64 fromSecs, qint64 toSecs);

    // The rule in force at a time: the first whose window holds its time of day.
    static std::optional<Rule> ruleAt(const QList<Rule>& rules, qint64 at);
};
