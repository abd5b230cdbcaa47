// Clients that hold the server up: heads sent a line at a time, floods of headers, a stop while they hang on,
// and a refused request whose body hides another. Each must cost the server little and leave others served.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "files/FileRoutes.h"
#include "http/AnswerBudget.h"
#include "http/GuardedServer.h"
#include "support/Wait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A plain loopback connection, written and read by hand.
class RawConnection
{
public:
    // A receive buffer given (in bytes) bounds what the kernel takes in for a client that reads slowly.
    explicit RawConnection(int port, int receiveBuffer = 0)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket >= 0 && receiveBuffer > 0)
            ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~RawConnection()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return m_socket >= 0; }

    // All of the bytes, or false once the server no longer takes them.
    bool send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
            m_sent += n;
        }
        return true;
    }
    qint64 sent() const { return m_sent; }

    // Reads what comes within the time; true when the server has ended the connection (closed or reset).
    bool readUntilClosed(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            pollfd readable{m_socket, POLLIN, 0};
            if (::poll(&readable, 1, int(qMin<qint64>(deadline.remainingTime(), 100))) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return true;
            m_received.append(buffer, n);
        }
        return false;
    }
    const QByteArray& received() const { return m_received; }

    // Takes at most `bytes` of what has arrived and drops them; false once the server has ended the connection.
    bool drop(size_t bytes)
    {
        char buffer[16 * 1024];
        const ssize_t n = ::recv(m_socket, buffer, std::min(bytes, sizeof(buffer)), MSG_DONTWAIT);
        m_dropped += std::max<ssize_t>(n, 0);
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
    }
    qint64 dropped() const { return m_dropped; }

private:
    int m_socket = -1;
    qint64 m_sent = 0;
    qint64 m_dropped = 0;
    QByteArray m_received;
};

// Resident memory of a process, in KiB ("VmRSS" or the peak "VmHWM").
qint64 memoryKiB(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// The PNG padded to exactly `size` bytes with a private chunk before its end, as another encoder might write it.
QByteArray pngOfSize(const QByteArray& png, qsizetype size)
{
    constexpr qsizetype kChunkFrame = 12; // length, type, CRC
    const QByteArray type = "paDd";       // ancillary, private, safe to copy
    const QByteArray data(size - png.size() - kChunkFrame, '\0');
    quint32 crc = 0xffffffffu;
    for (const char byte : type + data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, sizeof(bytes));
    };
    const QByteArray chunk = bigEndian(quint32(data.size())) + type + data + bigEndian(crc);
    QByteArray padded = png;
    return padded.insert(png.size() - kChunkFrame, chunk); // before IEND
}

// Connections that each send the start of a request and then a little more every second, for longer than
// any server should wait.
class Drips
{
public:
    static constexpr int kDrops = 12;
    static inline const QByteArray kHead = "GET /pages/value.html HTTP/1.1\r\nHost: x\r\n";
    static inline const QByteArray kBody = "POST /xq-app-inf/user/login HTTP/1.1\r\nHost: x\r\n"
                                           "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{";

    Drips(int port, int count, const QByteArray& start, const QByteArray& drop)
    {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this, port, start, drop] {
                RawConnection connection(port);
                if (!connection.isOpen() || !connection.send(start)) {
                    ++m_connected;
                    return;
                }
                ++m_connected;
                for (int n = 0; n < kDrops && !m_done; ++n) {
                    // The server ending the connection (with an answer or without) ends the drip.
                    if (connection.readUntilClosed(1000) || !connection.send(drop)) {
                        ++m_cutOff;
                        return;
                    }
                }
            });
        }
        QDeadlineTimer deadline(5000);
        while (m_connected < count && !deadline.hasExpired())
            std::this_thread::yield();
    }
    ~Drips()
    {
        m_done = true;
        for (auto& thread : m_threads)
            thread.join();
    }

    // Waits for every drip to end; how many the server cut off before their requests were done.
    int cutOff()
    {
        for (auto& thread : m_threads)
            thread.join();
        m_threads.clear();
        return m_cutOff;
    }

private:
    std::vector<std::thread> m_threads;
    std::atomic<int> m_connected{0};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_cutOff{0};
};

