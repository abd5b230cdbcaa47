// What the request client adds to one loopback request: the same GET through LMServerDataRequest (token
// header from the stored login, address, query, envelope) and through a bare QNetworkAccessManager that
// sends the same bytes (the same address and a fixed X-Token header of the same length) and reads the
// envelope of the answer the same way, both against one in-process server that answers the same envelope.
//
// The app's requests are seconds apart, so each one makes its token header anew (the header carries the
// second it was made in). The bench sends its requests back to back, so before every request, on both
// sides alike, the device's clock (fixed here) is moved on by a few seconds: each request of the client
// pays for a new header, as in the app, without the bench sleeping.
//
// Method: both sides run in one process, one request at a time, each waiting for its answer in an event
// loop. After a warm-up of both sides (connections open, caches and allocators warm), each repetition times a
// batch of requests on each side, one request of each side in turn, the side that goes first alternating, so
// that the machine's load at any moment falls on both sides alike (on a loaded machine it moves within
// milliseconds). Each request is timed twice: by the wall clock, and by the CPU time of the whole process (every
// thread: the app's, the network's and the server's). The CPU time is the sound measure of the work a side adds:
// on a shared, loaded machine the wall time of a loopback request is mostly waiting to be scheduled, which no
// client code causes. Every repetition gives one ratio of each (client over bare).
//
// The repetitions are spread over several processes run one after another (sessions), each with its own
// warm-up. Each side has its own manager, hence its own network thread and connections, and where the threads
// and the memory of a process happen to land favours one side or the other by a few percent for the whole of
// that process: two bare managers against each other gave session medians from 0.97 to 1.02. Over several
// sessions that luck evens out. The program prints the median ratios of all repetitions together, their spread
// (lowest, quartiles, highest), the lowest and highest session median and the median cost per request of each
// side. It also times the making of the token header alone over many calls, each a few seconds after the one
// before. Target: the median CPU ratio at most 1.05; the program exits non-zero when it is missed (or a request
// failed). Build it in the release preset:
//   cmake --preset release && cmake --build --preset release --target bench_request_overhead
//   build/release/bench/bench_request_overhead [repetitions] [batch] [sessions]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "BenchStats.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "support/ScriptedServer.h"

namespace {

const QByteArray kAnswer =
    R"({"resultCode":"000000","resultMsg":"ok","data":{"usercode":"13800138000","nickname":"demo"}})";
const QString kAccount = QStringLiteral("13800138000");
const QString kToken = QStringLiteral("0123456789abcdef");

// The device's clock, moved on by a few seconds before every request: the app's requests are that far apart.
void secondsLater()
{
    static const QDateTime start(QDate(2026, 1, 2), QTime(8, 0), QTimeZone("Asia/Shanghai"));
    static qint64 seconds = 0;
    seconds += 3;
    platform::Clock::setNow(start.addSecs(seconds));
}

// One request through the client; false when it did not complete.
bool throughClient(QEventLoop& loop)
{
    // The caller's parameters, made once as the bare side's request is: what is timed is the client's work.
    static const QJsonObject params{{QStringLiteral("usercode"), kAccount}};
    bool ok = false;
    const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/detail"), params, LMRequestTypeGET,
        [&](const QJsonValue& data, int, const QString&) {
            ok = data.isObject();
            loop.quit();
        },
        [&](const QString&) { loop.quit(); });
    loop.exec();
    return ok;
}

// The same request through a bare manager, its answer read as any caller of the server must read it: the
// envelope parsed, its result code checked and its data taken. The reply is read and let go in the slot that
// hears its end, as a caller of the manager does and as the client does. Let go after the loop had ended
// instead, it spared the bare side one turn of the event loop a request (one more wake-up of the main
// thread, counted on both sides) that the client paid.
bool throughManager(QNetworkAccessManager& manager, const QNetworkRequest& request, QEventLoop& loop)
{
    bool ok = false;
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, [reply, &ok, &loop] {
        const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
        ok = envelope.value(QLatin1String("resultCode")).toString() == QLatin1String("000000") &&
             !envelope.value(QLatin1String("resultMsg")).toString().isNull() &&
             envelope.value(QLatin1String("data")).isObject();
        reply->deleteLater();
        loop.quit();
    });
    loop.exec();
    return ok;
}

double processCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Microseconds per request over one batch, by the wall clock and in process CPU time.
struct Cost
{
    double wall = 0;
    double cpu = 0;

