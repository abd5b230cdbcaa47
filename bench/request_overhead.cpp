// What the request client adds to one loopback request: the same GET through LMServerDataRequest
// (token header, address, envelope) and through a bare QNetworkAccessManager, against one server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "platform/Config.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "support/ScriptedServer.h"

namespace {

testsupport::ScriptedServer* g_server = nullptr;

const QByteArray kAnswer =
    R"({"resultCode":"000000","resultMsg":"ok","data":{"usercode":"13800138000","nickname":"demo"}})";

void ThroughRequestClient(benchmark::State& state)
{
    LMServerDataRequest& client = LMServerDataRequest::shared();
    const QJsonObject params{{QStringLiteral("usercode"), QStringLiteral("13800138000")}};
    QEventLoop loop;
    for (auto _ : state) {
        bool ok = false;
        client.requestWithMethod(
            QStringLiteral("/user/detail"), params, LMRequestTypeGET,
            [&](const QJsonValue& data, int, const QString&) {
                ok = data.isObject();
                loop.quit();
            },
            [&](const QString&) { loop.quit(); });
        loop.exec();
        if (!ok)
            state.SkipWithError("request failed");
    }
}

void ThroughBareManager(benchmark::State& state)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QUrl url(g_server->url(QStringLiteral("/xq-app-inf/user/detail?usercode=13800138000")));
    QEventLoop loop;
    for (auto _ : state) {
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (body.isEmpty())
            state.SkipWithError("request failed");
    }
}

BENCHMARK(ThroughRequestClient)->UseRealTime();
BENCHMARK(ThroughBareManager)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    platform::Config::shared().setHome(home.path());

    testsupport::ScriptedServer server;
    g_server = &server;
    server.setDefaultAnswer(testsupport::ScriptedAnswer::json(kAnswer));
    platform::Config::shared().setAppServer(server.url());

    // A logged-in user, so that every request signs its header.
    LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    LMUserInfo user;
    user.setToken(QStringLiteral("0123456789abcdef"));
    LMLocalDataSet::shared().userInfo(&user);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    return 0;
}
