/*
 * Keeps uploaded images in one SQLite table keyed by file name, with the owner account, the
 * content type, the bytes and the server-clock time of storage. get reads a row under the store's
 * read guard, and put writes one under its lock.
 */
#include "Files.h"

#include "ServerClock.h"
#include "Store.h"

#include <QRegularExpression>

bool Files::installSchema(Store& store)
{
    return store.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS files("
                                     " name TEXT PRIMARY KEY, owner TEXT NOT NULL, content_type TEXT NOT NULL,"
                                     " bytes BLOB NOT NULL, stored_at INTEGER NOT NULL);"));
}

bool Files::isSafeName(const QString& name)
{
    // The first character may not be a dot, so "..", ".hidden" and the like fail. No slash or
    // backslash is allowed anywhere, and the length is 1 to 100 characters.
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

bool Files::put(Store& store, const QString& name, const File& file)
{
    auto guard = store.lock();
    // INSERT OR REPLACE swaps the whole row on a duplicate name, owner included, so callers must
    // check ownership first, as the upload route does.
    Store::Statement write(store, "INSERT OR REPLACE INTO files(name, owner, content_type, bytes, stored_at)"
                                  " VALUES (?, ?, ?, ?, ?)");
    write.bindText(1, name).bindText(2, file.owner).bindText(3, file.contentType).bindBlob(4, file.bytes);
    write.bindInt(5, ServerClock::nowSecs());
    return write.run();
}
