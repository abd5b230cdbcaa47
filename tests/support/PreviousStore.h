#pragma once

#include "store/Schema.h"
#include "store/Store.h"

#include <QString>

namespace testsupport {

// The last schema version before each payment kept its own minutes.
constexpr int kVersionBeforePaymentMinutes = 3;

// Writes a new store at path as the server of that version left it, with a history of `orders` finished
// pre-bought stays of user "u": every fourth renewed, every third left ten minutes late and paid its
// arrears, every fifth (not third) had its ten minutes of overtime deducted. False when it cannot.
inline bool writeStoreBeforePaymentMinutes(const QString& path, int orders)
{
    Store store;
    QString error;
    return store.open(path, &error) && Schema::migrate(store, &error) &&
           store.exec(QStringLiteral(
                          "BEGIN;"
                          "INSERT INTO movements(usercode, amount_fen, kind, order_id, at)"
                          " VALUES ('u', 1000000000, 'recharge', 0, 0);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                          " INSERT INTO orders(id, ocode, usercode, berth_code, section_code, plate, applytype, status,"
                          "  entered_at, left_at, paid_until, prepaid_minutes, created_at)"
                          " SELECT i, 'O' || i, 'u', 'b' || i, 'S1', 'p', 0, 5, i * 100000,"
                          "  i * 100000 + (60 + i % 120) * 60 + CASE WHEN i % 3 = 0 OR i % 5 = 0 THEN 600 ELSE 0 END,"
                          "  i * 100000 + (60 + i % 120) * 60, 60 + i % 120, i * 100000 FROM n;"
                          "INSERT INTO movements(usercode, amount_fen, kind, order_id, at)"
                          " SELECT 'u', -500, 'prebuy', id, entered_at FROM orders;"
                          "INSERT INTO movements(usercode, amount_fen, kind, order_id, at)"
                          " SELECT 'u', -200, 'renewal', id, entered_at + 60 FROM orders WHERE id % 4 = 0;"
                          "INSERT INTO movements(usercode, amount_fen, kind, order_id, at)"
                          " SELECT 'u', -100, CASE WHEN id % 3 = 0 THEN 'arrears' ELSE 'deduction' END, id, left_at"
                          " FROM orders WHERE id % 3 = 0 OR id % 5 = 0;"
                          "ALTER TABLE movements DROP COLUMN minutes;"
                          "PRAGMA user_version = %2;"
                          "COMMIT;")
                          .arg(orders)
                          .arg(kVersionBeforePaymentMinutes));
}

} // namespace testsupport
