// The devserver's cost against the size of its history, and its readers side by side.
//
// Two servers run in this one process on loopback, made alike (the demo data, then history written through
// the store's own ledger code in one transaction): one with 10^3 movements, one with 10^6 (half of them the
// demo user's own credits and renewals of his orders, half credits of a thousand other users). Each
// repetition times a batch of every call on both, in alternating order: a balance read
// ("/overage/detail_money"), a payment (a one-hour pre-buy on berth 100304; staff bring the car before it
// and see it leave after, both untimed), the first page of 20 finished orders ("/traacom/orderlist"), a
// plain authenticated route ("/user/detail") and a driving route across the city ("/map/route/drive").
// Each call is timed alone, and a batch gives its median call (a stall of the machine, tens of
// milliseconds on a shared one, falls on one call and is dropped). Each gives one ratio per repetition
// (large over small); the median, quartiles and extremes are printed, and the median must stay within its
// limit (2x). The servers' request log is dropped.
//
// Then, on the large server: the rate of authenticated GETs ("/user/detail") with 1 and with 8 clients, in
// alternating rounds (the 8-client rate must reach 3x the 1-client one), the time of a simple GET sent
// while the slowest list page (the last page of 1000 finished orders) is being answered, and of a GET that
// writes ("/overage/close_auto_charging") sent while the nearby lots ("/sys_section/get_list") are being
// answered (each median under 10 ms; every call counts, timed from when it was sent); GETs sent one after
// another while a picture of 1.5 MB is uploaded, a writing one ("/overage/close_auto_charging") and a read from a
// session unused for over a minute ("/user/detail"), where each upload gives its slowest call and the median of
// those must stay under 10 ms; last, the finished list's page at row 240,000, reached page after page as the
// app does, against its first page (median ratio under 2). The program exits non-zero when a limit is missed.
// The load average is printed at the start and the end, and for the 8-client rounds the processors the
// process kept busy and the share of the machine left idle: a client and the server thread answering it keep about one
// processor busy, one waiting while the other works, so 8 clients reach 8 times one client's rate only with 8
// processors to themselves. On a machine that others load, a missed 8-client ratio with no processor idle measures the
// machine, not the server. Build it in the release preset:
//   cmake --preset release && cmake --build --preset release --target bench_devserver_scale
//   build/release/bench/bench_devserver_scale [repetitions]
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "BenchStats.h"
#include "DevServer.h"
#include "ServerClock.h"
#include "ServerKeys.h"
#include "accounts/Users.h"
#include "demo/DemoData.h"
#include "http/StaffGate.h"
#include "money/Accounts.h"
#include "money/Ledger.h"
#include "money/Tariff.h"
#include "parking/Lots.h"
#include "parking/Orders.h"
#include "store/Store.h"
#include "support/NoisePicture.h"

