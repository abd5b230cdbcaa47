#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class Store;

// Lots (berth sections), their berths and charging rules. A berth's rules are those of its section.
// Berth occupancy is kept relative to the present ("entered N minutes ago", "paid for M minutes"), so
// the demo city always has cars that came in a little while ago; a car the staff bring keeps its own time.
class Lots
{
public:
    struct Centre
    {
        QString name;
        double lat = 0;
        double lng = 0;
    };
    static Centre cityCentre(Store& store);

    // The rules of a section as the app reads them, in their order.
    static QJsonArray rules(Store& store, const QString& sectionCode);
    // A berth as "/charge_rules/berth_price" answers it; empty when there is no such berth.
    static QJsonObject berth(Store& store, const QString& berthCode);
    // When a demo car that came in the given minutes ago entered: counted from the start of the current
    // minute of the server's clock.
    static qint64 demoEntry(qint64 minutesAgo);

    // Tariffs travel as JSON numbers of yuan (3, 1.5); money held by accounts as texts with two decimals.
    static QJsonValue yuanNumber(qint64 fen);
    static QString dateTimeText(qint64 secondsSinceEpoch); // "yyyy-MM-dd HH:mm:ss", server's local time
    // A device's "yyyy-MM-dd HH:mm:ss" read in the server's zone; none when it is not exactly that form.
    static std::optional<qint64> readDateTime(const QString& text);
};
