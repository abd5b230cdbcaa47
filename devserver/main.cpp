// chenglan-devserver: the stand-in operator's side on loopback.
//   chenglan-devserver --port N --data DIR [--host 127.0.0.1] [--clock-offset SECONDS] [--time-zone ZONE]
//                      [--fresh-store]
// The first line on stdout is "listening on http://HOST:PORT"; every SMS code it "sends" follows as
// "SMS code for <phone>: <code>". --port 0 takes a free port.
#include "Console.h"
#include "DevServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <csignal>
#include <malloc.h>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM end the server cleanly; they are taken by one thread so that no handler thread
    // is interrupted half-way through a write.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Large buffers (a file, a page of a list) are mapped and given back when freed. Left to itself, glibc
    // raises this bound after the first such free and then keeps the freed buffers of each worker thread in
    // its own arena: 64 workers that each served an avatar once would hold a few of them each for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    // Tiles are drawn with Qt's painter and fonts, which want a GUI application but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chenglan-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The stand-in operator's side of 澄岚停车, on loopback."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free)."),
                                        QStringLiteral("N"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the server's state."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Loopback address to listen on."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption offsetOption(QStringLiteral("clock-offset"),
                                          QStringLiteral("Seconds the server's clock runs ahead of the system's."),
                                          QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption zoneOption(QStringLiteral("time-zone"),
                                        QStringLiteral("Zone of the devices' local times (default: the system's)."),
                                        QStringLiteral("ZONE"));
    const QCommandLineOption freshOption(
        QStringLiteral("fresh-store"),
        QStringLiteral("Set the existing store aside (it is kept) and start with new demo data."));
    parser.addOptions({portOption, dataOption, hostOption, offsetOption, zoneOption, freshOption});
    parser.process(app);

    bool portOk = false;
    const int port = parser.value(portOption).toInt(&portOk);
    bool offsetOk = false;
    const qint64 offset = parser.value(offsetOption).toLongLong(&offsetOk);
    if (!parser.isSet(portOption) || !portOk || port < 0 || port > 65535 || !parser.isSet(dataOption) || !offsetOk ||
        qAbs(offset) > qint64(100) * 366 * 86400) {
        Console::error(QStringLiteral("usage: chenglan-devserver --port N --data DIR [--host 127.0.0.1]"
                                      " [--clock-offset SECONDS] [--time-zone ZONE] [--fresh-store]"));
        return 2;
    }

    DevServer::Options options;
    options.port = port;
    options.dataDir = parser.value(dataOption);
    options.host = parser.value(hostOption);
    options.clockOffsetSeconds = offset;
    options.timeZone = parser.value(zoneOption);
    options.freshStore = parser.isSet(freshOption);
    DevServer server(options);
    QString error;
    if (!server.start(&error)) {
        Console::error(QStringLiteral("chenglan-devserver: %1").arg(error));
        return 1;
    }

    std::thread stopper([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    });

    Console::line(QStringLiteral("listening on %1").arg(server.address()));
    const bool served = server.listen();
    // The stopper must be done with the server before it goes: wake it if no signal came.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return served ? 0 : 1;
}
