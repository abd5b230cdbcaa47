#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace httplib {
struct Response;
}

// The application server's result envelope. Every answer is HTTP 200 with a JSON object: the app reads
// the body only.
//   success: {"resultCode":"000000","resultMsg":msg,"data":data}
//   failure: {"resultCode":code,"resultMsg":msg}, msg in Chinese for the user
//   a token that fails the check: {"code":"100002","msg":msg}
class Envelope
{
public:
    static constexpr const char* kSuccess = "000000";
    static constexpr const char* kBadParams = "100001";   // missing or malformed parameters
    static constexpr const char* kTokenFailed = "100002"; // sent as "code", never as "resultCode"
    static constexpr const char* kRefused = "100003";     // a well-formed request the rules refuse
    static constexpr const char* kNotFound = "100004";    // no such user, berth or method
    static constexpr const char* kServerError = "999999";

    static void success(httplib::Response& response, const QJsonValue& data, const QString& message);
    static void failure(httplib::Response& response, const char* code, const QString& message);
    static void tokenFailure(httplib::Response& response);
    // The one answer to parameters that are missing or out of range, and to a body that cannot be read.
    static void badParams(httplib::Response& response);
    static void badFormat(httplib::Response& response);
    // A successful page of a list: its rows, the list's whole length and the "draw" the request sent.
    static void page(httplib::Response& response, const QJsonArray& rows, qint64 total, const QString& draw);

    // Writes any JSON value as the compact UTF-8 body.
    static void json(httplib::Response& response, const QJsonValue& body);
};
