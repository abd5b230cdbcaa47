#include "store/Schema.h"

#include "Console.h"
#include "demo/DemoData.h"
#include "money/Ledger.h"
#include "store/Store.h"

#include <QString>

#include <functional>
#include <vector>

namespace {

// The terms on a new movement, for the trigger.
QString onNew(const char* terms)
{
    QString text = QString::fromLatin1(terms);
    for (const char* column : {"amount_fen", "order_id", "kind"})
        text.replace(QLatin1String(column), QStringLiteral("NEW.") + QLatin1String(column));
    return text;
}

// Adds a column to a table an earlier server made without it.
bool addColumn(Store& store, const QString& table, const QString& column, const QString& definition)
{
    Store::Statement columns(store, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    columns.bindText(1, table).bindText(2, column);
    if (columns.next())
        return true;
    return store.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3").arg(table, column, definition));
}

// The schema as it stood before stores carried a version. Stores made then hold some or all of it
// already, so every statement leaves what exists alone.
bool first(Store& store)
{
    // The names of the demo rows made so far (Store::seedOnce). Before the schema made it, every store made it
    // on opening, so every store of version 1 has it already.
    const QString seeds = QStringLiteral("CREATE TABLE IF NOT EXISTS seeds(name TEXT PRIMARY KEY);");
    const QString users =
        QStringLiteral("CREATE TABLE IF NOT EXISTS users("
                       " userid INTEGER PRIMARY KEY, usercode TEXT NOT NULL UNIQUE, password TEXT NOT NULL,"
                       " nickname TEXT, username TEXT, sex TEXT, userpic TEXT,"
                       " userstatus TEXT NOT NULL DEFAULT '1', acctstatus TEXT NOT NULL DEFAULT '1',"
                       " isspecial TEXT NOT NULL DEFAULT '0', clientid TEXT, created_at INTEGER NOT NULL);"
                       "CREATE TABLE IF NOT EXISTS sessions("
                       " token TEXT PRIMARY KEY, usercode TEXT NOT NULL REFERENCES users(usercode),"
                       " created_at INTEGER NOT NULL);");
    const QString codes = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sms_codes("
        " phone TEXT NOT NULL, purpose TEXT NOT NULL, code TEXT NOT NULL, expires_at INTEGER NOT NULL,"
        " used INTEGER NOT NULL DEFAULT 0, wrong INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(phone, purpose));"
        "CREATE TABLE IF NOT EXISTS sms_sends(phone TEXT NOT NULL, sent_at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS sms_sends_phone ON sms_sends(phone, sent_at);"
        "CREATE TABLE IF NOT EXISTS sms_wrong(phone TEXT NOT NULL, at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS sms_wrong_phone ON sms_wrong(phone, at);"
        "CREATE TABLE IF NOT EXISTS sms_locks(phone TEXT PRIMARY KEY, until INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS password_tries("
        " usercode TEXT NOT NULL, kind TEXT NOT NULL, wrong INTEGER NOT NULL, first_at INTEGER NOT NULL,"
        " locked_until INTEGER NOT NULL, PRIMARY KEY(usercode, kind));"
        "CREATE TABLE IF NOT EXISTS pay_passwords(usercode TEXT PRIMARY KEY, record TEXT NOT NULL);");
    const QString lots = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS city(name TEXT NOT NULL, lat REAL NOT NULL, lng REAL NOT NULL);"
        "CREATE TABLE IF NOT EXISTS sections("
        " code TEXT PRIMARY KEY, name TEXT NOT NULL, address TEXT NOT NULL, lat REAL NOT NULL, lng REAL NOT NULL,"
        " price_text TEXT NOT NULL, free_time TEXT NOT NULL, ord INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS berths("
        " code TEXT PRIMARY KEY, section_code TEXT NOT NULL REFERENCES sections(code),"
        " entered_minutes_ago INTEGER, paid_minutes INTEGER);"
        "CREATE TABLE IF NOT EXISTS charge_rules("
        " id INTEGER PRIMARY KEY, section_code TEXT NOT NULL REFERENCES sections(code), ord INTEGER NOT NULL,"
        " name TEXT NOT NULL, districttype TEXT NOT NULL, hourfee_fen INTEGER NOT NULL,"
        " firsthourfee_fen INTEGER NOT NULL, maxfee_fen INTEGER, start_time TEXT NOT NULL,"
        " end_time TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS plates("
        " id INTEGER PRIMARY KEY, usercode TEXT NOT NULL, plate TEXT NOT NULL, UNIQUE(usercode, plate));");
    const QString accounts =
        QStringLiteral("CREATE TABLE IF NOT EXISTS accounts("
                       " usercode TEXT PRIMARY KEY, balance_fen INTEGER NOT NULL, is_lock INTEGER NOT NULL,"
                       " is_auto INTEGER NOT NULL, free_on INTEGER NOT NULL, free_limit_fen INTEGER NOT NULL);"
                       "CREATE TABLE IF NOT EXISTS files("
                       " name TEXT PRIMARY KEY, owner TEXT NOT NULL, content_type TEXT NOT NULL, bytes BLOB NOT NULL,"
                       " stored_at INTEGER NOT NULL);");
    // The wallet row changes in the movement's own statement, so no writer can forget it; the trigger is
    // also the last guard: whatever a handler does, no movement leaves a balance below zero. The once-only
    // index serves the check before a debit too.
    const QString ledger =
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS movements("
            " id INTEGER PRIMARY KEY, usercode TEXT NOT NULL, amount_fen INTEGER NOT NULL CHECK(amount_fen != 0),"
            " kind TEXT NOT NULL, order_id INTEGER NOT NULL DEFAULT 0, at INTEGER NOT NULL);"
            "CREATE INDEX IF NOT EXISTS movements_user ON movements(usercode);"
            "CREATE UNIQUE INDEX IF NOT EXISTS movements_once ON movements(order_id, kind)"
            " WHERE kind IN ('prebuy', 'deduction', 'arrears') AND order_id != 0;"
            "CREATE INDEX IF NOT EXISTS movements_paid ON movements(usercode, at, id) WHERE %1;"
            "CREATE TABLE IF NOT EXISTS wallets(usercode TEXT PRIMARY KEY, balance_fen INTEGER NOT NULL,"
            " spent_fen INTEGER NOT NULL, payments INTEGER NOT NULL);"
            "DROP TRIGGER IF EXISTS movements_never_negative;"
            "CREATE TRIGGER IF NOT EXISTS movements_keep_wallet AFTER INSERT ON movements BEGIN"
            " INSERT INTO wallets(usercode, balance_fen, spent_fen, payments) VALUES (NEW.usercode, NEW.amount_fen,"
            "  CASE WHEN %2 THEN -NEW.amount_fen ELSE 0 END, CASE WHEN %3 THEN 1 ELSE 0 END)"
            " ON CONFLICT(usercode) DO UPDATE SET balance_fen = balance_fen + excluded.balance_fen,"
            "  spent_fen = spent_fen + excluded.spent_fen, payments = payments + excluded.payments;"
            " SELECT RAISE(ABORT, 'balance below zero')"
            "  WHERE (SELECT balance_fen FROM wallets WHERE usercode = NEW.usercode) < 0;"
            " END;")
            .arg(QLatin1String(Ledger::kPaymentTerms), onNew(Ledger::kSpentTerms), onNew(Ledger::kPaymentTerms));
    // One running order per berth, whatever a handler does.
    const QString orders = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS orders("
        " id INTEGER PRIMARY KEY, ocode TEXT NOT NULL UNIQUE, usercode TEXT NOT NULL, berth_code TEXT NOT NULL,"
        " section_code TEXT NOT NULL, plate TEXT NOT NULL, applytype INTEGER NOT NULL, status INTEGER NOT NULL,"
        " entered_at INTEGER NOT NULL, left_at INTEGER NOT NULL DEFAULT 0, paid_until INTEGER NOT NULL DEFAULT 0,"
        " prepaid_minutes INTEGER NOT NULL DEFAULT 0, paid_fen INTEGER NOT NULL DEFAULT 0,"
        " arrears_fen INTEGER NOT NULL DEFAULT 0, start_charge TEXT NOT NULL DEFAULT '',"
        " created_at INTEGER NOT NULL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS orders_running ON orders(berth_code) WHERE status = 0;"
        "CREATE INDEX IF NOT EXISTS orders_user ON orders(usercode);"
        "CREATE INDEX IF NOT EXISTS orders_user_status ON orders(usercode, status);"
        "CREATE INDEX IF NOT EXISTS orders_plate_status ON orders(plate, status);"
        "CREATE TABLE IF NOT EXISTS complaints("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, usercode TEXT NOT NULL,"
        " title TEXT NOT NULL, source INTEGER NOT NULL, type INTEGER NOT NULL,"
        " content TEXT NOT NULL, addtime TEXT NOT NULL, replytext TEXT, replytime TEXT);"
        "CREATE INDEX IF NOT EXISTS complaints_user ON complaints(usercode);");
    // A recharge is credited at most once, whatever arrives twice.
    const QString recharges =
        QStringLiteral("CREATE TABLE IF NOT EXISTS recharges("
                       " id INTEGER PRIMARY KEY, usercode TEXT NOT NULL, fen INTEGER NOT NULL CHECK(fen > 0),"
                       " mode TEXT NOT NULL, trade_no TEXT NOT NULL UNIQUE, status INTEGER NOT NULL DEFAULT 0,"
                       " created_at INTEGER NOT NULL, paid_at INTEGER, balance_after INTEGER);"
                       "CREATE INDEX IF NOT EXISTS recharges_user ON recharges(usercode, status);"
                       "CREATE INDEX IF NOT EXISTS recharges_paid ON recharges(usercode, status, paid_at, id);"
                       "CREATE UNIQUE INDEX IF NOT EXISTS movements_recharge_once ON movements(order_id)"
                       " WHERE kind = 'recharge' AND order_id != 0;");
    const QString history = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS order_history("
        " id INTEGER PRIMARY KEY, usercode TEXT NOT NULL, status INTEGER NOT NULL, price_fen INTEGER NOT NULL,"
        " actual_fen INTEGER NOT NULL, minutes INTEGER NOT NULL, berth_code TEXT NOT NULL,"
        " section_code TEXT NOT NULL, plate TEXT NOT NULL, entered_at INTEGER NOT NULL, left_at INTEGER NOT NULL,"
        " recorded_at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS order_history_user ON order_history(usercode);"
        "CREATE INDEX IF NOT EXISTS order_history_recent ON order_history(usercode, recorded_at, id);");
    return store.exec(seeds + users + codes + lots + accounts + ledger + orders + recharges + history) &&
           addColumn(store, QStringLiteral("sessions"), QStringLiteral("last_used"),
                     QStringLiteral("INTEGER NOT NULL DEFAULT 0")) &&
           // Sessions of an earlier data folder count as used when they were made.
           store.exec(QStringLiteral("UPDATE sessions SET last_used = created_at WHERE last_used = 0;")) &&
           // A car the staff brought onto a berth, at its own time (seconds since the epoch).
           addColumn(store, QStringLiteral("berths"), QStringLiteral("arrived_at"), QStringLiteral("INTEGER"));
}

// A lot's berths and rules are read by its section on every nearby call: by index, not by a scan each.
bool sectionIndexes(Store& store)
{
    return store.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS berths_section ON berths(section_code);"
                       "CREATE INDEX IF NOT EXISTS charge_rules_section ON charge_rules(section_code, ord);"));
}

