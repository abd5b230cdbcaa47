/*
 * Builds one ArrearsModel from an order object of a list answer. Fields kept in their raw type are
 * copied as QJsonValue; display fields become text, with a missing key and null both giving the
 * empty text. Two fields get extra handling: the address also drops the literal texts "null" and
 * "<null>", and the creation time is turned into display text by LMTool.
 */
#include "parking/ArrearsModel.h"

#include "services/LMTool.h"
#include "services/ValueText.h"

namespace {

// Undefined, meaning a missing key, and null are treated alike, so both give the empty text; every
// other value goes through ValueText::text.
QString textOrEmpty(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("");
    return ValueText::text(value);
}

} // namespace

ArrearsModel ArrearsModel::initWithData(const QJsonObject& data)
{
    auto field = [&data](const char* key) { return data.value(QLatin1String(key)); };
    ArrearsModel order;
    order.userid = field("userid");
    order.arresrstatus = field("arresrstatus");
    order.berthcode = field("berthcode");
    order.plate = textOrEmpty(field("plate"));
    order.arrearprice = field("arrearprice");
    order.sectioncode = textOrEmpty(field("sectioncode"));
    order.sectionname = textOrEmpty(field("sectionname"));
    order.seationaddress = textOrEmpty(field("seationaddress"));
    // The address may arrive as a text that spells null; such texts are read as empty, the same as
    // a real null.
    if (order.seationaddress == QLatin1String("null") || order.seationaddress == QLatin1String("<null>"))
        order.seationaddress = QStringLiteral("");
    order.chargetimelength = textOrEmpty(field("chargetimelength"));
    order.orderstatus = field("orderstatus");
    order.applyactualduration = field("applyactualduration");
    order.payableprice = textOrEmpty(field("payableprice"));
    order.usercode = field("usercode");
    order.arrearsorderid = field("arrearsorderid");
    // A missing or null time would read as time 0 and show a day of 1970; it stays empty instead.
    const QJsonValue created = field("createtime");
    order.createtime = ValueText::isEmpty(created)
                           ? QStringLiteral("")
                           : LMTool::sharedServer().getShowDateWithTime(ValueText::text(created));
    order.ocode = field("ocode");
    // Unlike its neighbours, lengthtime goes straight through ValueText::text, so a missing or
    // null value is not forced to the empty text here.
    order.lengthtime = ValueText::text(field("lengthtime"));
    order.berthstarttime = textOrEmpty(field("berthstarttime"));
    order.berthendtime = textOrEmpty(field("berthendtime"));
    order.recordid = field("recordid");
    order.applytype = field("applytype");
    return order;
}
