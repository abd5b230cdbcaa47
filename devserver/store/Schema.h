#pragma once

class QString;
class Store;

// The store's tables, made and changed by numbered migrations. The store records the last one it has
// taken in SQLite's `PRAGMA user_version`; each start takes the ones after it, each in one transaction.
class Schema
{
public:
    // The version a store reaches here.
    static int latestVersion();
    // Brings an open store to the latest version. A store of a later version than this server knows is
    // refused untouched, with the reason in `error`.
    static bool migrate(Store& store, QString* error);
};