// Connections that each send the same requests at once and then read their answers slowly, a little at a time
// (at most `eachTurn` bytes every 10 ms), until they are stopped or the server ends them.
class SlowReaders
{
public:
    SlowReaders(int port, int count, const QByteArray& requests, size_t eachTurn = 16 * 1024)
    {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this, port, requests, eachTurn] {
                RawConnection connection(port, 16 * 1024);
                if (!connection.isOpen() || !connection.send(requests))
                    return;
                std::unique_lock lock(m_mutex);
                bool answering = false;
                while (!m_stop.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stopping; })) {
                    if (!connection.drop(eachTurn))
                        return;
                    if (!answering && connection.dropped() > 0) {
                        answering = true;
                        ++m_answering;
                    }
                }
            });
        }
    }
    ~SlowReaders()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stop.notify_all();
        for (auto& thread : m_threads)
            thread.join();
    }
    SlowReaders(const SlowReaders&) = delete;
    SlowReaders& operator=(const SlowReaders&) = delete;

    // Whether every connection has begun to receive its answers.
    bool allAnswering() const { return m_answering == int(m_threads.size()); }

private:
    std::vector<std::thread> m_threads;
    std::atomic<int> m_answering{0};
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
};

// A download of a file server's file as a raw request, signed by the header given.
QByteArray downloadRequest(const QString& name, const httplib::Headers& signature)
{
    QByteArray request = "GET /xq-file-server/download.do?file=" + name.toUtf8() + " HTTP/1.1\r\nHost: x\r\n";
    for (const auto& [header, value] : signature)
        request += QByteArray::fromStdString(header + ": " + value + "\r\n");
    return request + "\r\n";
}

// Everyone else is still answered, sooner than a slow client would let its worker go if the server gave it
// the time it gives when not pressed (unpressedMs): a second short of that limit is what a loaded machine
// may take to answer.
void answeredAtOnce(int port, int unpressedMs)
{
    for (int i = 0; i < 3; ++i) {
        httplib::Client other("127.0.0.1", port);
        other.set_read_timeout(std::chrono::milliseconds(unpressedMs - 1000));
        const auto answer = other.Get("/pages/protocol.html");
        ASSERT_TRUE(answer) << "no answer while slow clients hang on: " << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
    }
}

} // namespace

TEST_F(DevServerTest, SlowHeadsNeitherStallOthersNorHangOn)
{
    // More than the server has workers.
    constexpr int kSlow = GuardedServer::kWorkers + 16;
    Drips drips(server.port(), kSlow, Drips::kHead, "X-Drip: 1\r\n");
    answeredAtOnce(server.port(), GuardedServer::kHeadMs);
    // And each slow head is cut off long before it would end.
    EXPECT_EQ(drips.cutOff(), kSlow);
}

TEST_F(DevServerTest, SlowBodiesDoNotStallOthers)
{
    const Drips drips(server.port(), GuardedServer::kWorkers + 16, Drips::kBody, " ");
    answeredAtOnce(server.port(), GuardedServer::kRequestMs);
}

