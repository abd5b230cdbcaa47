#include "store/OwnLog.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr char kMarkPrefix[] = "chenglan-store-id ";
constexpr qsizetype kIdDigits = 32;
constexpr qsizetype kGenerationDigits = 16;

quint32 bigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

quint32 littleEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | quint32(b[0]);
}

bool isHex(QByteArrayView digits)
{
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What the first 100 bytes of a store say about it.
struct StoreHeader
{
    qint64 pageSize = 0;
    qint64 pages = 0;
    bool keepsLog = false; // in write-ahead log mode
    QByteArray firstPage;
};

std::optional<StoreHeader> readHeader(const QString& storePath)
{
    QFile file(storePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return std::nullopt;
    StoreHeader header;
    const qint64 size = (uchar(head[16]) << 8) | uchar(head[17]);
    header.pageSize = size == 1 ? 65536 : size;
    if (header.pageSize < 512 || (header.pageSize & (header.pageSize - 1)) != 0)
        return std::nullopt;
    header.pages = file.size() / header.pageSize;
    header.keepsLog = head[18] == 2 && head[19] == 2;
    file.seek(0);
    header.firstPage = file.read(header.pageSize);
    return header;
}

// What SQLite would take from a write-ahead log: its frames as far as they are whole and belong to its header
// (salts and running checksum), up to the last that ends a commit.
struct LogRead
{
    int commits = 0;
    std::optional<OwnLog::Identity> first; // as the first commit that carries one leaves it
    quint64 lastGeneration = 0;            // the highest any commit wrote
};

LogRead readLog(const QString& logPath)
{
    LogRead read;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    const QByteArray header = file.read(32);
    if (header.size() < 32)
        return read;
    const quint32 magic = bigEndian32(header.constData());
    const qint64 pageSize = bigEndian32(header.constData() + 8);
    if ((magic & ~1u) != 0x377f0682u || bigEndian32(header.constData() + 4) != 3007000u || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return read;
    // The checksum reads the bytes as 32-bit words in the order the magic's last bit names.
    const bool bigWords = magic & 1u;
    quint32 s0 = 0;
    quint32 s1 = 0;
    const auto sum = [&](const char* data, qsizetype size) {
        for (qsizetype i = 0; i + 8 <= size; i += 8) {
            s0 += (bigWords ? bigEndian32(data + i) : littleEndian32(data + i)) + s1;
            s1 += (bigWords ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4)) + s0;
        }
    };
    sum(header.constData(), 24);
    if (s0 != bigEndian32(header.constData() + 24) || s1 != bigEndian32(header.constData() + 28))
        return read;

    std::optional<OwnLog::Identity> pending;
    quint64 pendingHighest = 0;
    for (;;) {
        const QByteArray frame = file.read(24 + pageSize);
        if (frame.size() < 24 + pageSize || bigEndian32(frame.constData()) == 0 || frame.mid(8, 8) != header.mid(16, 8))
            break;
        sum(frame.constData(), 8);
        sum(frame.constData() + 24, pageSize);
        if (s0 != bigEndian32(frame.constData() + 16) || s1 != bigEndian32(frame.constData() + 20))
            break;
        if (const auto identity = OwnLog::find(frame.mid(24))) {
            pending = identity;
            pendingHighest = std::max(pendingHighest, identity->generation);
        }
        if (bigEndian32(frame.constData() + 4) == 0)
            continue; // not the end of a commit
        ++read.commits;
        if (!read.first)
            read.first = pending;
        read.lastGeneration = std::max(read.lastGeneration, pendingHighest);
        pending.reset();
        pendingHighest = 0;
    }
    return read;
}

// Why the log beside the store is not its own; empty when it is, or when SQLite would take nothing from it.
QString foreignLog(const QString& logPath, const OwnLog::Identity& own)
{
    const LogRead log = readLog(logPath);
    if (log.commits == 0)
        return QString();
    if (!log.first)
        return QStringLiteral("it carries no store's identity: it is the log of a first start, or of a store "
                              "made before stores kept one");
    if (log.first->id != own.id)
        return QStringLiteral("it is the log of another store (store %1; this one is store %2)")
            .arg(QString::fromLatin1(log.first->id), QString::fromLatin1(own.id));
    if (own.generation + 1 < log.first->generation || own.generation > log.lastGeneration)
        return QStringLiteral("it is a log of this store from another time: it runs from generation %1 to %2, and "
                              "the store's own pages are at %3")
            .arg(log.first->generation)
            .arg(log.lastGeneration)
            .arg(own.generation);
    return QString();
}

// Why the journal beside the store is not its own; empty when it is, or when SQLite would not roll it back.
QString foreignJournal(const QString& journalPath, const StoreHeader& store)
{
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray header = file.read(28);
    // A journal that is empty or begins with a zero is not rolled back.
    if (header.isEmpty() || header[0] == '\0')
        return QString();
    if (header.size() < 28 || header.left(8) != QByteArray::fromHex("d9d505f920a163d7"))
        return QStringLiteral("it is not a journal of this store's kind");
    const qint64 records = bigEndian32(header.constData() + 8);
    const qint64 pages = bigEndian32(header.constData() + 16);
    const qint64 sector = bigEndian32(header.constData() + 20);
    const qint64 pageSize = bigEndian32(header.constData() + 24);
    if (pageSize != store.pageSize)
        return QStringLiteral("it was written for pages of %1 bytes; the store's are %2 bytes")
            .arg(pageSize)
            .arg(store.pageSize);
    if (pages != store.pages)
        return QStringLiteral("its header says the store was %1 pages long; it is %2 pages long, and rolled back "
                              "it would be cut to %1")
            .arg(pages)
            .arg(store.pages);
    if (sector < 32 || sector > 65536 || !file.seek(sector))
        return QStringLiteral("its header is not whole");
    const qint64 whole = (file.size() - sector) / (pageSize + 8);
    const qint64 count = std::min(records == 0xffffffff ? whole : records, whole);
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray record = file.read(pageSize + 8);
        if (bigEndian32(record.constData()) != 1)
            continue;
        // The first page as it was before the switch: only the log mode, the change counter and what goes with
        // it differ.
        QByteArray was = record.mid(4, pageSize);
        QByteArray is = store.firstPage;
        for (const auto& [from, to] : {std::pair{18, 20}, {24, 28}, {92, 100}}) {
            for (int at = from; at < to; ++at)
                was[at] = is[at] = 0;
        }
        return was == is ? QString()
                         : QStringLiteral("the first page it would put back is not this store's first page");
    }
    return count == 0 ? QString()
                      : QStringLiteral("it does not hold this store's first page, and it would change others");
}

} // namespace

