#include "DevServer.h"

#include "Console.h"
#include "ServerClock.h"
#include "ServerKeys.h"
#include "accounts/UserChangeRoutes.h"
#include "accounts/UserRoutes.h"
#include "demo/DemoData.h"
#include "files/FileRoutes.h"
#include "files/Files.h"
#include "http/AppMethod.h"
#include "http/Envelope.h"
#include "http/GuardedServer.h"
#include "http/RateLimit.h"
#include "http/StaffGate.h"
#include "maps/MapRoutes.h"
#include "money/ArrearsRoutes.h"
#include "money/AutoChargingRoutes.h"
#include "money/BalanceRoutes.h"
#include "money/Ledger.h"
#include "money/PayPasswordRoutes.h"
#include "money/PaymentRoutes.h"
#include "money/RechargeRoutes.h"
#include "pages/ComplainRoutes.h"
#include "pages/PageRoutes.h"
#include "parking/ArrearsListRoutes.h"
#include "parking/OrderListRoutes.h"
#include "parking/ParkingRoutes.h"
#include "parking/PlateChangeRoutes.h"
#include "parking/PlateRoutes.h"
#include "parking/RuleRoutes.h"
#include "parking/StaffRoutes.h"
#include "store/OwnLog.h"
#include "store/Schema.h"
#include "store/SetAside.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <httplib.h>
#include <optional>
#include <sys/socket.h>

namespace {

// Well above the largest image the file server keeps, so that a too large one mostly gets the file server's
// own answer.
constexpr size_t kMaxBody = size_t(FileRoutes::kMaxImageBytes) * 8;

// A request refused before its body is read: its answer says that the connection closes (the server
// closes it, as after any request whose body was not read whole).
void closeAfter(const httplib::Request& request)
{
    // cpp-httplib announces the close for a request that asks for it; it hands the hook its own,
    // non-const, request object as const.
    auto& headers = const_cast<httplib::Request&>(request).headers;
    headers.erase("Connection");
    headers.emplace("Connection", "close");
}

void refuseBeforeBody(const httplib::Request& request, httplib::Response& response, int status, const QString& message)
{
    closeAfter(request);
    response.status = status;
    if (request.path.rfind(AppMethod::kPrefix, 0) == 0)
        Envelope::failure(response, Envelope::kBadParams, message);
    else
        response.set_content(message.toStdString() + "\n", "text/plain; charset=utf-8");
}

// Bodies are bounded however they arrive: a chunked body (which the app never sends, and which
// cpp-httplib would read without limit) is refused before any of it is read, and so is a body on a
// method that takes none (it would otherwise be read as the next request on the connection).
bool refusedBeforeBody(const httplib::Request& request, httplib::Response& response)
{
    // A body with neither a length nor chunks would be read until the client closes: it is refused too.
    const bool takesBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    if (request.has_header("Transfer-Encoding") || (takesBody && !request.has_header("Content-Length"))) {
        refuseBeforeBody(request, response, 411, QStringLiteral("请求须注明长度"));
        return true;
    }
    const std::string length = request.get_header_value("Content-Length");
    if (!takesBody && !length.empty() && length != "0") {
        refuseBeforeBody(request, response, 400, QStringLiteral("该请求不能带有内容"));
        return true;
    }
    // Too large: answered at once (the error handler words it) instead of after reading the whole body.
    bool isNumber = false;
    if (const qulonglong declared = QByteArray::fromStdString(length).toULongLong(&isNumber);
        isNumber && declared > kMaxBody) {
        closeAfter(request);
        response.status = 413;
        return true;
    }
    return false;
}

} // namespace

DevServer::DevServer(Options options)
    : m_options(std::move(options))
    , m_arrearsSearches(std::make_unique<RateLimit>(ArrearsListRoutes::kSearchBurst, ArrearsListRoutes::kSearchEveryMs))
    , m_server(std::make_unique<GuardedServer>())
{}

DevServer::~DevServer() = default;

bool DevServer::isLoopback(const QString& host)
{
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("127\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})")));
    const auto match = form.match(host);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

