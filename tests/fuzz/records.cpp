// Every record built from server data, fed arbitrary JSON: building and reading must never fail, and each
// text field keeps the promise its record makes about missing keys, nulls and empty texts.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "map/BerthSection.h"
#include "map/LMParklotsForTAVL.h"
#include "parking/ArrearsModel.h"
#include "parking/Berth.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "wallet/LMGetFreePayPass.h"
#include "wallet/MebOverage.h"

namespace {

// A text field that reads a missing key or null as the empty text.
QString expectedOrEmpty(const QJsonObject& data, const char* key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() ? QString() : ValueText::text(value);
}

void check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

void readAll(const QJsonObject& data)
{
    const BerthSection section = BerthSection::initWithData(data);
    for (const BerthRule& rule : section.rules) {
        Money::fen(rule.hourfee);
        Money::parseFen(rule.maxfee, Money::Rounding::Down);
        ValueText::integerValue(rule.districttype);
    }
    const LMParklotsForTAVL lot = LMParklotsForTAVL::initWithData(data);
    ValueText::text(lot.curPrice);
    const Berth berth = Berth::initWithData(data);
    check(berth.rules.size() == section.rules.size());
    const MebOverage balance = MebOverage::initWithData(data);
    Money::text(Money::fen(balance.overageprice));

    const LMGetFreePayPass state = LMGetFreePayPass::initWithData(data);
    check(!state.userCode.isNull() && state.userCode == ValueText::text(data.value(QLatin1String("userCode"))));
    check(!state.freeMoney.isNull() && state.freeMoney == ValueText::text(data.value(QLatin1String("freeMoney"))));
    const qint64 limit = Money::fen(state.freeMoney, Money::Rounding::Down);
    // An amount equal to the limit passes exactly when the rule is on.
    check(state.allowsWithoutPassword(limit) == (ValueText::integerValue(state.isFreePassword) != 0));
    Money::groupedText(limit);

    const ArrearsModel order = ArrearsModel::initWithData(data);
    // Missing or null reads as the empty text, which is still a text (never none).
    check(!order.plate.isNull() && order.plate == expectedOrEmpty(data, "plate"));
    check(!order.seationaddress.isNull() && order.seationaddress != QLatin1String("<null>") &&
          order.seationaddress != QLatin1String("null"));
    // lengthtime keeps "(null)" for a missing key and "<null>" for null; an explicit empty text stays empty.
    check(!order.lengthtime.isNull() && order.lengthtime == ValueText::text(data.value(QLatin1String("lengthtime"))));
    Money::fen(order.arrearprice);
    ValueText::integerValue(order.applyactualduration);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), int(size)));
    if (document.isObject()) {
        readAll(document.object());
    } else if (document.isArray()) {
        for (const QJsonValue& element : document.array())
            readAll(element.toObject());
    }
    return 0;
}
