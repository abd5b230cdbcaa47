#include "parking/Lots.h"

#include "ServerClock.h"
#include "parking/Orders.h"
#include "store/Store.h"

#include <QDateTime>

namespace {

// The date part of a rule time means nothing to the app (only hour and minute count); a fixed one keeps
// the texts stable.
const QString kRuleDate = QStringLiteral("2016-01-01 ");

} // namespace

Lots::Centre Lots::cityCentre(Store& store)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT name, lat, lng FROM city LIMIT 1");
    Centre centre;
    if (row.next()) {
        centre.name = row.text(0);
        centre.lat = row.text(1).toDouble();
        centre.lng = row.text(2).toDouble();
    }
    return centre;
}

QJsonValue Lots::yuanNumber(qint64 fen)
{
    if (fen % 100 == 0)
        return QJsonValue(fen / 100);
    return QJsonValue(double(fen) / 100.0);
}

QString Lots::dateTimeText(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, ServerClock::zone())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<qint64> Lots::readDateTime(const QString& text)
{
    if (text.size() != 19 || text.at(10) != QLatin1Char(' '))
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime local(date, time, ServerClock::zone());
    // A wall time the zone skips is no time at all.
    if (!local.isValid() || local.time() != time)
        return std::nullopt;
    return local.toSecsSinceEpoch();
}

QJsonArray Lots::rules(Store& store, const QString& sectionCode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT name, districttype, hourfee_fen, firsthourfee_fen, maxfee_fen, start_time,"
                                " end_time FROM charge_rules WHERE section_code = ? ORDER BY ord");
    row.bindText(1, sectionCode);
    QJsonArray list;
    while (row.next()) {
        QJsonObject rule{{QStringLiteral("rulesname"), row.text(0)},
                         {QStringLiteral("districttype"), row.text(1)},
                         {QStringLiteral("hourfee"), yuanNumber(row.integer(2))},
                         {QStringLiteral("firsthourfee"), yuanNumber(row.integer(3))},
                         {QStringLiteral("rulesstarttime"), kRuleDate + row.text(5)},
                         {QStringLiteral("rulesendtime"), kRuleDate + row.text(6)}};
        // No cap is said by leaving "maxfee" out.
        if (!row.isNull(4))
            rule.insert(QStringLiteral("maxfee"), yuanNumber(row.integer(4)));
        list.append(rule);
    }
    return list;
}

qint64 Lots::demoEntry(qint64 minutesAgo)
{
    // From the start of the current minute, so that answers within one minute agree to the second.
    const qint64 now = ServerClock::nowSecs();
    return now - now % 60 - minutesAgo * 60;
}

QJsonObject Lots::berth(Store& store, const QString& berthCode)
{
    auto guard = store.read();
    const std::optional<qint64> entry = Orders::carEnteredAt(store, berthCode);
    Store::Statement row(store, "SELECT b.section_code, b.paid_minutes, s.free_time"
                                " FROM berths b JOIN sections s ON s.code = b.section_code WHERE b.code = ?");
    row.bindText(1, berthCode);
    if (!row.next())
        return {};
    QString entered;
    QString paidUntil;
    if (entry) {
        entered = dateTimeText(*entry);
        // A stay the demo data paid for ends that many minutes after the entry.
        if (!row.isNull(1))
            paidUntil = dateTimeText(*entry + row.integer(1) * 60);
    }
    // A stay started from the app keeps its own times.
    if (const std::optional<Orders::Order> order = Orders::running(store, berthCode)) {
        entered = dateTimeText(order->enteredAt);
        paidUntil = order->paidUntil > 0 ? dateTimeText(order->paidUntil) : QString();
    }
    // An empty berth has no entry time: the app tells the driver to check the code.
    return QJsonObject{{QStringLiteral("berthcode"), berthCode},
                       {QStringLiteral("buyStatus"), paidUntil.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
                       {QStringLiteral("inBerthTime"), entered},
                       {QStringLiteral("preEndTime"), paidUntil},
                       {QStringLiteral("freeTime"), row.text(2)},
                       {QStringLiteral("rules"), rules(store, row.text(0))}};
}
