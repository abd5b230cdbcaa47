/*
 * Moves files of the data folder to suffixed names instead of deleting them. `together` and
 * `alone` build a list of (from, to) renames under one free suffix; `move` writes that list to a
 * marker file beside the store, performs the renames, then deletes the marker. `resume` reads a
 * leftover marker and repeats its list. `carryOut` skips renames already done, so a list can
 * safely be run twice.
 */
#include "store/SetAside.h"

#include "files/Files.h"
#include "platform/WholeFile.h"
#include "store/Store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Moves = std::vector<std::pair<QString, QString>>; // from, to: names in the data folder

QString markerOf(const QString& storePath)
{
    return storePath + QStringLiteral(".setting-aside");
}

// Tests stop a start between two renames with CHENGLAN_DEVSERVER_STOP_AFTER_RENAMES=N: it ends, as if killed,
// after the Nth.
void renamed()
{
    // Read once per process. Without the variable (-1) or with 0 it never stops; with 2 the
    // process ends right after the second rename.
    static int left = qEnvironmentVariableIsSet("CHENGLAN_DEVSERVER_STOP_AFTER_RENAMES")
                          ? qEnvironmentVariableIntValue("CHENGLAN_DEVSERVER_STOP_AFTER_RENAMES")
                          : -1;
    if (left > 0 && --left == 0)
        std::_Exit(3);
}

// Each move that is still to be done; false, with the error, when one fails.
bool carryOut(const QDir& folder, const Moves& moves, QString* error)
{
    for (const auto& [from, to] : moves) {
        // A rename whose source is gone or whose target exists counts as done. This is what lets
        // `resume` rerun a list that was cut short.
        if (!QFileInfo::exists(folder.filePath(from)) || QFileInfo::exists(folder.filePath(to)))
            continue;
        if (!QDir().rename(folder.filePath(from), folder.filePath(to))) {
            *error = QStringLiteral("cannot set %1 aside as %2").arg(folder.filePath(from), folder.filePath(to));
            return false;
        }
        renamed();
    }
    return true;
}

// The moves written down, then done, then the note removed.
bool move(const QString& storePath, const Moves& moves, QString* error)
{
    QByteArray note;
    for (const auto& [from, to] : moves)
        note += from.toUtf8() + '\n' + to.toUtf8() + '\n';
    // The note must exist before the first rename; otherwise a stop between renames would leave
    // nothing for the next start to finish.
    if (const QString failed = platform::WholeFile::write(markerOf(storePath), note); !failed.isEmpty()) {
        *error = failed;
        return false;
    }
    if (!carryOut(QFileInfo(storePath).absoluteDir(), moves, error))
        return false;
    // The note is removed only after every rename succeeded. After a failure it stays, so the next
    // start resumes the list.
    QFile::remove(markerOf(storePath));
    return true;
}

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// The first suffix "<kind>-<stamp>" (then "-2", "-3", ...) under which none of the names is taken.
QString freeSuffix(const QDir& folder, const QString& kind, const QStringList& names)
{
    const QString stamp = stampNow();
    QString suffix = kind + stamp;
    const auto taken = [&] {
        return std::any_of(names.begin(), names.end(),
                           [&](const QString& name) { return QFileInfo::exists(folder.filePath(name.arg(suffix))); });
    };
    // Each name in `names` is a pattern whose "%1" takes the suffix. If ".old-<stamp>" is taken
    // under any pattern, the next try is ".old-<stamp>-2", then "-3", and so on.
    for (int n = 2; taken(); ++n)
        suffix = QStringLiteral("%1%2-%3").arg(kind, stamp).arg(n);
    return suffix;
}

} // namespace

namespace SetAside {

std::optional<QString> resume(const QString& storePath, QString* error)
{
    QFile marker(markerOf(storePath));
    if (!marker.exists())
        return QString();
    if (!marker.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(marker.fileName());
        return std::nullopt;
    }
    const QList<QByteArray> lines = marker.readAll().split('\n');
    marker.close();
    Moves moves;
    QStringList kept;
    // The note "a\nb\n" splits into ["a", "b", ""], size 3, giving one pair. The empty piece after
    // the last '\n', or any unpaired line, is never read.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QString from = QString::fromUtf8(lines[i]);
        const QString to = QString::fromUtf8(lines[i + 1]);
        // Only plain names of the folder, as written.
        if (from.isEmpty() || to.isEmpty() || from.contains(QLatin1Char('/')) || to.contains(QLatin1Char('/')))
            continue;
        moves.emplace_back(from, to);
        kept.append(to);
    }
    const QDir folder = QFileInfo(storePath).absoluteDir();
    if (!carryOut(folder, moves, error))
        return std::nullopt;
    QFile::remove(marker.fileName());
    // A non-empty message, unlike the empty string returned when no marker exists, tells the
    // caller something was finished.
    return QStringLiteral("a start was stopped while it set files aside; they are all set aside now, in %1 (%2)")
        .arg(folder.absolutePath(), kept.join(QStringLiteral(", ")));
}

std::optional<QString> together(const QString& storePath, QString* error)
{
    const QDir folder = QFileInfo(storePath).absoluteDir();
    const QString store = QFileInfo(storePath).fileName();
    const QString pictures = QFileInfo(Files::folderBeside(storePath)).fileName();
    QStringList members{store};
    for (const QString& companion : Store::companions(storePath))
        members.append(QFileInfo(companion).fileName());
    // The names under a suffix: the store's companions keep their own suffix after it.
    QStringList patterns{pictures + QStringLiteral("%1")};
    // For a store "x.db", the companion "x.db-wal" becomes the pattern "x.db%1-wal", and the store
    // itself becomes "x.db%1".
    for (const QString& member : members)
        patterns.append(store + QStringLiteral("%1") + member.mid(store.size()));
    const QString suffix = freeSuffix(folder, QStringLiteral(".old-"), patterns);
    Moves moves;
    QStringList kept;
    // The store is moved first and the pictures folder last. Members that do not exist are left
    // out of both the renames and `kept`.
    for (const QString& member : members + QStringList{pictures}) {
        if (!QFileInfo::exists(folder.filePath(member)))
            continue;
        const QString aside = member == pictures ? pictures + suffix : store + suffix + member.mid(store.size());
        moves.emplace_back(member, aside);
        kept.append(aside);
    }
    if (!move(storePath, moves, error))
        return std::nullopt;
    return QStringLiteral("%1 (%2)").arg(folder.absolutePath(), kept.join(QStringLiteral(", ")));
}

std::optional<QString> alone(const QString& storePath, const QString& file, QString* error)
{
    const QDir folder = QFileInfo(storePath).absoluteDir();
    const QString name = QFileInfo(file).fileName();
    // A log goes with its index, which describes it.
    QStringList members{name};
    // The store's index is added only when `file` equals `storePath` plus "-wal" exactly.
    if (file == storePath + QStringLiteral("-wal"))
        members.append(QFileInfo(storePath).fileName() + QStringLiteral("-shm"));
    QStringList patterns;
    for (const QString& member : members)
        patterns.append(member + QStringLiteral("%1"));
    const QString suffix = freeSuffix(folder, QStringLiteral(".foreign-"), patterns);
    Moves moves;
    for (const QString& member : members) {
        if (QFileInfo::exists(folder.filePath(member)))
            moves.emplace_back(member, member + suffix);
    }
    if (!move(storePath, moves, error))
        return std::nullopt;
    // The suffixed name is returned even if `file` itself did not exist and nothing was renamed.
    return name + suffix;
}

} // namespace SetAside
