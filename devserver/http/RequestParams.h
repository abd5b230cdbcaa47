#pragma once

#include <QHash>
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

private:
    QHash<QString, QString> m_values;
};
