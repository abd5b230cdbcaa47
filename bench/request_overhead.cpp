// What the request client adds to one loopback request: the same GET through LMServerDataRequest (token
// header from the stored login, address, query, envelope) and through a bare QNetworkAccessManager that
// sends the same bytes (the same address and a fixed X-Token header of the same length) and reads the
// envelope of the answer the same way, both against one in-process server that answers the same envelope.
//
// Method: both sides run in this one process, one request at a time, each waiting for its answer in an
// event loop. After a warm-up of both sides (connections open, caches and allocators warm), each
// repetition times a batch of requests on each side; the order alternates between repetitions so that
// drift in the machine's load falls on both sides alike. Each batch is timed twice: by the wall clock, and
// by the CPU time of the whole process (every thread: the app's, the network's and the server's). The CPU
// time is the sound measure of the work a side adds: on a shared, loaded machine the wall time of a
// loopback request is mostly waiting to be scheduled, which no client code causes. Every repetition gives
// one ratio of each (client over bare); the program prints the median ratios, their spread (lowest,
// quartiles, highest) and the median cost per request of each side. It also times the header stamping alone
// over many calls, the part of the client's own work that reads the stored login. Target: the median CPU
// ratio at most 1.05. Build it in the release preset:
//   cmake --preset release && cmake --build --preset release --target bench_request_overhead
//   build/release/bench/bench_request_overhead [repetitions] [batch]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "BenchStats.h"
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
// envelope parsed, its result code checked and its data taken.
bool throughManager(QNetworkAccessManager& manager, const QNetworkRequest& request, QEventLoop& loop)
{
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    const bool ok = envelope.value(QLatin1String("resultCode")).toString() == QLatin1String("000000") &&
                    !envelope.value(QLatin1String("resultMsg")).toString().isNull() &&
                    envelope.value(QLatin1String("data")).isObject();
    reply->deleteLater();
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
};

Cost timeBatch(int batch, const std::function<bool()>& one, bool* failed)
{
    QElapsedTimer timer;
    const double cpuStart = processCpuMicroseconds();
    timer.start();
    for (int i = 0; i < batch; ++i) {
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(3, atoi(argv[1])) : 201;
    const int batch = argc > 2 ? std::max(10, atoi(argv[2])) : 50;

    QTemporaryDir home;
    platform::Config::shared().setHome(home.path());
    testsupport::ScriptedServer server;
    server.setDefaultAnswer(testsupport::ScriptedAnswer::json(kAnswer));
    platform::Config::shared().setAppServer(server.url());

    // A logged-in user, so that every request signs its header.
    LMLocalDataSet::shared().account(kAccount);
    LMUserInfo user;
    user.setToken(kToken);
    LMLocalDataSet::shared().userInfo(&user);

    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest bare(QUrl(server.url(QStringLiteral("/xq-app-inf/user/detail?usercode=13800138000"))));
    bare.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    bare.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    bare.setRawHeader("X-Token", LMServerDataRequest::xTokenText().toUtf8());

    QEventLoop loop;
    bool failed = false;
    const std::function<bool()> client = [&] { return throughClient(loop); };
    const std::function<bool()> manual = [&] { return throughManager(manager, bare, loop); };

    timeBatch(batch * 3, client, &failed);
    timeBatch(batch * 3, manual, &failed);
    // "client" or "bare" as a third argument runs that side alone (for a profiler).
    if (argc > 3) {
        const bool clientOnly = qstrcmp(argv[3], "client") == 0;
        timeBatch(batch * repetitions, clientOnly ? client : manual, &failed);
        return failed ? 1 : 0;
    }

    Series wall;
    Series cpu;
    for (int r = 0; r < repetitions; ++r) {
        Cost clientCost;
        Cost bareCost;
        if (r % 2 == 0) {
            clientCost = timeBatch(batch, client, &failed);
            bareCost = timeBatch(batch, manual, &failed);
        } else {
            bareCost = timeBatch(batch, manual, &failed);
            clientCost = timeBatch(batch, client, &failed);
        }
        wall.add(clientCost.wall, bareCost.wall);
        cpu.add(clientCost.cpu, bareCost.cpu);
    }
    if (failed) {
        std::fprintf(stderr, "a request failed\n");
        return 1;
    }

    // The client's own work before each request, alone (no network): reading the stored login and stamping
    // the header. Thousands of calls, so that its cost shows clear of the machine's noise.
    constexpr int kStamps = 20000;
    QElapsedTimer stampTimer;
    stampTimer.start();
    for (int i = 0; i < kStamps; ++i)
        LMServerDataRequest::shared().setHttpToken();
    const double stampUs = double(stampTimer.nsecsElapsed()) / 1000.0 / kStamps;

    std::printf("request client vs bare manager: %d repetitions of %d requests each, interleaved\n", repetitions,
                batch);
    std::printf("token header alone: %.2f us per request\n", stampUs);
    const auto print = [](const char* name, const Series& series) {
        std::printf("%s per request (median): client %.1f us, bare %.1f us; ratio median %.3f, spread min %.3f,"
                    " q1 %.3f, q3 %.3f, max %.3f\n",
                    name, benchstats::percentile(series.client, 0.5), benchstats::percentile(series.bare, 0.5),
                    benchstats::percentile(series.ratio, 0.5), benchstats::percentile(series.ratio, 0.0),
                    benchstats::percentile(series.ratio, 0.25), benchstats::percentile(series.ratio, 0.75),
                    benchstats::percentile(series.ratio, 1.0));
    };
    print("cpu ", cpu);
    std::printf("target: cpu ratio median at most 1.05\n");
    print("wall", wall);
    return 0;
}