TEST_F(DevServerTest, ABodyWithoutLengthIsRefusedAtOnce)
{
    // Neither a length nor chunks: the body could only end when the client closes, so it is never waited for.
    for (const char* method : {"POST", "PUT", "PATCH"}) {
        RawConnection connection(server.port());
        connection.send(QByteArray(method) +
                        " /xq-app-inf/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n\r\n");
        EXPECT_TRUE(connection.readUntilClosed(3000)) << method << ": the connection stayed open";
        EXPECT_TRUE(connection.received().startsWith("HTTP/1.1 411"))
            << method << ": " << connection.received().left(200).data();
    }

    // More of them than the server has workers, each sending nothing more: the others are still served.
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < GuardedServer::kWorkers + 16; ++i) {
        silent.push_back(std::make_unique<RawConnection>(server.port()));
        silent.back()->send("POST /xq-app-inf/user/login HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    answeredAtOnce(server.port(), GuardedServer::kRequestMs);
}

TEST_F(DevServerTest, AnswersNobodyReadsNeitherStallOthersNorFillMemory)
{
    // An avatar near the largest the file server keeps.
    const QByteArray png = noisePng(800);
    ASSERT_GT(png.size(), 1800 * 1024);
    ASSERT_LT(png.size(), FileRoutes::kMaxImageBytes);
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const httplib::Headers signature = xToken(DemoData::kUser, token);
    const httplib::MultipartFormDataItems items{{"file", png.toStdString(), "13800138000_big.png", "image/png"}};
    const QJsonObject uploaded = parse(client->Post("/xq-file-server/upload.do", signature, items));
    ASSERT_EQ(uploaded.value(QStringLiteral("code")).toString(), QStringLiteral("00"));

    // Twice as many connections as workers, each asking for it twenty times over and reading nothing.
    const QByteArray download = downloadRequest(QStringLiteral("13800138000_big.png"), signature);
    const qint64 peakBefore = memoryKiB(server.processId(), "VmHWM");
    ASSERT_GT(peakBefore, 0);
    std::vector<std::unique_ptr<RawConnection>> deaf;
    for (int i = 0; i < GuardedServer::kWorkers * 2; ++i) {
        deaf.push_back(std::make_unique<RawConnection>(server.port()));
        deaf.back()->send(download.repeated(20));
    }
    answeredAtOnce(server.port(), GuardedServer::kWriteMs);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer's allocator keeps what is freed for a while, by design
    const qint64 peakAfter = memoryKiB(server.processId(), "VmHWM");
    EXPECT_LT(peakAfter - peakBefore, 100 * 1024) << peakBefore << " KiB before, " << peakAfter << " KiB after";
#endif
}

TEST_F(DevServerTest, SlowDownloadsOfSomeAccountsLeaveOthersAnswered)
{
    // A picture of exactly the largest size kept, downloaded slowly over and over by other accounts: a few
    // connections each, or one each from many accounts.
    const QByteArray png = pngOfSize(noisePng(800), FileRoutes::kMaxImageBytes);
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const httplib::Headers signature = xToken(DemoData::kUser, token);
    const QString big = DemoData::kUser + QStringLiteral("_big.png");
    const httplib::MultipartFormDataItems items{{"file", png.toStdString(), big.toStdString(), "image/png"}};
    ASSERT_EQ(parse(client->Post("/xq-file-server/upload.do", signature, items)).value(QStringLiteral("code")),
              QStringLiteral("00"));
    const qint64 peakBefore = memoryKiB(server.processId(), "VmHWM");
    ASSERT_GT(peakBefore, 0);

    QList<httplib::Headers> hoggers;
    struct Case
    {
        int accounts;
        int readersEach;
    };
    for (const Case& slow : {Case{8, 1}, Case{8, 4}, Case{16, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1 accounts, %2 slow downloads each")
                         .arg(slow.accounts)
                         .arg(slow.readersEach)
                         .toStdString());
        while (hoggers.size() < slow.accounts) {
            const QString hogger = QStringLiteral("139000000%1").arg(10 + hoggers.size());
            const QString hoggerToken = registerUser(hogger, QStringLiteral("654321"));
            ASSERT_FALSE(hoggerToken.isEmpty());
            hoggers.append(xToken(hogger, hoggerToken));
        }
        // Read slowly enough that each answer is under way for the whole test.
        std::vector<std::unique_ptr<SlowReaders>> readers;
        for (int i = 0; i < slow.accounts; ++i)
            readers.push_back(std::make_unique<SlowReaders>(server.port(), slow.readersEach,
                                                            downloadRequest(big, hoggers[i]).repeated(20), 1024));
        const auto allAnswering = [&] {
            return std::all_of(readers.begin(), readers.end(), [](const auto& each) { return each->allAnswering(); });
        };
        EXPECT_TRUE(testsupport::waitUntil(allAnswering, 20000)) << "the slow downloads were not all under way";

        // Another user's avatar and the large picture are answered every time.
        int answered = 0;
        QStringList others;
        for (int i = 0; i < 40; ++i) {
            const QString name = i % 8 == 7 ? big : DemoData::kAvatarName;
            const auto answer = client->Get("/xq-file-server/download.do?file=" + name.toStdString(), signature);
            if (answer && answer->status == 200)
                ++answered;
            else
                others.append(name + u' ' + (answer ? QString::number(answer->status) : QStringLiteral("no answer")));
        }
        EXPECT_EQ(answered, 40) << others.join(QStringLiteral(", ")).toStdString();
    }
#ifndef __SANITIZE_ADDRESS__ // the sanitizer's allocator keeps what is freed for a while, by design
    // The slow answers keep in memory the part being sent, not the picture.
    const qint64 peakAfter = memoryKiB(server.processId(), "VmHWM");
    EXPECT_LT(peakAfter - peakBefore, AnswerBudget::kMaxBytes / 1024)
        << peakBefore << " KiB before, " << peakAfter << " KiB after";
#endif
}

TEST_F(DevServerTest, HeaderFloodsAreRefusedUnread)
{
    const QByteArray start = "GET /pages/protocol.html HTTP/1.1\r\nHost: x\r\n";
    struct Case
    {
        const char* what;
        QByteArray head;
    };
    const QList<Case> cases = {
        {"too many headers", start + QByteArray("X-F: 1\r\n").repeated(1000) + "\r\n"},
        {"one long header", start + "X-Long: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n"},
    };
    for (const Case& refused : cases) {
        RawConnection connection(server.port());
        connection.send(refused.head);
        EXPECT_TRUE(connection.readUntilClosed(5000)) << refused.what;
        EXPECT_TRUE(connection.received().startsWith("HTTP/1.1 431"))
            << refused.what << ": " << connection.received().left(200).data();
    }

    // A head without end: the server stops reading it, and its memory stays where it was.
    const qint64 peakBefore = memoryKiB(server.processId(), "VmHWM");
    ASSERT_GT(peakBefore, 0);
    constexpr qint64 kFlood = 64 * 1024 * 1024;
    RawConnection flood(server.port());
    std::thread sender([&] {
        const QByteArray lines = QByteArray("X-F: 1\r\n").repeated(8192);
        if (flood.send(start))
            while (flood.sent() < kFlood && flood.send(lines)) {
            }
    });
    const bool ended = flood.readUntilClosed(10000);
    sender.join();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(flood.received().isEmpty() || flood.received().startsWith("HTTP/1.1 431"))
        << flood.received().left(200).data();
    EXPECT_LT(flood.sent(), kFlood) << "the server read the whole flood";
    const qint64 peakAfter = memoryKiB(server.processId(), "VmHWM");
    EXPECT_LT(peakAfter - peakBefore, 32 * 1024) << peakBefore << " KiB before, " << peakAfter << " KiB after";

    EXPECT_SUCCESS(post("/user/login", {{"usercode", "13800138000"}, {"password", "123456"}, {"type", "1"}}));
}

TEST_F(DevServerTest, AStopEndsSlowClientsAtOnce)
{
    Drips drips(server.port(), 8, Drips::kHead, "X-Drip: 1\r\n");
    // Also one that sent its head and only part of its body, and one idle between requests.
    RawConnection halfBody(server.port());
    halfBody.send("POST /xq-app-inf/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  "Content-Length: 1000\r\n\r\n{\"usercode\":");
    RawConnection idle(server.port());
    idle.send("GET /pages/protocol.html HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_FALSE(idle.readUntilClosed(300));
    ASSERT_TRUE(idle.received().startsWith("HTTP/1.1 200")) << idle.received().left(200).data();

    EXPECT_TRUE(server.terminate(2000)) << "SIGTERM did not end the server in time, or it failed";
}

TEST_F(DevServerTest, ARefusedBodyIsNeverReadAsTheNextRequest)
{
    const QByteArray hidden = "GET /pages/value.html HTTP/1.1\r\nHost: x\r\n\r\n";
    struct Case
    {
        const char* what;
        QByteArray head;
        const char* status;
    };
    const QList<Case> cases = {
        {"a staff route without the key",
         "POST /dev/ledger/credit HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
             QByteArray::number(hidden.size()) + "\r\n\r\n",
         "HTTP/1.1 403"},
        {"a body beyond the bound",
         "POST /xq-app-inf/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 100000000\r\n\r\n",
         "HTTP/1.1 413"},
    };
    for (const Case& refused : cases) {
        RawConnection connection(server.port());
        connection.send(refused.head + hidden);
        EXPECT_TRUE(connection.readUntilClosed(3000)) << refused.what << ": the connection stayed open";
        EXPECT_TRUE(connection.received().startsWith(refused.status))
            << refused.what << ": " << connection.received().left(200).data();
        EXPECT_EQ(connection.received().count("HTTP/1.1 "), 1) << refused.what << ": the hidden request was answered";
    }
}
