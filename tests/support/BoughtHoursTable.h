#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace testsupport {

// One purchase of whole hours from a stay's entry and the price both the app and the operator must give
// it, read from bought_hours.json, which the app's and the devserver's tests share.
struct BoughtHoursCase
{
    QString name;
    QJsonArray rules; // as the berth answer carries them
    QString entry;    // "yyyy-MM-dd HH:mm:ss", Asia/Shanghai
    QString now;      // the day the hours are bought on
    int hours = 0;
    qint64 fen = 0;
    QString leave; // the paid-until time
};

// Every case of the table; a table that does not read fails the test that asked for it.
QList<BoughtHoursCase> boughtHoursTable();

// A renewal of a pre-bought stay, from the same file: its choices start at the first hour that moves the
// paid-until time later.
struct RenewalCase
{
    QString name;
    QJsonArray rules;
    QString entry;
    QString now;
    int paidHours = 0;
    QString paidUntil;        // of the paid hours
    std::optional<int> first; // the first added hour that moves the paid-until time later; none today
    qint64 fen = 0;           // what it costs on top of the paid hours
    QString leave;            // its paid-until time
};

QList<RenewalCase> renewalTable();

} // namespace testsupport
