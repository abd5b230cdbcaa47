#include "files/Files.h"

#include "ServerClock.h"
#include "store/Store.h"

#include <QRegularExpression>

bool Files::isSafeName(const QString& name)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]{0,99}")));
    return form.match(name).hasMatch();
}

std::optional<Files::File> Files::get(Store& store, const QString& name)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT bytes, content_type, owner FROM files WHERE name = ?");
    row.bindText(1, name);
    if (!row.next())
        return std::nullopt;
    return File{row.blob(0), row.text(1), row.text(2)};
}

std::optional<QString> Files::ownerOf(Store& store, const QString& name)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT owner FROM files WHERE name = ?");
    row.bindText(1, name);
    if (!row.next())
        return std::nullopt;
    return row.text(0);
}

std::optional<qint64> Files::sizeOf(Store& store, const QString& name)
{
    auto guard = store.read();
    Store::Statement row(store, "SELECT length(bytes) FROM files WHERE name = ?");
    row.bindText(1, name);
    if (!row.next())
        return std::nullopt;
    return row.integer(0);
}

bool Files::put(Store& store, const QString& name, const File& file)
{
    auto guard = store.lock();
    Store::Statement write(store, "INSERT OR REPLACE INTO files(name, owner, content_type, bytes, stored_at)"
                                  " VALUES (?, ?, ?, ?, ?)");
    write.bindText(1, name).bindText(2, file.owner).bindText(3, file.contentType).bindBlob(4, file.bytes);
    write.bindInt(5, ServerClock::nowSecs());
    if (!write.run())
        return false;
    Store::Statement trim(store,
                          "DELETE FROM files WHERE owner = ?1"
                          " AND name NOT IN (SELECT userpic FROM users WHERE usercode = ?1 AND userpic IS NOT NULL)"
                          " AND name NOT IN (SELECT name FROM files WHERE owner = ?1"
                          " ORDER BY stored_at DESC, rowid DESC LIMIT ?2)");
    trim.bindText(1, file.owner).bindInt(2, kMaxPerOwner);
    return trim.run();
}

QString Files::ownerOfName(const QString& name)
{
    static const QRegularExpression opening(QStringLiteral("^([0-9]{11})[^0-9]"));
    static const QRegularExpression ending(QStringLiteral("([0-9]{11})$"));
    if (const auto match = opening.match(name); match.hasMatch())
        return match.captured(1);
    if (const auto match = ending.match(name.section(QLatin1Char('.'), 0, 0)); match.hasMatch())
        return match.captured(1);
    return QString();
}
