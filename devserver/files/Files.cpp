#include "files/Files.h"

#include "Console.h"
#include "ServerClock.h"
#include "files/ImageBytes.h"
#include "platform/WholeFile.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>

namespace {

// The folder beside the store that keeps the files' bytes; empty when the store has no file.
QString folderOf(Store& store)
{
    auto guard = store.read();
    Store::Statement list(store, "SELECT file FROM pragma_database_list WHERE name = 'main'");
    const QString path = list.next() ? list.text(0) : QString();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath() + QStringLiteral("/files");
}

QString pathOf(Store& store, const QString& name)
{
    const QString folder = folderOf(store);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

} // namespace

bool Files::isSafeName(const QString& name)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]{0,99}")));
    return form.match(name).hasMatch();
}

std::optional<Files::File> Files::get(Store& store, const QString& name)
{
    File file;
    {
        auto guard = store.read();
        Store::Statement row(store, "SELECT bytes, content_type, owner FROM files WHERE name = ?");
        row.bindText(1, name);
        if (!row.next())
            return std::nullopt;
        file = File{row.blob(0), row.text(1), row.text(2)};
    }
    if (!file.bytes.isEmpty())
        return file;
    QFile beside(pathOf(store, name));
    if (!beside.open(QIODevice::ReadOnly))
        return std::nullopt;
    file.bytes = beside.readAll();
    // The type the bytes themselves show: the record may already name the next upload under this name.
    file.contentType = ImageBytes::typeOf(file.bytes);
    if (file.contentType.isEmpty())
        return std::nullopt;
    return file;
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
    {
        auto guard = store.read();
        Store::Statement row(store, "SELECT length(bytes) FROM files WHERE name = ?");
        row.bindText(1, name);
        if (!row.next())
            return std::nullopt;
        if (row.integer(0) > 0)
            return row.integer(0);
    }
    const QFileInfo beside(pathOf(store, name));
    return beside.isFile() ? std::optional(beside.size()) : std::nullopt;
}

bool Files::put(Store& store, const QString& name, const File& file)
{
    // One at a time: a file's bytes, its record and the removal of the files it pushes out go in that order,
    // so that no removal takes the bytes another upload of the same name has just written.
    static std::mutex oneAtATime;
    std::lock_guard one(oneAtATime);
    const QString folder = folderOf(store);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    if (const QString error = platform::WholeFile::write(folder + QLatin1Char('/') + name, file.bytes);
        !error.isEmpty()) {
        Console::error(error);
        return false;
    }
    // The owner's files beyond the newest few, the avatar in use kept: read, then dropped, in one step.
    static const std::string beyond =
        " FROM files WHERE owner = ?1"
        " AND name NOT IN (SELECT userpic FROM users WHERE usercode = ?1 AND userpic IS NOT NULL)"
        " AND name NOT IN (SELECT name FROM files WHERE owner = ?1 ORDER BY stored_at DESC, rowid DESC LIMIT ?2)";
    static const std::string findBeyond = "SELECT name" + beyond;
    static const std::string dropBeyond = "DELETE" + beyond;
    QStringList trimmed;
    const auto record = [&] {
        Store::Statement write(store, "INSERT OR REPLACE INTO files(name, owner, content_type, bytes, stored_at)"
                                      " VALUES (?, ?, ?, X'', ?)");
        write.bindText(1, name).bindText(2, file.owner).bindText(3, file.contentType);
        write.bindInt(4, ServerClock::nowSecs());
        if (!write.run())
            return false;
        Store::Statement find(store, findBeyond.c_str());
        find.bindText(1, file.owner).bindInt(2, kMaxPerOwner);
        while (find.next())
            trimmed.append(find.text(0));
        Store::Statement drop(store, dropBeyond.c_str());
        drop.bindText(1, file.owner).bindInt(2, kMaxPerOwner);
        return find.ok() && drop.run();
    };
    {
        // The record is the only write: a few rows, whatever the file's size. A savepoint makes it one step
        // of its own, or a part of the caller's.
        auto guard = store.lock();
        if (!store.exec(QStringLiteral("SAVEPOINT file_put")))
            return false;
        if (!record() || !store.exec(QStringLiteral("RELEASE file_put"))) {
            store.exec(QStringLiteral("ROLLBACK TO file_put; RELEASE file_put"));
            return false;
        }
    }
    for (const QString& gone : trimmed)
        QFile::remove(folder + QLatin1Char('/') + gone);
    return true;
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
