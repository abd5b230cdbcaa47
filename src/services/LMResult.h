#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>

// The outcome of one request: code 0 is success, otherwise the failure code; explain is the text
// for the user; data the payload (none until one arrives).
class LMResult
{
public:
    int code = 0;
    QString explain = QStringLiteral("");
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
};

// 0 sends the parameters in the query string (GET), 1 as a JSON object body (POST).
using LMRequestType = unsigned;
inline constexpr LMRequestType LMRequestTypeGET = 0;
inline constexpr LMRequestType LMRequestTypePOST = 1;

using LMRequestCompletedBlock = std::function<void(const QJsonValue& data, int code, const QString& explain)>;
using LMRequestFailedBlock = std::function<void(const QString& explain)>;