    Cost& operator+=(const Cost& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

Cost timeBatch(int batch, const std::function<bool()>& one, bool* failed)
{
    QElapsedTimer timer;
    const double cpuStart = processCpuMicroseconds();
    timer.start();
    for (int i = 0; i < batch; ++i) {
        secondsLater();
        if (!one())
            *failed = true;
    }
    return Cost{double(timer.nsecsElapsed()) / 1000.0 / batch, (processCpuMicroseconds() - cpuStart) / batch};
}

// One measure over all repetitions: the median cost of each side and the spread of the ratio.
struct Series
{
    std::vector<double> client;
    std::vector<double> bare;
    std::vector<double> ratio;

    void add(double clientCost, double bareCost)
    {
        client.push_back(clientCost);
        bare.push_back(bareCost);
        ratio.push_back(clientCost / bareCost);
    }
};

// One repetition's cost per request of each side.
struct Sample
{
    Cost client;
    Cost bare;
};

// The test server, the stored login and a bare manager that sends what the client sends.
struct Rig
{
    QTemporaryDir home;
    testsupport::ScriptedServer server;
    QNetworkAccessManager manager;
    QNetworkRequest bare;

    Rig()
    {
        platform::Config::shared().setHome(home.path());
        server.setDefaultAnswer(testsupport::ScriptedAnswer::json(kAnswer));
        platform::Config::shared().setAppServer(server.url());

        // A logged-in user, so that every request signs its header.
        LMLocalDataSet::shared().account(kAccount);
        LMUserInfo user;
        user.setToken(kToken);
        LMLocalDataSet::shared().userInfo(&user);

        manager.setProxy(QNetworkProxy::NoProxy);
        bare.setUrl(QUrl(server.url(QStringLiteral("/xq-app-inf/user/detail?usercode=13800138000"))));
        bare.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        bare.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        bare.setRawHeader("X-Token", LMServerDataRequest::xTokenText().toUtf8());
    }
};

// One session: the warm-up, then the repetitions, each line "sample" and the four costs on standard output.
// "client" or "bare" as the side runs that side alone instead (for a profiler).
int runSession(int repetitions, int batch, const char* side)
{
    Rig rig;
    QEventLoop loop;
    bool failed = false;
    const std::function<bool()> client = [&] { return throughClient(loop); };
    const std::function<bool()> manual = [&] { return throughManager(rig.manager, rig.bare, loop); };

    timeBatch(batch * 3, client, &failed);
    timeBatch(batch * 3, manual, &failed);
    if (side) {
        timeBatch(batch * repetitions, qstrcmp(side, "client") == 0 ? client : manual, &failed);
        return failed ? 1 : 0;
    }
    for (int r = 0; r < repetitions; ++r) {
        Sample sample;
        for (int i = 0; i < batch; ++i) {
            const bool clientFirst = (r + i) % 2 == 0;
            const Cost first = timeBatch(1, clientFirst ? client : manual, &failed);
            const Cost second = timeBatch(1, clientFirst ? manual : client, &failed);
            sample.client += clientFirst ? first : second;
            sample.bare += clientFirst ? second : first;
        }
        std::printf("sample %.3f %.3f %.3f %.3f\n", sample.client.cpu / batch, sample.bare.cpu / batch,
                    sample.client.wall / batch, sample.bare.wall / batch);
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

// The client's own work before each request, alone (no network): making the header anew and stamping it, less
// the moving of the clock. Thousands of calls, so that its cost shows clear of the machine's noise.
double headerMicroseconds()
{
    Rig rig;
    constexpr int kStamps = 20000;
    const auto stamps = [](bool stamp) {
        const double start = processCpuMicroseconds();
        for (int i = 0; i < kStamps; ++i) {
            secondsLater();
            if (stamp)
                LMServerDataRequest::shared().setHttpToken();
        }
        return (processCpuMicroseconds() - start) / kStamps;
    };
    stamps(true);
    return stamps(true) - stamps(false);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--session") == 0) {
        if (argc < 4)
            return 2;
        return runSession(atoi(argv[2]), atoi(argv[3]), argc > 4 ? argv[4] : nullptr);
    }
    const int repetitions = argc > 1 ? std::max(3, atoi(argv[1])) : 203;
    const int batch = argc > 2 ? std::max(10, atoi(argv[2])) : 50;
    const int sessions = std::clamp(argc > 3 ? atoi(argv[3]) : 7, 1, repetitions);
    // "client" or "bare" as the third argument runs that side alone in this process (for a profiler).
    if (argc > 3 && (qstrcmp(argv[3], "client") == 0 || qstrcmp(argv[3], "bare") == 0))
        return runSession(repetitions, batch, argv[3]);

    Series wall;
    Series cpu;
    std::vector<double> sessionMedians;
    for (int s = 0; s < sessions; ++s) {
        const int share = repetitions / sessions + (s < repetitions % sessions ? 1 : 0);
        QProcess session;
        session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        session.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--session"), QString::number(share), QString::number(batch)});
        if (!session.waitForFinished(-1) || session.exitStatus() != QProcess::NormalExit || session.exitCode() != 0) {
            std::fprintf(stderr, "a session failed (a request failed, or it did not run)\n");
            return 1;
        }
        Series own;
        for (const QByteArray& line : session.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 5 || fields[0] != "sample")
                continue;
            cpu.add(fields[1].toDouble(), fields[2].toDouble());
            wall.add(fields[3].toDouble(), fields[4].toDouble());
            own.add(fields[1].toDouble(), fields[2].toDouble());
        }
        if (int(own.ratio.size()) != share) {
            std::fprintf(stderr, "a session gave %zu of its %d repetitions\n", own.ratio.size(), share);
            return 1;
        }
        sessionMedians.push_back(benchstats::median(own.ratio));
    }
    const double stampUs = headerMicroseconds();

    std::printf("request client vs bare manager: %d repetitions of %d requests each, interleaved, in %d sessions\n",
                repetitions, batch, sessions);
    std::printf("token header made anew, alone: %.2f us per request\n", stampUs);
    const auto print = [](const char* name, const Series& series) {
        std::printf("%s per request (median): client %.1f us, bare %.1f us; ratio median %.3f, spread min %.3f,"
                    " q1 %.3f, q3 %.3f, max %.3f\n",
                    name, benchstats::percentile(series.client, 0.5), benchstats::percentile(series.bare, 0.5),
                    benchstats::percentile(series.ratio, 0.5), benchstats::percentile(series.ratio, 0.0),
                    benchstats::percentile(series.ratio, 0.25), benchstats::percentile(series.ratio, 0.75),
                    benchstats::percentile(series.ratio, 1.0));
    };
    print("cpu ", cpu);
    print("wall", wall);
    std::printf("cpu ratio median of each session: lowest %.3f, highest %.3f\n",
                benchstats::percentile(sessionMedians, 0.0), benchstats::percentile(sessionMedians, 1.0));
    benchstats::Targets targets;
    targets.atMost("median cpu ratio (client / bare)", benchstats::median(cpu.ratio), 1.05);
    return targets.exitCode();
}
