#pragma once

#include <QJsonValue>
#include <QString>

// The received push messages, kept per account in the SQLite file "message.db" of the documents folder.
// Every operation opens the file, works and closes it again; all values go in as bound parameters. A file
// that cannot be opened as a store is moved aside (kept, with a warning) and a fresh store made.
// Main thread only.
class LocalMsgManager
{
public:
    static LocalMsgManager& getLocalMsgManager();

    void initDB();
    QString getDBUrl() const;
    // Creates the table when it is missing (also when the settings store says it was made: the file may have
    // been deleted since).
    void createMessageDatabase();

    // Stores one alert for the current account, unread, stamped with the local time. False when it was not
    // stored (a full disk, a store that cannot be made).
    bool insertMessage(const QString& text);
    // The current account's rows, newest first, each an object of the texts "messageid", "accout", "isread",
    // "message" and "time"; Undefined when the database cannot be opened.
    QJsonValue getMessages();
    // True when the row is no longer in the store (also when there was no such row); false when the store
    // could not be opened or the delete failed, which is logged.
    bool deleteMessage(const QString& messageid);

private:
    LocalMsgManager();
};