namespace {

// The benchmark's own messages; the servers' request log (stderr) is dropped.
FILE* report()
{
    static FILE* const original = [] {
        FILE* kept = fdopen(dup(STDERR_FILENO), "w");
        setvbuf(kept, nullptr, _IONBF, 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
        return kept;
    }();
    return original;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// History through the ledger's own calls, in one transaction: `count` movements.
bool writeHistory(Store& store, qint64 count)
{
    const QString user = DemoData::kUser;
    Ledger::Transaction transaction(store);
    // Orders for the renewals to pay: finished stays on one berth.
    std::vector<qint64> orders;
    for (int i = 0; i < 50; ++i) {
        Orders::Order order;
        order.usercode = user;
        order.berthCode = QStringLiteral("100304");
        order.plate = QStringLiteral("澜A12345");
        order = Orders::start(store, order);
        if (order.id == 0)
            return false;
        order.status = Orders::kFinished;
        order.leftAt = order.enteredAt + 3600;
        if (!Orders::update(store, order))
            return false;
        orders.push_back(order.id);
    }
    // Enough for every timed payment.
    if (!Orders::clearBerth(store, QStringLiteral("100304")) ||
        !Ledger::credit(store, user, 10000000, Ledger::kTestCredit))
        return false;
    const qint64 own = count / 2;
    for (qint64 i = 0; i + 1 < own; i += 2) {
        if (!Ledger::credit(store, user, 300, Ledger::kTestCredit) ||
            Ledger::debit(store, user, 300, Ledger::kRenewal, orders[size_t(i / 2) % orders.size()]) !=
                Ledger::Debit::Done)
            return false;
    }
    for (qint64 i = own; i < count; ++i) {
        if (!Ledger::credit(store, QStringLiteral("139%1").arg(i % 1000, 8, 10, QLatin1Char('0')), 100,
                            Ledger::kTestCredit))
            return false;
    }
    return transaction.commit();
}

// One server with its own data folder and a client logged in as the demo user.
class Side
{
public:
    Side(const char* name, qint64 movements)
        : m_name(name)
    {
        DevServer::Options options;
        options.port = 0;
        options.dataDir = m_dir.path();
        m_server = std::make_unique<DevServer>(options);
        QString error;
        if (!m_server->start(&error)) {
            std::fprintf(report(), "%s: %s\n", name, qPrintable(error));
            return;
        }
        const auto start = Clock::now();
        if (!writeHistory(m_server->store(), movements)) {
            std::fprintf(report(), "%s: cannot write the history\n", name);
            return;
        }
        std::printf("%s: %lld movements written in %.1f s\n", name, static_cast<long long>(movements),
                    millisecondsSince(start) / 1000);
        m_serving = std::thread([this] { m_server->listen(); });
        m_client = client();
        const auto answer = post(*m_client, "/xq-app-inf/user/login",
                                 {{"usercode", DemoData::kUser}, {"password", DemoData::kPassword}, {"type", "1"}});
        m_token = answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("sid")).toString();
        m_ready = !m_token.isEmpty();
    }
    ~Side()
    {
        if (m_serving.joinable()) {
            m_server->stop();
            m_serving.join();
        }
    }

    bool ready() const { return m_ready; }
    const char* name() const { return m_name; }

    std::unique_ptr<httplib::Client> client() const
    {
        auto made = std::make_unique<httplib::Client>("127.0.0.1", m_server->port());
        made->set_keep_alive(true);
        made->set_tcp_nodelay(true); // else a POST's body waits for the ACK of its headers
        made->set_read_timeout(60, 0);
        return made;
    }

    httplib::Headers token() const { return token(m_token); }
    httplib::Headers token(const QString& session) const
    {
        const QString account = DemoData::kUser;
        const QString stamp = ServerClock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
        const QByteArray signature =
            QCryptographicHash::hash((account + stamp + session).toUtf8(), QCryptographicHash::Sha1).toHex();
        return {{"X-Token", QStringLiteral("code=%1;timestamp=%2;token=%3;signature=%4")
                                .arg(account, stamp, session, QString::fromLatin1(signature))
                                .toStdString()}};
    }

    // An application-server GET; true when it succeeded.
    bool get(httplib::Client& via, const char* method, const httplib::Params& params) const
    {
        const auto result = via.Get(std::string("/xq-app-inf") + method, params, token());
        return result && result->status == 200 && result->body.find("\"000000\"") != std::string::npos;
    }
    bool get(const char* method, const httplib::Params& params) const { return get(*m_client, method, params); }
    bool get(httplib::Client& via, const char* method, const httplib::Params& params, const QString& session) const
    {
        const auto result = via.Get(std::string("/xq-app-inf") + method, params, token(session));
        return result && result->status == 200 && result->body.find("\"000000\"") != std::string::npos;
    }
    // A picture for the file server under the demo user's name; true when it was kept.
    bool upload(httplib::Client& via, const QByteArray& png) const
    {
        const httplib::MultipartFormDataItems items{
            {"file", png.toStdString(), DemoData::kUser.toStdString() + "_bench.png", "image/png"}};
        const auto result = via.Post("/xq-file-server/upload.do", token(), items);
        return result && result->status == 200 && result->body.find("\"code\":\"00\"") != std::string::npos;
    }
    // A map service call (no token); true when a route was found.
    bool drive(const std::string& path) const
    {
        const auto result = m_client->Get(path);
        return result && result->status == 200 && result->body.find("\"status\":\"1\"") != std::string::npos;
    }

    static QJsonObject post(httplib::Client& via, const char* path, const QJsonObject& body,
                            const httplib::Headers& headers = {})
    {
        const auto result = via.Post(path, headers, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                                     "application/json");
        return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
    }

    // Staff bring a car to berth 100304 (untimed), it is pre-bought for an hour at the tariff's price, then
    // the car leaves (untimed).
    bool pay(double* ms) const
    {
        const QJsonObject arrived = staff("/dev/berth/arrive");
        const std::optional<qint64> entry = Lots::readDateTime(
            arrived.value(QStringLiteral("data")).toObject().value(QStringLiteral("inBerthTime")).toString());
        if (!entry) {
            std::fprintf(report(), "%s: no car came: %s\n", m_name,
                         QJsonDocument(arrived).toJson(QJsonDocument::Compact).constData());
            return false;
        }
        // What the app would show: the hour's price and paid-until time from the car's entry.
        const QString berth = QStringLiteral("100304");
        Store& store = m_server->store();
        const Tariff::Quote quote = Tariff::quote(Tariff::section(store, Orders::sectionOf(store, berth)).rules, *entry,
                                                  1, ServerClock::nowSecs());
        const QString price = Accounts::yuanText(quote.amountFen);
        const auto start = Clock::now();
        const QJsonObject answer = post(*m_client, "/xq-app-inf/prepay/prebuy",
                                        {{"plate", "澜A12345"},
                                         {"phonenumber", DemoData::kUser},
                                         {"berthcode", berth},
                                         {"actualprice", price},
                                         {"applyactualduration", "60"},
                                         {"applyprice", price},
                                         {"prebuyLeaveTime", Lots::dateTimeText(quote.leaveAt)},
                                         {"startCharge", Lots::dateTimeText(*entry)},
                                         {"payPsw", "135790"},
                                         {"paysource", "0"},
                                         {"isFreePsw", "1"}},
                                        token());
        *ms = millisecondsSince(start);
        const bool paid = answer.value(QStringLiteral("resultCode")).toString() == QLatin1String("000000");
        if (!paid)
            std::fprintf(report(), "%s: the pre-buy was refused: %s\n", m_name,
                         QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
        const QJsonObject left = staff("/dev/berth/leave");
        return paid && left.value(QStringLiteral("resultCode")).toString() == QLatin1String("000000");
    }

    // New sessions of the demo user, as they are after more than a minute unused: the first call of each
    // refreshes it.
    std::vector<QString> idleSessions(int count) const
    {
        Store& store = m_server->store();
        std::vector<QString> sessions;
        for (int i = 0; i < count; ++i) {
            const QString session = Users::newSession(store, DemoData::kUser);
            Store::Statement age(store, "UPDATE sessions SET last_used = last_used - 120 WHERE token = ?");
            age.bindText(1, session);
            if (session.isEmpty() || !age.run())
                return {};
            sessions.push_back(session);
        }
        return sessions;
    }

    // A staff call about berth 100304. Both servers of the process hold the staff key read last.
    QJsonObject staff(const char* path) const
    {
        return post(*m_client, path, {{"berthCode", "100304"}},
                    {{StaffGate::kKeyHeader, ServerKeys::staff().toStdString()}});
    }

private:
    const char* m_name;
    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    std::thread m_serving;
    std::unique_ptr<httplib::Client> m_client;
    QString m_token;
    bool m_ready = false;
};

struct Spread
{
    double low, q1, median, q3, high;
};

Spread spreadOf(const std::vector<double>& values)
{
    return {benchstats::percentile(values, 0), benchstats::percentile(values, 0.25), benchstats::median(values),
            benchstats::percentile(values, 0.75), benchstats::percentile(values, 1)};
}

struct Measure
{
    const char* name;
    int batch;
    // A batch on a side: its median call times the batch, in milliseconds; negative when a call failed.
    std::function<double(const Side&)> run;
};

// A batch's median call, times the batch (a stall of the machine in one call does not move it); negative
// when a call failed.
double timedBatch(int batch, const std::function<bool()>& call)
{
    std::vector<double> calls;
    for (int i = 0; i < batch; ++i) {
        const auto start = Clock::now();
        if (!call())
            return -1;
        calls.push_back(millisecondsSince(start));
    }
    return benchstats::median(calls) * batch;
}

const std::string kUserCode = DemoData::kUser.toStdString();
const httplib::Params kUser = {{"userCode", kUserCode}};
const httplib::Params kDetail = {{"usercode", kUserCode}};
// Across the demo city, corner to corner.
const std::string kDrive = "/map/route/drive?key=0123456789abcdef0123456789abcdef&from=30.248000,120.126000"
                           "&to=30.300000,120.184000&strategy=0";
const httplib::Params kFirstPage = {{"usercode", kUserCode}, {"start", "0"}, {"length", "20"}, {"draw", "1"}};

// The machine's processors: jiffies idle and in all, from /proc/stat.
struct Processors
{
    double idle = 0;
    double total = 0;
};

Processors processors()
{
    QFile file(QStringLiteral("/proc/stat"));
    Processors p;
    if (!file.open(QIODevice::ReadOnly))
        return p;
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    for (qsizetype i = 1; i < fields.size(); ++i) {
        p.total += fields[i].toDouble();
        if (i == 4 || i == 5) // idle, waiting for input or output
            p.idle += fields[i].toDouble();
    }
    return p;
}

// This process's processor time so far, in seconds.
double processSeconds()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// Authenticated GETs per second with `clients` clients for a fixed number of calls each.
double rate(const Side& side, int clients, int callsEach)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            auto own = side.client();
            for (int i = 0; i < callsEach; ++i) {
                if (!side.get(*own, "/user/detail", kDetail))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = millisecondsSince(start) / 1000;
    return failures ? -1 : double(clients) * callsEach / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    report();
    const int repetitions = argc > 1 ? std::max(5, std::atoi(argv[1])) : 21;

    // The figures depend on the processors free beside the benchmark (8 clients need 8 of them).
    const auto load = [] {
        QFile file(QStringLiteral("/proc/loadavg"));
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().split(' ').mid(0, 3).join(' ')
                                              : QByteArray("?");
    };
    std::printf("load average at the start: %s; %u processors\n", load().constData(),
                std::thread::hardware_concurrency());

    Side small("10^3", 1000);
    Side large("10^6", 1000000);
    if (!small.ready() || !large.ready()) {
        std::fprintf(report(), "the servers did not start\n");
        return 1;
    }

    const std::vector<Measure> measures = {
        {"balance read", 200,
         [](const Side& side) { return timedBatch(200, [&] { return side.get("/overage/detail_money", kUser); }); }},
        {"payment (pre-buy)", 20,
         [](const Side& side) {
             std::vector<double> payments;
             for (int i = 0; i < 20; ++i) {
                 double ms = 0;
                 if (!side.pay(&ms))
                     return -1.0;
                 payments.push_back(ms);
             }
             return benchstats::median(payments) * 20;
         }},
        {"finished list, page 1 of 20", 50,
         [](const Side& side) { return timedBatch(50, [&] { return side.get("/traacom/orderlist", kFirstPage); }); }},
        {"route (/user/detail)", 200,
         [](const Side& side) { return timedBatch(200, [&] { return side.get("/user/detail", kDetail); }); }},
        {"driving route, corner to corner", 20,
         [](const Side& side) { return timedBatch(20, [&] { return side.drive(kDrive); }); }},
    };
    constexpr double kGrowthLimit = 2.0;
    bool missed = false;

    std::printf("\n%-32s %10s %10s   %s (limit %.1f)\n", "call at 10^6 vs 10^3", "10^3 ms", "10^6 ms",
                "ratio: median [low q1 q3 high]", kGrowthLimit);
    for (const Measure& measure : measures) {
        // Warm-up: connections, caches, the page cache of both files.
        for (int i = 0; i < 3; ++i) {
            measure.run(small);
            measure.run(large);
        }
        std::vector<double> ratios;
        std::vector<double> smallTimes;
        std::vector<double> largeTimes;
        for (int rep = 0; rep < repetitions; ++rep) {
            double a = 0;
            double b = 0;
            if (rep % 2 == 0) {
                a = measure.run(small);
                b = measure.run(large);
            } else {
                b = measure.run(large);
                a = measure.run(small);
            }
            if (a <= 0 || b <= 0) {
                std::fprintf(report(), "%s: a call failed\n", measure.name);
                return 1;
            }
            smallTimes.push_back(a / measure.batch);
            largeTimes.push_back(b / measure.batch);
            ratios.push_back(b / a);
        }
        const Spread r = spreadOf(ratios);
        const bool ok = r.median <= kGrowthLimit;
        missed |= !ok;
        std::printf("%-32s %10.3f %10.3f   %.2f [%.2f %.2f %.2f %.2f] %s\n", measure.name, spreadOf(smallTimes).median,
                    spreadOf(largeTimes).median, r.median, r.low, r.q1, r.q3, r.high, ok ? "ok" : "MISSED");
    }

    // Readers side by side: 8 clients against 1, in alternating rounds.
    constexpr double kScaleLimit = 3.0;
    constexpr int kCallsEach = 400;
    rate(large, 1, 100);
    rate(large, 8, 100);
    std::vector<double> one;
    std::vector<double> eight;
    std::vector<double> scale;
    // What the 8-client rounds had of the machine: the processors this process kept busy, and the share
    // of the machine left idle. A ratio under the limit with no processor idle measures the machine.
    double eightWall = 0;
    double eightBusy = 0;
    Processors eightMachine;
    const auto eightClients = [&] {
        const Processors before = processors();
        const double busyBefore = processSeconds();
        const auto start = Clock::now();
        const double r = rate(large, 8, kCallsEach);
        eightWall += millisecondsSince(start) / 1000;
        eightBusy += processSeconds() - busyBefore;
        const Processors after = processors();
        eightMachine.idle += after.idle - before.idle;
        eightMachine.total += after.total - before.total;
        return r;
    };
    for (int rep = 0; rep < std::max(5, repetitions / 2); ++rep) {
        double single = 0;
        double several = 0;
        if (rep % 2 == 0) {
            single = rate(large, 1, kCallsEach);
            several = eightClients();
        } else {
            several = eightClients();
            single = rate(large, 1, kCallsEach);
        }
        if (single <= 0 || several <= 0) {
            std::fprintf(report(), "authenticated GETs failed\n");
            return 1;
        }
        one.push_back(single);
        eight.push_back(several);
        scale.push_back(several / single);
    }
    const Spread s = spreadOf(scale);
    std::printf("\nauthenticated GET: 1 client %.0f/s, 8 clients %.0f/s; ratio %.2f [%.2f %.2f %.2f %.2f] "
                "(limit >= %.1f) %s\n",
                spreadOf(one).median, spreadOf(eight).median, s.median, s.low, s.q1, s.q3, s.high, kScaleLimit,
                s.median >= kScaleLimit ? "ok" : "MISSED");
    missed |= s.median < kScaleLimit;
    std::printf("  in the 8-client rounds: %.1f processors busy with this process (clients and server), %.0f%% of "
                "the machine idle\n",
                eightWall > 0 ? eightBusy / eightWall : 0,
                eightMachine.total > 0 ? 100 * eightMachine.idle / eightMachine.total : 0);

    // A quick call sent while a slow one is answered: a simple GET during the slowest page (the last page of
    // 1000 finished orders), and a GET that writes (it takes the store's writer) during the nearby lots, which
    // only read. Every quick call counts, timed from when it was sent, whether or not the slow one was still
    // under way when it came back (a quick call held up until the slow one ends is the fault looked for).
    constexpr double kDuringLimitMs = 10;
    const int lastPage = 500000 / 1000 - 1;
    const httplib::Params slowPage = {
        {"usercode", kUserCode}, {"start", std::to_string(lastPage)}, {"length", "1000"}, {"draw", "1"}};
    const QJsonObject centre{{QStringLiteral("latitude"), QStringLiteral("30.274100")},
                             {QStringLiteral("longitude"), QStringLiteral("120.155100")}};
    struct During
    {
        const char* name;
        std::function<bool(httplib::Client&)> slow;
        std::function<bool(httplib::Client&)> quick;
    };
    const std::vector<During> durings = {
        {"simple GET during the slowest page",
         [&](httplib::Client& via) { return large.get(via, "/traacom/orderlist", slowPage); },
         [&](httplib::Client& via) {
             return large.get(via, "/charge_rules/berth_section_price", {{"berthSectionCode", "CL0001"}});
         }},
        {"writing GET during the nearby lots",
         [&](httplib::Client& via) {
             return Side::post(via, "/xq-app-inf/sys_section/get_list", centre)
                        .value(QStringLiteral("resultCode"))
                        .toString() == QLatin1String("000000");
         },
         [&](httplib::Client& via) { return large.get(via, "/overage/close_auto_charging", kUser); }},
    };
    for (const During& during : durings) {
        std::vector<double> quick;
        std::vector<double> slow;
        int overlaps = 0;
        auto quickClient = large.client();
        auto slowClient = large.client();
        during.quick(*quickClient);
        during.slow(*slowClient);
        for (int rep = 0; rep < std::max(5, repetitions / 2); ++rep) {
            std::atomic<bool> slowDone{false};
            bool slowOk = false;
            double slowMs = 0;
            std::thread slowCall([&] {
                const auto start = Clock::now();
                slowOk = during.slow(*slowClient);
                slowMs = millisecondsSince(start);
                slowDone = true;
            });
            // Give the slow call a head start into the server.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const auto start = Clock::now();
            const bool answered = during.quick(*quickClient);
            quick.push_back(millisecondsSince(start));
            overlaps += slowDone ? 0 : 1;
            slowCall.join();
            if (!answered || !slowOk) {
                std::fprintf(report(), "%s: a call failed\n", during.name);
                return 1;
            }
            slow.push_back(slowMs);
        }
        const Spread d = spreadOf(quick);
        std::printf("\n%s (%.1f ms; %zu calls, %d came back before it ended): %.2f ms [%.2f %.2f %.2f %.2f] "
                    "(limit %.0f ms) %s\n",
                    during.name, spreadOf(slow).median, quick.size(), overlaps, d.median, d.low, d.q1, d.q3, d.high,
                    kDuringLimitMs, d.median <= kDuringLimitMs ? "ok" : "MISSED");
        missed |= d.median > kDuringLimitMs;
    }
    // GETs sent one after another while a picture of 1.5 MB is uploaded: a GET that writes, and a read from a
    // session unused for over a minute (each call a session of its own, so each refreshes one). One client calls
    // until the upload is answered; each upload gives its slowest call, timed from when it was sent, and the
    // median of those must stay under 10 ms (a call held while the upload writes its picture is the fault
    // looked for).
    const QByteArray picture = testsupport::noisePng(710);

    struct DuringUpload
    {
        const char* name;
        std::function<bool(httplib::Client&, const QString& session)> quick;
    };
    const std::vector<DuringUpload> duringUploads = {
        {"writing GET during an upload",
         [&](httplib::Client& via, const QString&) { return large.get(via, "/overage/close_auto_charging", kUser); }},
        {"GET from an idle session during an upload",
         [&](httplib::Client& via, const QString& session) {
             return large.get(via, "/user/detail", kDetail, session);
         }},
    };
    for (const DuringUpload& during : duringUploads) {
        std::vector<double> worst;
        std::vector<double> uploads;
        size_t calls = 0;
        auto quickClient = large.client();
        auto uploadClient = large.client();
        large.upload(*uploadClient, picture);
        for (int rep = 0; rep < repetitions; ++rep) {
            const std::vector<QString> sessions = large.idleSessions(400);
            if (sessions.empty()) {
                std::fprintf(report(), "%s: no sessions\n", during.name);
                return 1;
            }
            std::atomic<bool> uploadDone{false};
            bool uploadOk = false;
            double uploadMs = 0;
            std::thread uploadCall([&] {
                const auto start = Clock::now();
                uploadOk = large.upload(*uploadClient, picture);
                uploadMs = millisecondsSince(start);
                uploadDone = true;
            });
            double slowest = 0;
            bool answered = true;
            for (size_t i = 0; i < sessions.size() && !uploadDone && answered; ++i, ++calls) {
                const auto start = Clock::now();
                answered = during.quick(*quickClient, sessions[i]);
                slowest = std::max(slowest, millisecondsSince(start));
            }
            uploadCall.join();
            if (!answered || !uploadOk) {
                std::fprintf(report(), "%s: a call failed\n", during.name);
                return 1;
            }
            worst.push_back(slowest);
            uploads.push_back(uploadMs);
        }
        const Spread d = spreadOf(worst);
        std::printf("\n%s (%.1f ms, %.0f KB; %zu calls in %zu uploads): slowest call of each upload %.2f ms "
                    "[%.2f %.2f %.2f %.2f] (limit %.0f ms) %s\n",
                    during.name, spreadOf(uploads).median, picture.size() / 1024.0, calls, worst.size(), d.median,
                    d.low, d.q1, d.q3, d.high, kDuringLimitMs, d.median <= kDuringLimitMs ? "ok" : "MISSED");
        missed |= d.median > kDuringLimitMs;
    }
    // A deep page of the finished list as the app reaches it, each page after the one before it ("load more"):
    // row 240,000 of the large server's list against its first page, asked in alternation (median ratio under 2).
    constexpr double kDeepLimit = 2.0;
    constexpr int kDeepPage = 240000 / 20;
    const auto finishedPage = [&](httplib::Client& via, int number) {
        return large.get(via, "/traacom/orderlist",
                         {{"usercode", kUserCode}, {"start", std::to_string(number)}, {"length", "20"}, {"draw", "1"}});
    };
    {
        auto walker = large.client();
        const auto walkStart = Clock::now();
        for (int number = 0; number < kDeepPage; ++number) {
            if (!finishedPage(*walker, number)) {
                std::fprintf(report(), "the finished list failed at page %d\n", number);
                return 1;
            }
        }
        std::vector<double> deep;
        std::vector<double> first;
        std::vector<double> ratios;
        for (int rep = 0; rep < repetitions; ++rep) {
            const auto timed = [&](int number) {
                const auto start = Clock::now();
                return finishedPage(*walker, number) ? millisecondsSince(start) : -1.0;
            };
            const double a = rep % 2 ? timed(0) : -2;
            const double b = timed(kDeepPage);
            const double c = rep % 2 ? a : timed(0);
            if (b < 0 || c < 0) {
                std::fprintf(report(), "a finished page failed\n");
                return 1;
            }
            deep.push_back(b);
            first.push_back(c);
            ratios.push_back(b / c);
        }
        const Spread r = spreadOf(ratios);
        std::printf("\nfinished list, page %d of 20 (row %d) after the page before it: %.3f ms against %.3f ms for the "
                    "first page (%.1f s to walk to it); ratio %.2f [%.2f %.2f %.2f %.2f] (limit %.1f) %s\n",
                    kDeepPage, kDeepPage * 20, spreadOf(deep).median, spreadOf(first).median,
                    millisecondsSince(walkStart) / 1000, r.median, r.low, r.q1, r.q3, r.high, kDeepLimit,
                    r.median <= kDeepLimit ? "ok" : "MISSED");
        missed |= r.median > kDeepLimit;
    }
    std::printf("load average at the end: %s\n", load().constData());
    return missed ? 1 : 0;
}
