#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Whether the write-ahead log and the rollback journal beside a store are its own, read before SQLite opens
// the store (SQLite replays whatever log, and rolls back whatever journal, lies beside it).
//
// Every store keeps an identity in its own pages: a row (table store_identity) holding a random id and a
// generation. The store writes that row, with the next generation, as the first commit of every log it begins
// (see Store; when another program's checkpoint let one of the store's writes begin a log, as the commit right
// after it), so a log is the store's own when the first identity it carries is the store's id at a generation
// the store's own pages can follow: the store's pages hold the generation before it, or one that the log itself
// wrote later (what a checkpoint had copied in). A log of another store carries another id; the log of a first
// start, or of a store made before stores kept an identity, carries none.
//
// The store keeps a write-ahead log, so the one rollback journal it writes is the one that switches a store
// to it: its header records the store's page count as it is and it holds the store's first page as it was.
namespace OwnLog {

struct Identity
{
    QByteArray id; // 32 hex digits
    quint64 generation = 0;
};

// The row's text: fixed in length, so that a new generation overwrites the old one where it lies.
QByteArray mark(const QByteArray& id, quint64 generation);
// The identity written in a page image (or any bytes), if one is there.
std::optional<Identity> find(const QByteArray& bytes);
// The identity the store's own pages hold, read without its log or journal; none for a store made before
// stores kept one (or not a store at all).
std::optional<Identity> ofStore(const QString& storePath);

struct Foreign
{
    QString file; // the log or journal beside the store
    QString kind; // "log" or "journal"
    QString why;  // said on the console
};
// The files beside the store that are not its own and would change it. A log is judged only beside a store
// that keeps an identity, a journal only beside a store that keeps a write-ahead log; beside any other (made
// before, or by another program) they are taken as they are.
std::vector<Foreign> foreignBeside(const QString& storePath);
// True when a journal that is the store's own lies beside a store that keeps a log: SQLite rolls it back when
// the store is first opened for writing.
bool ownJournalBeside(const QString& storePath);

} // namespace OwnLog
