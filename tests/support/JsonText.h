#pragma once

#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

// A JSON object from its text; an empty object when the text is not one (a broken fixture shows up
// as missing fields).
inline QJsonObject jsonObject(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace testsupport