// Data folders made before the demo lots had all of today's berths get the ones they lack; the berths they
// have keep their state.
bool missingDemoBerths(Store& store)
{
    return DemoData::addMissingBerths(store);
}

// Each payment keeps the parking minutes it paid for, so that the history shows its own and not its order's
// total. Payments made before: a pre-buy never renewed bought its order's minutes; arrears and a deduction
// paid the overtime past the bought time of a pre-buy, or the whole stay; a renewal, or a pre-buy that was
// renewed, cannot be told apart from them and keep 0. No index finds renewals by order: the renewed orders are
// gathered once (SQLite keeps the list of a subquery that does not depend on the row), not sought for each pre-buy.
bool movementMinutes(Store& store)
{
    return addColumn(store, QStringLiteral("movements"), QStringLiteral("minutes"),
                     QStringLiteral("INTEGER NOT NULL DEFAULT 0")) &&
           store.exec(QStringLiteral(
               "UPDATE movements SET minutes = COALESCE((SELECT o.prepaid_minutes FROM orders o"
               "  WHERE o.id = movements.order_id), 0)"
               " WHERE kind = 'prebuy' AND order_id NOT IN (SELECT order_id FROM movements WHERE kind = 'renewal');"
               "UPDATE movements SET minutes = COALESCE((SELECT MAX(0, (o.left_at - CASE WHEN o.applytype = 0"
               "  AND o.paid_until > 0 THEN o.paid_until ELSE o.entered_at END) / 60) FROM orders o"
               "  WHERE o.id = movements.order_id AND o.left_at > 0), 0)"
               " WHERE kind IN ('arrears', 'deduction');"));
}

