#include "map/LMParklotsForTAVL.h"

#include "services/ValueText.h"

QJsonValue LMParklotsForTAVL::freeText()
{
    static const QJsonValue free(QStringLiteral("免费"));
    return free;
}

LMParklotsForTAVL LMParklotsForTAVL::initWithData(const QJsonObject& data)
{
    LMParklotsForTAVL lot;
    lot.imageName = QStringLiteral("nearby/icon_location");
    lot.curPrice = data.value(QStringLiteral("sectionprice"));
    lot.emptyNum = ValueText::intValue(data.value(QStringLiteral("emptyberth")));
    lot.totalNum = ValueText::intValue(data.value(QStringLiteral("berthnum")));
    lot.name = data.value(QStringLiteral("sectionname"));
    lot.code = data.value(QStringLiteral("sectioncode"));
    lot.address = data.value(QStringLiteral("seationaddress"));
    lot.lat = floatValue(data.value(QStringLiteral("lat")));
    lot.lon = floatValue(data.value(QStringLiteral("lng")));
    return lot;
}
