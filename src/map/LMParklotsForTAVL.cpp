#include "map/LMParklotsForTAVL.h"

#include <QCborMap>
#include <QCborValue>

#include <array>

#include "services/ValueText.h"

namespace {

// A lot's keys in the order a JSON object keeps its keys (sorted).
enum Key { BerthNum, EmptyBerth, Lat, Lng, SeationAddress, SectionCode, SectionName, SectionPrice, KeyCount };
constexpr std::array<QLatin1StringView, KeyCount> kKeyTexts{
    QLatin1StringView("berthnum"),    QLatin1StringView("emptyberth"),     QLatin1StringView("lat"),
    QLatin1StringView("lng"),         QLatin1StringView("seationaddress"), QLatin1StringView("sectioncode"),
    QLatin1StringView("sectionname"), QLatin1StringView("sectionprice"),
};

// The value of one key. An object with exactly these keys holds each at its place among them: the
// key found there is checked and its value read in place, which costs a fraction of a search; any
// other object is searched.
QJsonValue field(const QJsonObject& data, const QCborMap& sameData, Key key)
{
    static const std::array<QCborValue, KeyCount> keys = [] {
        std::array<QCborValue, KeyCount> made;
        for (int i = 0; i < KeyCount; ++i)
            made[i] = QCborValue(kKeyTexts[i]);
        return made;
    }();
    if (data.size() == KeyCount && (sameData.constBegin() + key).key() == keys[key])
        return (data.constBegin() + key).value();
    return data.value(kKeyTexts[key]);
}

} // namespace

QJsonValue LMParklotsForTAVL::freeText()
{
    static const QJsonValue free(QStringLiteral("免费"));
    return free;
}

LMParklotsForTAVL LMParklotsForTAVL::initWithData(const QJsonObject& data)
{
    // The same object as its container, whose keys compare without being copied into texts.
    const QCborMap sameData = QCborMap::fromJsonObject(data);
    LMParklotsForTAVL lot;
    lot.imageName = QStringLiteral("nearby/icon_location");
    lot.curPrice = field(data, sameData, SectionPrice);
    lot.emptyNum = ValueText::intValue(field(data, sameData, EmptyBerth));
    lot.totalNum = ValueText::intValue(field(data, sameData, BerthNum));
    lot.name = field(data, sameData, SectionName);
    lot.code = field(data, sameData, SectionCode);
    lot.address = field(data, sameData, SeationAddress);
    lot.lat = floatValue(field(data, sameData, Lat));
    lot.lon = floatValue(field(data, sameData, Lng));
    return lot;
}
