// The staff routes, posted over cpp-httplib's client: apart from DevServerProcess.cpp, so that a program that
// only starts the server (the screen tour) does not load that library and the TLS set-up it makes on loading.
#include "DevServerProcess.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include <httplib.h>

namespace testsupport {

QJsonObject DevServerProcess::staff(const char* path, const QJsonObject& body) const
{
    httplib::Client client("127.0.0.1", m_port);
    const httplib::Result result = client.Post(
        path, staffHeaders(), QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    EXPECT_TRUE(result && result->status == 200) << path;
    const QJsonObject answer =
        result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
    EXPECT_EQ(answer.value(QStringLiteral("resultCode")).toString(), QStringLiteral("000000"))
        << path << ": " << answer.value(QStringLiteral("resultMsg")).toString().toStdString();
    return answer.value(QStringLiteral("data")).toObject();
}

} // namespace testsupport
