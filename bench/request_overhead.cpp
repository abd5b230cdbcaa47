// What the request client adds to one loopback request: the same GET through LMServerDataRequest (token
// header from the stored login, address, query, envelope) and through a bare QNetworkAccessManager that
// sends the same bytes (the same address and a fixed X-Token header of the same length) and reads the
// body, both against one in-process server that answers the same envelope.
//
// Method: both sides run in this one process, one request at a time, each waiting for its answer in an
// event loop. After a warm-up of both sides (connections open, caches and allocators warm), each
// repetition times a batch of requests on each side; the order alternates between repetitions (ABBA) so
// that drift in the machine's load falls on both sides alike. Every repetition gives one ratio (client time
// over bare time); the program prints the median ratio, its spread (lowest, quartiles, highest) and the
// median time per request of each side. Build it in the release preset:
//   cmake --preset release && cmake --build --preset release --target bench_request_overhead
//   build/release/bench/bench_request_overhead [repetitions] [batch]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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
    bool ok = false;
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/detail"), {{QStringLiteral("usercode"), kAccount}}, LMRequestTypeGET,
        [&](const QJsonValue& data, int, const QString&) {
            ok = data.isObject();
            loop.quit();
        },
        [&](const QString&) { loop.quit(); });
    loop.exec();
    return ok;
}

// The same request through a bare manager.
bool throughManager(QNetworkAccessManager& manager, const QNetworkRequest& request, QEventLoop& loop)
{
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = !reply->readAll().isEmpty();
    reply->deleteLater();
    return ok;
}

// Microseconds per request over one batch.
double timeBatch(int batch, const std::function<bool()>& one, bool* failed)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < batch; ++i) {
        if (!one())
            *failed = true;
    }
    return double(timer.nsecsElapsed()) / 1000.0 / batch;
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double position = q * double(values.size() - 1);
    const auto below = static_cast<size_t>(position);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - double(below));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(3, atoi(argv[1])) : 41;
    const int batch = argc > 2 ? std::max(10, atoi(argv[2])) : 200;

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

    std::vector<double> ratios;
    std::vector<double> clientTimes;
    std::vector<double> bareTimes;
    for (int r = 0; r < repetitions; ++r) {
        double clientUs = 0;
        double bareUs = 0;
        if (r % 2 == 0) {
            clientUs = timeBatch(batch, client, &failed);
            bareUs = timeBatch(batch, manual, &failed);
        } else {
            bareUs = timeBatch(batch, manual, &failed);
            clientUs = timeBatch(batch, client, &failed);
        }
        clientTimes.push_back(clientUs);
        bareTimes.push_back(bareUs);
        ratios.push_back(clientUs / bareUs);
    }
    if (failed) {
        std::fprintf(stderr, "a request failed\n");
        return 1;
    }

    std::printf("request client vs bare manager: %d repetitions of %d requests each, interleaved\n", repetitions,
                batch);
    std::printf("per request (median): client %.1f us, bare %.1f us\n", quantile(clientTimes, 0.5),
                quantile(bareTimes, 0.5));
    std::printf("ratio median %.3f; spread min %.3f, q1 %.3f, q3 %.3f, max %.3f\n", quantile(ratios, 0.5),
                quantile(ratios, 0.0), quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(ratios, 1.0));
    return 0;
}
