/*
 * Keeps plate bindings in the plates table. list and owner order by id, so the earliest binding
 * comes first. add applies the same isWellFormed check the routes use before it writes.
 */
#include "parking/Plates.h"

#include "store/Store.h"

QStringList Plates::list(Store& store, const QString& usercode)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT plate FROM plates WHERE usercode = ? ORDER BY id");
    row.bindText(1, usercode);
    QStringList plates;
    while (row.next())
        plates.append(row.text(0));
    return plates;
}

bool Plates::add(Store& store, const QString& usercode, const QString& plate)
{
    if (!isWellFormed(plate))
        return false;
    auto guard = store.lock();
    // With INSERT OR IGNORE, a row that breaks a table constraint is skipped instead of raising an
    // error.
    Store::Statement write(store, "INSERT OR IGNORE INTO plates(usercode, plate) VALUES (?, ?)");
    write.bindText(1, usercode).bindText(2, plate);
    return write.run();
}

QString Plates::owner(Store& store, const QString& plate)
{
    auto guard = store.lock();
    Store::Statement row(store, "SELECT usercode FROM plates WHERE plate = ? ORDER BY id LIMIT 1");
    row.bindText(1, plate);
    return row.next() ? row.text(0) : QString();
}

bool Plates::isWellFormed(const QString& plate)
{
    // Exactly seven characters. The first must lie in the CJK Unified Ideographs block, U+4E00 to
    // U+9FFF. The other six must be A to Z or 0 to 9, so lowercase letters and spaces are
    // rejected.
    if (plate.size() != 7 || plate.at(0).unicode() < 0x4e00 || plate.at(0).unicode() > 0x9fff)
        return false;
    for (int i = 1; i < plate.size(); ++i) {
        const QChar c = plate.at(i);
        const bool letterOrDigit =
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!letterOrDigit)
            return false;
    }
    return true;
}