namespace OwnLog {

QByteArray mark(const QByteArray& id, quint64 generation)
{
    return QByteArray(kMarkPrefix) + id + ' ' +
           QByteArray::number(generation, 16).rightJustified(kGenerationDigits, '0');
}

std::optional<Identity> find(const QByteArray& bytes)
{
    // A page may still hold an earlier generation where a row was (or a page was) before: the row as it is
    // now is the latest.
    std::optional<Identity> latest;
    for (qsizetype at = bytes.indexOf(kMarkPrefix); at >= 0; at = bytes.indexOf(kMarkPrefix, at + 1)) {
        const qsizetype start = at + qsizetype(sizeof(kMarkPrefix) - 1);
        if (start + kIdDigits + 1 + kGenerationDigits > bytes.size())
            break;
        const QByteArray id = bytes.mid(start, kIdDigits);
        const QByteArray generation = bytes.mid(start + kIdDigits + 1, kGenerationDigits);
        if (!isHex(id) || bytes[start + kIdDigits] != ' ' || !isHex(generation))
            continue;
        const quint64 number = generation.toULongLong(nullptr, 16);
        if (!latest || number > latest->generation)
            latest = Identity{id, number};
    }
    return latest;
}

std::optional<Identity> ofStore(const QString& storePath)
{
    // Immutable: SQLite reads the file's own pages, without the log or journal beside it, and takes no lock.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(storePath).absoluteFilePath()).toEncoded() + "?immutable=1";
    sqlite3* db = nullptr;
    std::optional<Identity> identity;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT mark FROM store_identity WHERE id = 1", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, 0));
            identity = find(QByteArray(text, sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return identity;
}

std::vector<Foreign> foreignBeside(const QString& storePath)
{
    std::vector<Foreign> found;
    const auto header = readHeader(storePath);
    if (!header)
        return found;
    const QString journal = storePath + QStringLiteral("-journal");
    if (header->keepsLog && QFileInfo::exists(journal)) {
        if (const QString why = foreignJournal(journal, *header); !why.isEmpty())
            found.push_back({journal, QStringLiteral("journal"), why});
    }
    const QString log = storePath + QStringLiteral("-wal");
    if (QFileInfo::exists(log)) {
        if (const auto own = ofStore(storePath)) {
            if (const QString why = foreignLog(log, *own); !why.isEmpty())
                found.push_back({log, QStringLiteral("log"), why});
        }
    }
    return found;
}

bool ownJournalBeside(const QString& storePath)
{
    const QString journal = storePath + QStringLiteral("-journal");
    const auto header = readHeader(storePath);
    return header && header->keepsLog && QFileInfo(journal).size() > 0 && foreignJournal(journal, *header).isEmpty();
}

} // namespace OwnLog
