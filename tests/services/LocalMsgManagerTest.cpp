/*
 * Tests of the local message store reached through the LocalMsgManager singleton. Rows are kept
 * per account and read back newest first with their text unchanged. They are deleted by id, and
 * the backing file is made again when it is removed, unreadable or blocked by a folder. Each test
 * first sets the current account through LMLocalDataSet; the helpers pin the clock through
 * platform::Clock and read texts through getMessages, so the expectations follow from that order
 * of setup. A full-disk case checks that a failed write reports false and leaves the stored rows
 * as they were.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "platform/Clock.h"
#include "platform/Config.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LocalMsgManager.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"

namespace {

// Every call goes to the one shared manager, so what a test inserts stays visible to its later
// reads.
LocalMsgManager& store()
{
    return LocalMsgManager::getLocalMsgManager();
}

// Pins the clock to that hour, minute and second on the fixed test day in the clock's own zone, so
// a row's stored time can be compared as text: at(9, 0, 1) is stored with a time ending
// "09:00:01".
void at(int hour, int minute, int second)
{
    platform::Clock::setNow(QDateTime(QDate(2026, 5, 1), QTime(hour, minute, second), platform::Clock::timeZone()));
}

// Only the message field of each row, kept in the order getMessages returns, so order checks stay
// short.
QStringList messages()
{
    QStringList texts;
    for (const QJsonValue& row : store().getMessages().toArray())
        texts.append(row.toObject().value(QStringLiteral("message")).toString());
    return texts;
}

} // namespace

TEST(LocalMsgManager, RowsPerAccountNewestFirstAndVerbatim)
{
    // The store's file is message.db in the configured documents folder.
    EXPECT_EQ(store().getDBUrl(), platform::Config::shared().documentsPath() + QStringLiteral("/message.db"));
    const QString phone = QStringLiteral("13800138000");
    const QString vendor = QStringLiteral("00000000-0000-0000-0000-00000000000A");

    // Rows are filed under the account set here, so the three inserts below belong to this phone
    // number.
    LMLocalDataSet::shared().account(phone);
    at(9, 0, 0);
    store().insertMessage(QStringLiteral("it's"));
    // Both inserts share one pinned second, so their order comes only from the id: the later
    // insert, id 2, reads before id 1.
    store().insertMessage(QStringLiteral("say \"hi\"")); // same second: newer id first
    at(9, 0, 1);
    // Format specifiers and SQL text must come back unchanged, which shows the message is stored
    // as data and not read as part of a statement.
    store().insertMessage(QStringLiteral("100% %@ %s %d '; DROP TABLE message_Table; --"));
    // Under another account the first account's rows are hidden, and the insert made now is the
    // only row it sees.
    LMLocalDataSet::shared().account(vendor); // logged out
    store().insertMessage(QStringLiteral("while logged out"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("while logged out")});

    // Coming back to the same number finds its three rows, untouched by the other account's
    // insert.
    LMLocalDataSet::shared().account(phone); // the same number logs in again
    const QJsonArray rows = store().getMessages().toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("100% %@ %s %d '; DROP TABLE message_Table; --"),
                                       QStringLiteral("say \"hi\""), QStringLiteral("it's")}));
    const QJsonObject newest = rows.at(0).toObject();
    // Each row carries exactly these five keys, spelled as the store spells them; the values
    // checked below are read as text.
    EXPECT_EQ(newest.keys(), (QStringList{QStringLiteral("accout"), QStringLiteral("isread"), QStringLiteral("message"),
                                          QStringLiteral("messageid"), QStringLiteral("time")}));
    EXPECT_EQ(newest.value(QStringLiteral("accout")).toString(), phone);
    EXPECT_EQ(newest.value(QStringLiteral("isread")).toString(), QStringLiteral("0"));
    EXPECT_EQ(newest.value(QStringLiteral("time")).toString(), QStringLiteral("2026-05-01 09:00:01"));
    // Ids follow insert order from 1, so the newest of this account's three rows is "3" and the
    // oldest "1".
    EXPECT_EQ(newest.value(QStringLiteral("messageid")).toString(), QStringLiteral("3"));
    EXPECT_EQ(rows.at(2).toObject().value(QStringLiteral("messageid")).toString(), QStringLiteral("1"));
}

TEST(LocalMsgManager, DeleteRemovesExactlyThatRow)
{
    LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    store().insertMessage(QStringLiteral("a"));
    store().insertMessage(QStringLiteral("b"));
    store().insertMessage(QStringLiteral("c"));
    // Id 2 is the middle insert, "b", so only "c" and "a" remain, newest first.
    EXPECT_TRUE(store().deleteMessage(QStringLiteral("2")));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    // No such row: nothing changes, and the row is not in the store, which is what the caller asked.
    for (const char* id : {"99", "", "2 or 1=1", "abc"})
        EXPECT_TRUE(store().deleteMessage(QString::fromLatin1(id)));
    // After the unknown, empty, injected and non-numeric ids the same two rows remain, so none of
    // those ids matched a row or widened the delete.
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
}

TEST(LocalMsgManager, TableMadeAgainWhenTheFileIsGone)
{
    testsupport::LogCapture log;
    LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    store().insertMessage(QStringLiteral("before"));
    // The first insert makes the table and records it by setting isCreatedTable to YES.
    EXPECT_EQ(LMLocalDataGet::shared().stringValueWithKey(QStringLiteral("isCreatedTable")), QStringLiteral("YES"));

    // The documents folder was emptied while the flag stayed.
    ASSERT_TRUE(QFile::remove(store().getDBUrl()));
    // With the file gone, a read gives an empty array rather than an error, although the flag
    // still says the table exists.
    EXPECT_EQ(store().getMessages(), QJsonValue(QJsonArray()));
    // The insert does not rely on the stale flag: it makes the table again, so only the new row is
    // there.
    store().insertMessage(QStringLiteral("after"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("after")});

    // The settings were reset while the file stayed: the table is there, so it is not made twice.
    LMLocalDataSet::shared().stringValueWithKey(QStringLiteral("isCreatedTable"), QString());
    // With the flag cleared but the table present, creating again sets the flag back and keeps the
    // existing row.
    store().createMessageDatabase();
    EXPECT_EQ(LMLocalDataGet::shared().stringValueWithKey(QStringLiteral("isCreatedTable")), QStringLiteral("YES"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("after")});
    // Neither recovery may log anything; on failure the captured lines are printed joined by a
    // bar.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('|')).toStdString();
}

TEST(LocalMsgManager, AStoreThatCannotBeOpenedIsMovedAsideAndAFreshOneMade)
{
    // The pinned time becomes the suffix of the moved-aside name below: year, month, day, then
    // hour, minute and second.
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5), platform::Clock::timeZone()));
    LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    // The unreadable store is expected under its own path plus ".unreadable-" and the pinned time.
    const QString aside = store().getDBUrl() + QStringLiteral(".unreadable-20261212-093005");
    // A store cut in half: made with rows, then truncated.
    store().insertMessage(QStringLiteral("earlier"));
    // Sixty rows of 500 characters make the file large enough that cutting it in half goes through
    // table data.
    for (int i = 0; i < 60; ++i)
        store().insertMessage(QString(500, QLatin1Char('x')));
    QFile half(store().getDBUrl());
    ASSERT_TRUE(half.open(QIODevice::ReadOnly));
    // Only the first half of the bytes is kept, to be written back in a case below as a truncated
    // store.
    const QByteArray halfBytes = half.read(half.size() / 2);
    half.close();

    const struct
    {
        const char* name;
        QByteArray bytes; // empty: a folder in the file's place
    } cases[] = {
        {"garbage", QByteArray(300, 'g')},
        {"half a file", halfBytes},
        {"a folder", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with neither the store nor an earlier aside copy present, whether
        // either was left as a file or as a folder.
        QFile::remove(store().getDBUrl());
        QDir(aside).removeRecursively();
        QFile::remove(aside);
        if (c.bytes.isEmpty()) {
            // A folder holding a child stands where the store file should be, so the path can be
            // neither opened as a database nor simply overwritten.
            ASSERT_TRUE(QDir().mkpath(store().getDBUrl() + QStringLiteral("/x")));
        } else {
            QFile file(store().getDBUrl());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        testsupport::LogCapture log;
        // The insert must still succeed: the bad store is moved aside, a fresh one is made, and
        // the row is written to it.
        EXPECT_TRUE(store().insertMessage(QStringLiteral("new")));
        EXPECT_EQ(messages(), QStringList{QStringLiteral("new")});
        EXPECT_TRUE(QFileInfo::exists(aside)) << "kept for whoever wants to look";
        // Exactly one log line names the move and its target path; otherwise all captured lines
        // are printed.
        EXPECT_EQ(log.messages().filter(QStringLiteral("moved aside to ") + aside).size(), 1)
            << log.messages().join(QLatin1Char('|')).toStdString();
    }
    QDir(aside).removeRecursively();
    // Undoes the pinned time so later code does not run at it.
    platform::Clock::reset();
}

TEST(LocalMsgManager, AMessageThatCannotBeWrittenIsNotTakenForStored)
{
    LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    ASSERT_TRUE(store().insertMessage(QStringLiteral("before")));
    testsupport::LogCapture log;
    {
        // While full lives, the disk counts as full, so the large insert cannot be written and
        // must report false.
        testsupport::FullDisk full;
        EXPECT_FALSE(store().insertMessage(QString(20000, QLatin1Char('y'))));
    }
    // The failed insert leaves no partial row behind.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("before")});
    // Once the disk has room again, inserts work with no other step.
    EXPECT_TRUE(store().insertMessage(QStringLiteral("after")));
}
