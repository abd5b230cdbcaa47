/*
 * Builds the JSON bodies of the application server's answers. success, page and failure put their
 * values in the resultCode/resultMsg envelope, while tokenFailure uses code/msg keys instead.
 * Every one ends in json(), which sets the compact body with a UTF-8 JSON content type; no status
 * code is set here.
 */
#include "http/Envelope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

void Envelope::json(httplib::Response& response, const QJsonValue& body)
{
    QByteArray bytes;
    // A value that is neither array nor object falls to toObject(), which yields an empty object,
    // so the body becomes "{}".
    if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    response.set_content(bytes.toStdString(), "application/json;charset=UTF-8");
}

void Envelope::success(httplib::Response& response, const QJsonValue& data, const QString& message)
{
    QJsonObject body{{QStringLiteral("resultCode"), QString::fromLatin1(kSuccess)},
                     {QStringLiteral("resultMsg"), message},
                     {QStringLiteral("data"), data}};
    json(response, body);
}

void Envelope::page(httplib::Response& response, const QJsonArray& rows, qint64 total, const QString& draw)
{
    // A page is a success whose data holds the rows as aaData, the whole count as iTotalRecords
    // and the request's draw echoed back, with a fixed message.
    success(response,
            QJsonObject{{QStringLiteral("aaData"), rows},
                        {QStringLiteral("iTotalRecords"), total},
                        {QStringLiteral("draw"), draw}},
            QStringLiteral("查询成功"));
}

void Envelope::failure(httplib::Response& response, const char* code, const QString& message)
{
    QJsonObject body{{QStringLiteral("resultCode"), QString::fromLatin1(code)}, {QStringLiteral("resultMsg"), message}};
    json(response, body);
}

void Envelope::tokenFailure(httplib::Response& response)
{
    QJsonObject body{{QStringLiteral("code"), QString::fromLatin1(kTokenFailed)},
                     {QStringLiteral("msg"), QStringLiteral("登录已失效，请重新登录")}};
    json(response, body);
}

void Envelope::badParams(httplib::Response& response)
{
    failure(response, kBadParams, QStringLiteral("请求参数错误"));
}

// This shares kBadParams with badParams, so the two answers differ only in their message text.
void Envelope::badFormat(httplib::Response& response)
{
    failure(response, kBadParams, QStringLiteral("请求参数格式错误"));
}
