/*
 * Reads the map server's JSON answer envelope and supplies the key query and failure texts that
 * PlaceSearch uses.
 */
#include "platform/PlaceSearchWire.h"

#include <QJsonDocument>
#include <QUrl>

#include "platform/Config.h"

namespace platform::mapWire {

QByteArray keyQuery()
{
    return "key=" + QUrl::toPercentEncoding(Config::shared().mapKey());
}

bool readAnswer(const QByteArray& body, QJsonObject* root, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    // Invalid JSON and a top level that is not an object both fail the same way.
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        *error = badAnswer();
        return false;
    }
    *root = document.object();
    const QString status = root->value(QStringLiteral("status")).toString();
    // Only status "1" is success, and root stays filled for the caller to read.
    if (status == QLatin1String("1"))
        return true;
    // The server's info text is used only with status "0"; any other status, or an empty info,
    // gives the generic bad-answer text.
    const QString info = root->value(QStringLiteral("info")).toString();
    *error = status == QLatin1String("0") && !info.isEmpty() ? info : badAnswer();
    return false;
}

QString noAnswer()
{
    return QStringLiteral("网络连接失败，请稍后再试");
}

QString badAnswer()
{
    return QStringLiteral("地图服务返回的数据有误");
}

QString invalidParams()
{
    return QStringLiteral("INVALID_PARAMS");
}

} // namespace platform::mapWire
