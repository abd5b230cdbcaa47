#include "DevServer.h"

#include "AppMethod.h"
#include "BalanceRoutes.h"
#include "Console.h"
#include "DemoData.h"
#include "Envelope.h"
#include "FileRoutes.h"
#include "PageRoutes.h"
#include "ParkingRoutes.h"
#include "UserRoutes.h"

#include <QDir>
#include <QRegularExpression>

#include <httplib.h>

DevServer::DevServer(Options options)
    : m_options(std::move(options))
    , m_server(std::make_unique<httplib::Server>())
{}

DevServer::~DevServer() = default;

bool DevServer::isLoopback(const QString& host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    static const QRegularExpression form(QStringLiteral("^127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto match = form.match(host);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

QString DevServer::address() const
{
    return QStringLiteral("http://%1:%2").arg(m_options.host).arg(m_port);
}

bool DevServer::start(QString* error)
{
    if (!isLoopback(m_options.host)) {
        *error = QStringLiteral("refusing to listen on %1: loopback addresses only").arg(m_options.host);
        return false;
    }
    if (m_options.dataDir.isEmpty() || !QDir().mkpath(m_options.dataDir)) {
        *error = QStringLiteral("cannot use the data folder '%1'").arg(m_options.dataDir);
        return false;
    }
    if (!m_store.open(QDir(m_options.dataDir).filePath(QStringLiteral("devserver.db")), error))
        return false;

    httplib::Server& server = *m_server;
    // Well above the largest image the file server keeps, so that a too large one mostly gets the file
    // server's own answer; the error handler gives the same for bodies beyond this.
    server.set_payload_max_length(size_t(FileRoutes::kMaxImageBytes) * 8);
    // An idle kept-alive connection holds a worker until it times out, and so holds up a stop.
    server.set_keep_alive_timeout(1);
    if (!UserRoutes::install(server, m_store) || !ParkingRoutes::install(server, m_store) ||
        !BalanceRoutes::install(server, m_store) || !FileRoutes::install(server, m_store)) {
        *error = QStringLiteral("cannot make the tables of the store");
        return false;
    }
    PageRoutes::install(server);
    if (!DemoData::install(m_store)) {
        *error = QStringLiteral("cannot make the demo data");
        return false;
    }

    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& request, httplib::Response& response) {
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            const bool tooLarge = response.status == 413;
            if (request.path.rfind(AppMethod::kPrefix, 0) == 0)
                Envelope::failure(response, tooLarge ? Envelope::kBadParams : Envelope::kNotFound,
                                  tooLarge ? QStringLiteral("请求过大") : QStringLiteral("接口不存在"));
            else if (tooLarge && request.path.rfind(FileRoutes::kPrefix, 0) == 0)
                FileRoutes::tooLarge(response);
            else
                response.set_content(tooLarge ? "too large\n" : "not found\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    // The log names the call only: queries carry passwords.
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        Console::error(QStringLiteral("%1 %2 %3")
                           .arg(QString::fromStdString(request.method), QString::fromStdString(request.path))
                           .arg(response.status));
    });

    // Address reuse only, so that a restart binds at once; no port sharing: a second server on a port
    // that one already listens on must fail, not split the app's requests between two data sets.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    const std::string host = m_options.host.toStdString();
    if (m_options.port == 0) {
        m_port = server.bind_to_any_port(host);
    } else {
        m_port = server.bind_to_port(host, m_options.port) ? m_options.port : -1;
    }
    if (m_port <= 0) {
        *error = QStringLiteral("cannot listen on %1:%2").arg(m_options.host).arg(m_options.port);
        return false;
    }
    return true;
}

bool DevServer::listen()
{
    return m_server->listen_after_bind();
}

void DevServer::stop()
{
    m_server->stop();
}
