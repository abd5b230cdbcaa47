// Arbitrary bytes as a server's user dictionary: building the record, its stored dictionary and the way back
// must neither crash nor change a value.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/LMJson.h"
#include "services/LMUserInfo.h"

namespace {

void roundTrip(const LMUserInfo& record)
{
    const QJsonObject dict = LMJson::dictWithNSObject(record);
    LMUserInfo back;
    LMJson::objectWithNSDictionary(dict, back);
    if (LMJson::dictWithNSObject(back) != dict)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonValue parsed = LMJson::dictWithNSData(bytes);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (parsed.isObject() != document.isObject())
        std::abort();
    if (!parsed.isObject())
        return 0;
    const QJsonObject object = parsed.toObject();

    LMUserInfo record = LMUserInfo::initWithData(object);
    if (record.usertype != 0 || record.msgpWd.isUndefined() || record.msgpWd.isNull())
        std::abort();
    record.setToken(QString::fromUtf8(bytes.left(16)));
    roundTrip(record);

    // The same bytes read as a stored dictionary.
    LMUserInfo stored;
    LMJson::objectWithNSDictionary(object, stored);
    roundTrip(stored);
    return 0;
}