bool DevServer::makeRoomForStore(const QString& storePath, QString* error) const
{
    const auto anyExists = [](const QStringList& files) {
        return std::any_of(files.begin(), files.end(), [](const QString& file) { return QFileInfo::exists(file); });
    };
    const auto say = [](const QString& what) { Console::error(QStringLiteral("chenglan-devserver: %1").arg(what)); };
    const auto setAsideSaying = [&](const QString& what) {
        const auto kept = SetAside::together(storePath, error);
        if (kept)
            say(QStringLiteral("%1; it is kept in %2").arg(what, *kept));
        return kept.has_value();
    };
    const auto resumed = SetAside::resume(storePath, error);
    if (!resumed)
        return false;
    if (!resumed->isEmpty())
        say(*resumed);
    if (const QStringList removed = Store::removeUnfinishedNew(storePath); !removed.isEmpty())
        say(QStringLiteral("removed what a start stopped while it made a new store left (it was never in use): %1")
                .arg(removed.join(QStringLiteral(", "))));
    if (!QFileInfo::exists(storePath)) {
        // A journal, a log or pictures without their store (left by a stop half-way through setting it aside,
        // or by hand): a new store must not take them for its own, and SQLite drops a log or journal beside a
        // store of 0 pages.
        if (!anyExists(Store::companions(storePath) + QStringList{Files::folderBeside(storePath)}))
            return true;
        return setAsideSaying(QStringLiteral("files of a store were found without it"));
    }
    const bool holdsNothing = Store::neverFinished(storePath);
    if (!holdsNothing) {
        // Before anything opens the store: a log or journal that is not its own would change it.
        for (const OwnLog::Foreign& foreign : OwnLog::foreignBeside(storePath)) {
            const auto kept = SetAside::alone(storePath, foreign.file, error);
            if (!kept)
                return false;
            say(QStringLiteral("%1 is not the store's own %2: %3. It is set aside alone as %4, so that the store "
                               "keeps its own rows")
                    .arg(foreign.file, foreign.kind, foreign.why, *kept));
        }
    }
    if (m_options.freshStore)
        return setAsideSaying(QStringLiteral("the old store is set aside for a fresh one"));
    if (Store::checkExisting(storePath, error))
        return true;
    if (!holdsNothing) {
        if (QFileInfo::exists(storePath + QStringLiteral("-journal")))
            *error += QStringLiteral(" (a rollback journal lies beside it, as %1-journal)").arg(storePath);
        *error +=
            QStringLiteral("; start with --fresh-store to set it aside (it is kept) and begin with new demo data");
        return false;
    }
    return setAsideSaying(
        anyExists(Store::companions(storePath))
            ? QStringLiteral("the store %1 was never finished (its first start was stopped before "
                             "it had a schema version or a table): making it afresh")
                  .arg(storePath)
            : QStringLiteral("the store %1 is empty (0 bytes) and holds nothing: making a new one").arg(storePath));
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
    const QTimeZone zone =
        m_options.timeZone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(m_options.timeZone.toUtf8());
    if (!zone.isValid()) {
        *error = QStringLiteral("unknown time zone '%1'").arg(m_options.timeZone);
        return false;
    }
    // Stays are priced hour by hour on the zone's local clock, the app's prices too; around a change of
    // that clock the two need not agree, so a zone that changes it within two years either way is refused.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(m_options.clockOffsetSeconds);
    if (!zone.transitions(now.addYears(-2), now.addYears(2)).isEmpty()) {
        *error = QStringLiteral("the time zone '%1' puts its clocks forward or back, and prices are reckoned on"
                                " local hours: start in a zone that keeps one offset (such as Asia/Shanghai)")
                     .arg(QString::fromUtf8(zone.id()));
        return false;
    }
    ServerClock::set(m_options.clockOffsetSeconds, zone);
    if (m_options.dataDir.isEmpty() || !QDir().mkpath(m_options.dataDir)) {
        *error = QStringLiteral("cannot use the data folder '%1'").arg(m_options.dataDir);
        return false;
    }
    const QString storePath = QDir(m_options.dataDir).filePath(QStringLiteral("devserver.db"));
    if (!makeRoomForStore(storePath, error))
        return false;
    // A new store is made whole under a name of its own before it takes the store's name.
    if (!QFileInfo::exists(storePath) && !Store::create(storePath, Schema::migrate, error)) {
        *error = QStringLiteral("cannot make a new store: %1").arg(*error);
        return false;
    }
    if (!m_store.open(storePath, error) || !ServerKeys::load(m_options.dataDir, error))
        return false;
    if (!Schema::migrate(m_store, error)) {
        *error = QStringLiteral("the store %1: %2").arg(storePath, *error);
        return false;
    }

    GuardedServer& server = *m_server;
    // The error handler gives the file server's own answer for bodies beyond this.
    server.set_payload_max_length(kMaxBody);
    // Without it every answer written in two parts waits out the client's delayed ACK (40 ms).
    server.set_tcp_nodelay(true);
    if (!UserRoutes::install(server, m_store) || !ParkingRoutes::install(server, m_store) ||
        !BalanceRoutes::install(server, m_store) || !FileRoutes::install(server, m_store) ||
        !PaymentRoutes::install(server, m_store) || !PlateRoutes::install(server, m_store) ||
        !ComplainRoutes::install(server, m_store) || !PayPasswordRoutes::install(server, m_store) ||
        !ArrearsRoutes::install(server, m_store, *m_arrearsSearches) || !RechargeRoutes::install(server, m_store) ||
        !AutoChargingRoutes::install(server, m_store) ||
        !ArrearsListRoutes::install(server, m_store, *m_arrearsSearches) ||
        !OrderListRoutes::install(server, m_store)) {
        *error = QStringLiteral("cannot set up the routes and their demo rows");
        return false;
    }
    if (!Ledger::checkWallets(m_store)) {
        *error = QStringLiteral("cannot check the wallets against the ledger");
        return false;
    }
    PageRoutes::install(server);
    PlateChangeRoutes::install(server, m_store);
    UserChangeRoutes::install(server, m_store);
    StaffRoutes::install(server, m_store);
    RuleRoutes::install(server, m_store);
    MapRoutes::install(server);
    if (!DemoData::install(m_store) || !PaymentRoutes::seedDemo(m_store)) {
        *error = QStringLiteral("cannot make the demo data");
        return false;
    }
    Files::removeUnnamed(m_store);

    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& request, httplib::Response& response) {
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            if (request.path.rfind(MapRoutes::kPrefix, 0) == 0)
                return httplib::Server::HandlerResponse::Unhandled; // refused and missing tiles: no body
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
    // Runs before routing and before any body is read.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (refusedBeforeBody(request, response))
            return httplib::Server::HandlerResponse::Handled;
        if (const auto refusal = StaffGate::refusal(request)) {
            refuseBeforeBody(request, response, refusal->status, refusal->message);
            return httplib::Server::HandlerResponse::Handled;
        }
        FileRoutes::beforeRouting(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The log names the call only: queries carry passwords.
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        Console::error(QStringLiteral("%1 %2 %3")
                           .arg(QString::fromStdString(request.method), QString::fromStdString(request.path))
                           .arg(response.status));
    });

    // Address reuse only, so that a restart binds at once; no port sharing: a second server on a port
    // that one already listens on must fail, not split the app's requests between two data sets. The
    // socket is kept so that its listen queue can be lengthened after the bind (cpp-httplib listens with
    // a queue of 5, which resets connections of a burst).
    server.set_socket_options([this](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        m_listenSocket = socket;
    });
    const std::string host = m_options.host.toStdString();
    if (m_options.port == 0) {
        m_port = server.bind_to_any_port(host);
    } else {
        m_port = server.bind_to_port(host, m_options.port) ? m_options.port : -1;
    }
    if (m_port <= 0 || m_listenSocket < 0 || ::listen(m_listenSocket, kListenBacklog) != 0) {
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
    m_server->stopAll();
}
