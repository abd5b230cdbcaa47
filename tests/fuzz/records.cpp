// Every record built from server data, fed arbitrary JSON: building and reading must never fail.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "map/BerthSection.h"
#include "map/LMParklotsForTAVL.h"
#include "parking/ArrearsModel.h"
#include "parking/Berth.h"
#include "parking/LMGetFreePayPass.h"
#include "parking/MebOverage.h"
#include "services/Money.h"
#include "services/ValueText.h"

namespace {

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
    if (berth.rules.size() != section.rules.size())
        __builtin_trap();
    const MebOverage balance = MebOverage::initWithData(data);
    Money::text(Money::fen(balance.overageprice));
    const LMGetFreePayPass state = LMGetFreePayPass::initWithData(data);
    if (state.userCode.isNull() || state.freeMoney.isNull())
        __builtin_trap(); // always a text, "(null)" at least
    const qint64 limit = Money::fen(state.freeMoney, Money::Rounding::Down);
    if (state.allowsWithoutPassword(limit) != (ValueText::integerValue(state.isFreePassword) != 0))
        __builtin_trap(); // an amount equal to the limit passes exactly when the rule is on
    Money::groupedText(limit);
    const ArrearsModel order = ArrearsModel::initWithData(data);
    if (order.plate.isNull() || order.seationaddress == QLatin1String("<null>") || order.lengthtime.isEmpty())
        __builtin_trap(); // the empty text, never none; lengthtime is "(null)" at least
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
