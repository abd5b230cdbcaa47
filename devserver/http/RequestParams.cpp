#include "http/RequestParams.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

namespace {

QString paramText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    default:
        return QString();
    }
}

} // namespace

std::optional<RequestParams> RequestParams::read(const httplib::Request& request)
{
    RequestParams params;
    if (request.method == "POST") {
        // Qt's reader drops a byte order mark that starts a string, so that a value would read other than sent
        // (a mark before an amount unseen). Written as its escape the mark is kept; outside a string the
        // escape is no JSON, as the mark is none.
        QByteArray body = QByteArray::fromStdString(request.body);
        body.replace("\xEF\xBB\xBF", "\\uFEFF");
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isNull() || it.value().isUndefined())
                continue;
            params.m_values.insert(it.key(), paramText(it.value()));
            if (!it.value().isString())
                params.m_notText.insert(it.key());
        }
        return params;
    }
    for (const auto& [key, value] : request.params)
        params.m_values.insert(QString::fromStdString(key), QString::fromStdString(value));
    return params;
}

std::optional<QString> RequestParams::text(const QString& key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd() || m_notText.contains(key))
        return std::nullopt;
    return *found;
}
