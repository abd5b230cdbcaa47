#pragma once

#include "store/Store.h"

#include <QString>

#include <memory>

class GuardedServer;
class RateLimit;

// The operator's side on loopback: the application server under "/xq-app-inf", the file server and the
// static pages, over one SQLite store in the data folder. Each area installs its own routes; the tables are
// made by the schema's migrations.
class DevServer
{
public:
    struct Options
    {
        QString host = QStringLiteral("127.0.0.1");
        int port = 8360; // 0: any free port
        QString dataDir;
        qint64 clockOffsetSeconds = 0; // the server's clock against the system's
        QString timeZone;              // IANA id of the zone devices' local times are read in; empty: the system's
        bool freshStore = false;       // set an existing store aside (kept) and start with new demo data
    };

    // The listen queue: a burst of connections waits in it instead of being reset.
    static constexpr int kListenBacklog = 1024;

    explicit DevServer(Options options);
    ~DevServer();

    // Opens the store, makes the demo data on first start, installs the routes and binds the port. An
    // existing store that fails SQLite's check is refused, unless freshStore sets it aside.
    bool start(QString* error);
    int port() const { return m_port; }
    QString address() const;           // "http://HOST:PORT"
    bool listen();                     // serves until stop()
    Store& store() { return m_store; } // for benchmarks that fill it between start() and listen()
    void stop();                       // ends every open connection at once; safe from any thread, also before listen()

    static bool isLoopback(const QString& host);

private:
    // Before the store is opened: sets aside a store that --fresh-store replaces or that holds nothing, and
    // what is found of a store without it; refuses (with the reason) one that cannot be opened. Nothing is
    // removed, and the console says where what was set aside is kept.
    bool makeRoomForStore(const QString& storePath, QString* error) const;

    Options m_options;
    Store m_store;
    // Turns of the calls that tell whose arrears an order is, per account: the routes share them.
    std::unique_ptr<RateLimit> m_arrearsSearches;
    std::unique_ptr<GuardedServer> m_server;
    int m_port = -1;
    int m_listenSocket = -1;
};
