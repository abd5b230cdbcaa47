// An intruder on loopback: a web page in a local browser posting to the staff routes. Each attack must fail.
#include "DevServerClient.h"

#include "support/DevLedger.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

constexpr const char* kDemoPhone = "13800138000";

// A raw HTTP POST from the given loopback address (a browser's request as it goes on the wire); the status
// of the answer, 0 when none came.
int rawPost(int port, const QString& from, const QByteArray& path, const QList<QByteArray>& headers,
            const QByteArray& body)
{
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(from)))
        return -1;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return 0;
    QByteArray request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const QByteArray& header : headers)
        request += header + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    // "HTTP/1.1 200 OK"
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

} // namespace

TEST_F(DevServerTest, StaffRoutesAdmitOnlyTheStaffKeyWithoutAnOrigin)
{
    const testsupport::DevLedger ledger(server.databasePath());
    const qint64 before = ledger.balanceFen(QString::fromLatin1(kDemoPhone));
    const QString key = server.staffKey();
    ASSERT_EQ(key.size(), 64);
    EXPECT_EQ(QFile(server.dataDir() + QStringLiteral("/staff.key")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const QByteArray keyHeader = "X-Staff-Key: " + key.toLatin1();
    const QByteArray credit = R"({"userCode":"13800138000","amount":"100.00"})";
    const QByteArray json = "Content-Type: application/json";

    struct Case
    {
        const char* what;
        QString from;
        QList<QByteArray> headers;
        int status;
    };
    const QList<Case> cases = {
        {"a web page's text/plain POST from 127.0.0.2",
         QStringLiteral("127.0.0.2"),
         {"Content-Type: text/plain", "Origin: http://evil.example"},
         403},
        {"the same with JSON", QStringLiteral("127.0.0.2"), {json, "Origin: http://evil.example"}, 403},
        {"no key", QStringLiteral("127.0.0.1"), {json}, 403},
        {"a wrong key", QStringLiteral("127.0.0.1"), {json, "X-Staff-Key: " + QByteArray(64, '0')}, 403},
        {"the key with a foreign Origin", QStringLiteral("127.0.0.1"), {json, keyHeader, "Origin: null"}, 403},
        {"the key with a text body", QStringLiteral("127.0.0.2"), {"Content-Type: text/plain", keyHeader}, 415},
        {"the key with a form body",
         QStringLiteral("127.0.0.1"),
         {"Content-Type: application/x-www-form-urlencoded", keyHeader},
         415},
    };
    for (const Case& refused : cases) {
        EXPECT_EQ(rawPost(server.port(), refused.from, "/dev/ledger/credit", refused.headers, credit), refused.status)
            << refused.what;
    }
    EXPECT_EQ(ledger.balanceFen(QString::fromLatin1(kDemoPhone)), before) << "a refused request credited";

    // One door for every staff route, those to come included.
    for (const char* path : {"/dev/berth/leave", "/dev/order/record", "/ops/complain/reply", "/dev/no/such/route"})
        EXPECT_EQ(rawPost(server.port(), QStringLiteral("127.0.0.1"), path, {json}, "{}"), 403) << path;

    // The staff's own request passes, from any loopback address; the key holds across a restart.
    EXPECT_EQ(rawPost(server.port(), QStringLiteral("127.0.0.2"), "/dev/ledger/credit", {json, keyHeader}, credit),
              200);
    EXPECT_EQ(ledger.balanceFen(QString::fromLatin1(kDemoPhone)), before + 10000);
    advanceClock(0);
    EXPECT_EQ(server.staffKey(), key);
    server.staff("/dev/ledger/credit", {{"userCode", kDemoPhone}, {"amount", "1.00"}});
}
