#pragma once

#include <QString>

class Store;

// The operator's own price of a span of a stay on a berth of a section, from the section's rules: each
// started hour is charged by the first rule whose daily window holds the hour's start (both ends count),
// the first hour of a window at its first-hour fee when the rule has that form, and each window's hours
// of the span summed under its cap. Times are the server's local time.
class Tariff
{
public:
    static constexpr qint64 kMaxStaySecs = 31LL * 24 * 3600; // longer spans are priced as this long

    static qint64 priceFen(Store& store, const QString& sectionCode, qint64 fromSecs, qint64 toSecs);
};
