#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What the map server's search and route answers share: the key every request carries and the
// {"status":"1"} / {"status":"0","info":...} envelope.
namespace platform::mapWire {

QByteArray keyQuery(); // "key=<CHENGLAN_MAP_KEY>"

// The answer's object when its status is "1"; otherwise false with the failure text.
bool readAnswer(const QByteArray& body, QJsonObject* root, QString* error);

QString noAnswer();      // the server could not be reached
QString badAnswer();     // the answer is not what the server sends
QString invalidParams(); // the request was refused before sending

} // namespace platform::mapWire
