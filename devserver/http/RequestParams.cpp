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
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isNull() || it.value().isUndefined())
                continue;
            params.m_values.insert(it.key(), paramText(it.value()));
        }
        return params;
    }
    for (const auto& [key, value] : request.params)
        params.m_values.insert(QString::fromStdString(key), QString::fromStdString(value));
    return params;
}
