#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace httplib {
struct Request;
}

// The parameters of an application-server call: the query of a GET, the JSON object body of a POST.
// Values are read as texts (a JSON number as its decimal text, true/false as 1/0).
class RequestParams
{
public:
    // None when a POST body is not a JSON object.
    static std::optional<RequestParams> read(const httplib::Request& request);

    bool has(const QString& key) const { return m_values.contains(key); }
    QString value(const QString& key) const { return m_values.value(key); }
    // The value only when it was sent as text (a query value, a JSON string): none for a JSON number or
    // true/false, for readers that take no other form (amounts).
    std::optional<QString> text(const QString& key) const;

private:
    QHash<QString, QString> m_values;
    QSet<QString> m_notText; // keys whose JSON value was a number or true/false
};
