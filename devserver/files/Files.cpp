#include "files/Files.h"

#include "Console.h"
#include "ServerClock.h"
#include "files/ImageBytes.h"
#include "platform/WholeFile.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace {

// The folder beside the store that keeps the files' bytes; empty when the store has no file.
QString folderOf(Store& store)
{
    auto guard = store.read();
    Store::Statement list(store, "SELECT file FROM pragma_database_list WHERE name = 'main'");
    const QString path = list.next() ? list.text(0) : QString();
    return path.isEmpty() ? QString() : Files::folderBeside(path);
}

QString pathOf(Store& store, const QString& name)
{
    const QString folder = folderOf(store);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

} // namespace

QString Files::folderBeside(const QString& storePath)
{
    return QFileInfo(storePath).absolutePath() + QStringLiteral("/files");
}

bool Files::isSafeName(const QString& name)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-][A-Za-z0-9._-]{0,99}")));
    return form.match(name).hasMatch();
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

Files::Outcome Files::open(Store& store, const QString& name, qint64 partBytes, const Room& room, Opened* opened)
{
    QString tried;
    for (;;) {
        QString storedAs;
        {
            auto guard = store.read();
            Store::Statement row(store, "SELECT length(bytes), COALESCE(stored_as, name) FROM files WHERE name = ?");
            row.bindText(1, name);
            if (!row.next())
                return Outcome::Missing;
            if (const qint64 length = row.integer(0); length > 0) {
                // A file an earlier server kept in the store: read whole, in the same snapshot.
                std::shared_ptr<const void> held = room(length);
                if (!held)
                    return Outcome::NoRoom;
                Store::Statement bytes(store, "SELECT bytes, content_type FROM files WHERE name = ?");
                bytes.bindText(1, name);
                if (!bytes.next())
                    return Outcome::Missing;
                *opened = Opened{bytes.text(1), length, bytes.blob(0), nullptr, std::move(held)};
                // The reader's page cache keeps no copy of the blob: the answer holds it, within its room.
                store.releaseCache();
                return Outcome::Opened;
            }
            storedAs = row.text(1);
        }
        // The same bytes named twice and missing both times: they are gone, not replaced.
        if (storedAs == tried)
            return Outcome::Missing;
        auto beside = std::make_shared<QFile>(pathOf(store, storedAs));
        if (!beside->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            // Replaced since the read: the upload that removed them had switched the record first.
            tried = storedAs;
            continue;
        }
        // The type the bytes themselves show.
        const QString type = ImageBytes::typeOfStart(beside->read(ImageBytes::kStartBytes));
        if (type.isEmpty() || !beside->seek(0))
            return Outcome::Missing;
        const qint64 size = beside->size();
        std::shared_ptr<const void> held = room(std::min(size, partBytes));
        if (!held)
            return Outcome::NoRoom;
        *opened = Opened{type, size, QByteArray(), std::move(beside), std::move(held)};
        return Outcome::Opened;
    }
}

bool Files::put(Store& store, const QString& name, const File& file)
{
    // One at a time, so that uploads do not write many large files side by side.
    static std::mutex oneAtATime;
    std::lock_guard one(oneAtATime);
    const QString folder = folderOf(store);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The bytes go under a name of their own ("~" is in no file's name), so that what the record names now
    // stays as it is until the record names the new ones.
    const QString storedAs = name + QLatin1Char('~') +
                             QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
    const QString written = folder + QLatin1Char('/') + storedAs;
    if (const QString error = platform::WholeFile::write(written, file.bytes); !error.isEmpty()) {
        Console::error(error);
        return false;
    }
    // The owner's files beyond the newest few, the avatar in use kept: read, then dropped, in one step.
    static const std::string beyond =
        " FROM files WHERE owner = ?1"
        " AND name NOT IN (SELECT userpic FROM users WHERE usercode = ?1 AND userpic IS NOT NULL)"
        " AND name NOT IN (SELECT name FROM files WHERE owner = ?1 ORDER BY stored_at DESC, rowid DESC LIMIT ?2)";
    static const std::string findBeyond = "SELECT COALESCE(stored_as, name), length(bytes)" + beyond;
    static const std::string dropBeyond = "DELETE" + beyond;
    // The bytes beside the store that the record no longer names once it is written.
    QStringList unnamed;
    const auto record = [&] {
        Store::Statement previous(store, "SELECT COALESCE(stored_as, name), length(bytes) FROM files WHERE name = ?");
        previous.bindText(1, name);
        if (previous.next() && previous.integer(1) == 0)
            unnamed.append(previous.text(0));
        if (!previous.ok())
            return false;
        Store::Statement write(store, "INSERT OR REPLACE INTO files(name, owner, content_type, bytes, stored_at,"
                                      " stored_as) VALUES (?, ?, ?, X'', ?, ?)");
        write.bindText(1, name).bindText(2, file.owner).bindText(3, file.contentType);
        write.bindInt(4, ServerClock::nowSecs()).bindText(5, storedAs);
        if (!write.run())
            return false;
        Store::Statement find(store, findBeyond.c_str());
        find.bindText(1, file.owner).bindInt(2, kMaxPerOwner);
        while (find.next()) {
            if (find.integer(1) == 0)
                unnamed.append(find.text(0));
        }
        Store::Statement drop(store, dropBeyond.c_str());
        drop.bindText(1, file.owner).bindInt(2, kMaxPerOwner);
        return find.ok() && drop.run();
    };
    {
        // The record is the only write: a few rows, whatever the file's size. A savepoint makes it one step
        // of its own, or a part of the caller's.
        auto guard = store.lock();
        const bool begun = store.exec(QStringLiteral("SAVEPOINT file_put"));
        if (!begun || !record() || !store.exec(QStringLiteral("RELEASE file_put"))) {
            if (begun)
                store.exec(QStringLiteral("ROLLBACK TO file_put; RELEASE file_put"));
            // Every record names what it named before: the new bytes are named by none.
            QFile::remove(written);
            return false;
        }
    }
    for (const QString& gone : unnamed)
        QFile::remove(folder + QLatin1Char('/') + gone);
    return true;
}

void Files::removeUnnamed(Store& store)
{
    const QString folder = folderOf(store);
    if (folder.isEmpty())
        return;
    QSet<QString> named;
    {
        auto guard = store.read();
        Store::Statement rows(store, "SELECT COALESCE(stored_as, name) FROM files WHERE length(bytes) = 0");
        while (rows.next())
            named.insert(rows.text(0));
        if (!rows.run())
            return;
    }
    const QFileInfoList present =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : present) {
        if (named.contains(file.fileName()))
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            Console::error(QStringLiteral("removed %1: no file's record names it").arg(file.absoluteFilePath()));
    }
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