// Each upload's bytes go beside the store under a name of their own, which the record switches to in its
// transaction; files kept there before are under the file's name (NULL).
bool storedAs(Store& store)
{
    return addColumn(store, QStringLiteral("files"), QStringLiteral("stored_as"), QStringLiteral("TEXT"));
}

struct Migration
{
    std::function<bool(Store&)> run;
    const char* what; // said on the console before it changes an existing store
};

// Migration n is at index n - 1; a new one is added at the end, never changed once shipped.
const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> all{
        {first, "the tables and columns of the first versions"},
        {sectionIndexes, "indexes of the lots' berths and rules"},
        {missingDemoBerths, "the demo lots' new berths"},
        {movementMinutes, "the minutes of each earlier payment, from its order"},
        {storedAs, "the name each file's bytes are kept under"},
    };
    return all;
}

} // namespace

int Schema::latestVersion()
{
    return int(migrations().size());
}

bool Schema::migrate(Store& store, QString* error)
{
    auto guard = store.lock();
    qint64 version = -1;
    {
        Store::Statement read(store, "PRAGMA user_version");
        if (read.next())
            version = read.integer(0);
    }
    if (version < 0) {
        *error = QStringLiteral("cannot read the version of the store");
        return false;
    }
    if (version > latestVersion()) {
        *error = QStringLiteral("the store has schema version %1, newer than this devserver knows (%2): it was made "
                                "by a later devserver")
                     .arg(version)
                     .arg(latestVersion());
        return false;
    }
    // A store being made has no tables yet (but the store's own identity); one with tables is upgraded, which
    // takes a while for a long history, so the console says what is going on.
    bool existing = false;
    {
        Store::Statement tables(store, "SELECT 1 FROM sqlite_master WHERE name != 'store_identity' LIMIT 1");
        existing = tables.next();
    }
    for (int next = int(version) + 1; next <= latestVersion(); ++next) {
        const Migration& migration = migrations()[size_t(next - 1)];
        if (existing)
            Console::error(QStringLiteral("upgrading the store to schema version %1: %2")
                               .arg(next)
                               .arg(QString::fromUtf8(migration.what)));
        if (store.exec(QStringLiteral("BEGIN IMMEDIATE")) && migration.run(store) &&
            store.exec(QStringLiteral("PRAGMA user_version = %1").arg(next)) && store.exec(QStringLiteral("COMMIT")))
            continue;
        store.exec(QStringLiteral("ROLLBACK"));
        *error = QStringLiteral("cannot bring the store to schema version %1").arg(next);
        return false;
    }
    return true;
}
