#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <sqlite3.h>

namespace testsupport {

// The devserver's store read beside it (its data folder's SQLite file, opened with a busy timeout so that
// reads wait for the server's writes): the ledger of wallet movements, orders and recharges as the
// operator holds them.
class DevLedger
{
public:
    explicit DevLedger(const QString& databasePath)
    {
        EXPECT_EQ(sqlite3_open_v2(databasePath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
            << databasePath.toStdString();
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~DevLedger() { sqlite3_close_v2(m_db); }
    DevLedger(const DevLedger&) = delete;
    DevLedger& operator=(const DevLedger&) = delete;

    // The first column of the first row as a number; -1 when there is no row, 0 for NULL.
    qint64 number(const QString& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
            << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }
    // Runs statements that change the store (as the operator's staff would); false with a test failure.
    bool exec(const QString& sql) const
    {
        char* error = nullptr;
        const int status = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(status, SQLITE_OK) << sql.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
        return status == SQLITE_OK;
    }

    // The user's wallet in fen: the sum of his movements.
    qint64 balanceFen(const QString& usercode) const
    {
        return number(
            QStringLiteral("SELECT COALESCE(SUM(amount_fen), 0) FROM movements WHERE usercode = '%1'").arg(usercode));
    }
    // Movements of one kind ("recharge", "prebuy", "deduction", "arrears", ...) of the user.
    qint64 movementCount(const QString& usercode, const QString& kind) const
    {
        return number(
            QStringLiteral("SELECT COUNT(*) FROM movements WHERE usercode = '%1' AND kind = '%2'").arg(usercode, kind));
    }
    // Orders or payments booked twice: movements of one kind on one order more than once (0 when none).
    qint64 doubleBookings() const
    {
        return number(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM movements WHERE order_id != 0"
                                     " GROUP BY order_id, kind HAVING COUNT(*) > 1)"));
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace testsupport
