// The start of the devserver on a data folder of the server before payments kept their own minutes: the
// upgrade of its store, and the rest of the start, against the length of its history.
//
// Two folders are written once, with 10^4 and 10^5 finished pre-bought stays (a quarter renewed, about half
// with arrears or a deduction; 2.2 movements a stay). Each repetition copies each folder afresh and times a
// whole start of the server on it (the store opened and upgraded, the routes and demo rows, the wallets
// checked against the ledger), the two sizes in alternating order. The medians, quartiles and extremes are
// printed, and the ratio of the medians (large over small: 10 when the work grows as the history does). The
// program exits non-zero when the large folder's median start takes over 5 s or the ratio exceeds 20. The
// server's console (stderr) is dropped. Build it in the release preset:
//   cmake --preset release && cmake --build --preset release --target bench_store_upgrade
//   build/release/bench/bench_store_upgrade [repetitions]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BenchStats.h"
#include "DevServer.h"
#include "support/PreviousStore.h"

namespace {

constexpr double kLimitSeconds = 5;
constexpr double kLimitRatio = 20;

// A folder of the earlier server, written once and copied for each start.
struct Folder
{
    int stays;
    QTemporaryDir source;
    std::vector<double> seconds;
};

// One whole start of the server on a copy of the folder; negative when it fails.
double timedStart(const Folder& folder)
{
    QTemporaryDir copy;
    const QString name = QStringLiteral("devserver.db");
    if (!QFile::copy(QDir(folder.source.path()).filePath(name), QDir(copy.path()).filePath(name)))
        return -1;
    DevServer::Options options;
    options.port = 0;
    options.dataDir = copy.path();
    options.timeZone = QStringLiteral("Asia/Shanghai");
    DevServer server(options);
    QString error;
    const auto start = std::chrono::steady_clock::now();
    if (!server.start(&error))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print(const Folder& folder)
{
    std::printf("%7d stays: median %.3f s (quartiles %.3f-%.3f, extremes %.3f-%.3f)\n", folder.stays,
                benchstats::median(folder.seconds), benchstats::percentile(folder.seconds, 0.25),
                benchstats::percentile(folder.seconds, 0.75), benchstats::percentile(folder.seconds, 0),
                benchstats::percentile(folder.seconds, 1));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The server's console says what it upgrades at every start: not part of the figures.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);

    Folder small{10000, {}, {}};
    Folder large{100000, {}, {}};
    for (Folder* folder : {&small, &large}) {
        if (!testsupport::writeStoreBeforePaymentMinutes(
                QDir(folder->source.path()).filePath(QStringLiteral("devserver.db")), folder->stays)) {
            std::printf("cannot write the folder of %d stays\n", folder->stays);
            return 1;
        }
    }
    timedStart(small); // warm-up: the program's pages, the fonts of the map tiles
    for (int i = 0; i < repetitions; ++i) {
        for (Folder* folder : i % 2 ? std::vector<Folder*>{&large, &small} : std::vector<Folder*>{&small, &large}) {
            const double seconds = timedStart(*folder);
            if (seconds < 0) {
                std::printf("the server did not start on the folder of %d stays\n", folder->stays);
                return 1;
            }
            folder->seconds.push_back(seconds);
        }
    }
    print(small);
    print(large);
    const double largeMedian = benchstats::median(large.seconds);
    const double ratio = largeMedian / benchstats::median(small.seconds);
    benchstats::Targets targets;
    targets.atMost("ratio of the medians (10x the history)", ratio, kLimitRatio);
    targets.atMost("median start of the large folder (s)", largeMedian, kLimitSeconds);
    return targets.exitCode();
}
