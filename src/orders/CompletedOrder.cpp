/*
 * Turns one server JSON object into a CompletedOrder and derives the history card's texts from its
 * status. Each field goes through textOrEmpty. recordtime is then passed to LMTool's display
 * formatter, and the two berth times are converted from epoch milliseconds. kindText, kindColor,
 * cardAmountLine and detailHeight all switch on statusValue, so a status they do not list falls to
 * their default branch.
 */
#include "orders/CompletedOrder.h"

#include <QDateTime>

#include "orders/OrderRowText.h"
#include "platform/Clock.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"

namespace {

QString textOrEmpty(const QJsonValue& value)
{
    // A missing key and a JSON null both become the empty text, so the later isEmpty checks treat
    // them alike; any other value becomes ValueText's text of it.
    return value.isUndefined() || value.isNull() ? QStringLiteral("") : ValueText::text(value);
}

// Milliseconds since 1970 as the device's local time; the empty text stays empty.
QString berthTime(const QString& millis)
{
    // Without this check, an absent time would be read as zero and shown as the 1970 epoch.
    if (millis.isEmpty())
        return millis;
    // The integer division drops the milliseconds: "1700000000999" gives 1700000000 seconds.
    const qint64 seconds = ValueText::integerValue(millis) / 1000;
    return QDateTime::fromSecsSinceEpoch(seconds, platform::Clock::timeZone())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString yuanText(const QString& amount)
{
    return OrderRowText::yuan(QJsonValue(amount));
}

} // namespace

CompletedOrder CompletedOrder::initWithData(const QJsonObject& data)
{
    auto field = [&data](const char* key) { return textOrEmpty(data.value(QLatin1String(key))); };
    CompletedOrder order;
    order.status = field("status");
    order.userid = field("userid");
    order.usercode = field("usercode");
    order.plate = field("plate");
    order.berthcode = field("berthcode");
    order.price = field("price");
    order.recordtime = field("recordtime");
    // An empty record time stays empty instead of being handed to the formatter.
    if (!order.recordtime.isEmpty())
        order.recordtime = LMTool::sharedServer().getShowDateWithTime(order.recordtime);
    order.sectionname = field("sectionname");
    order.seationaddress = field("seationaddress");
    order.actualprice = field("actualprice");
    order.prepaytimelength = field("prepaytimelength");
    order.ocode = field("ocode");
    order.otheruserid = field("otheruserid");
    order.otherusername = field("otherusername");
    order.ohterusercode = field("ohterusercode");
    order.berthstarttime = berthTime(field("berthstarttime"));
    order.berthendtime = berthTime(field("berthendtime"));
    return order;
}

int CompletedOrder::statusValue() const
{
    return ValueText::intValue(status);
}

QString CompletedOrder::kindText() const
{
    // Statuses 0 and 1 share the normal kind; any status not listed here gets the
    // automatic-payment kind.
    switch (statusValue()) {
    case 0:
    case 1:
        return QStringLiteral("正常清单");
    case 2:
        return QStringLiteral("退费清单");
    case 3:
        return QStringLiteral("续费清单");
    case 4:
        return QStringLiteral("超时清单");
    default:
        return QStringLiteral("自动付费清单");
    }
}

QColor CompletedOrder::kindColor() const
{
    // Only statuses 3 and 4 get a colour; every other status is drawn in black.
    switch (statusValue()) {
    case 3:
        return QColor(0xff, 0x66, 0x00);
    case 4:
        return QColor(0xff, 0x00, 0x00);
    default:
        return Qt::black;
    }
}

QString CompletedOrder::durationLine() const
{
    return QStringLiteral("泊车收费时长: %1小时").arg(OrderRowText::hours(QJsonValue(prepaytimelength)));
}

QString CompletedOrder::refundText() const
{
    // The negation is done on the amount in fen rather than on the text, so the sign flips without
    // any rounding.
    return Money::text(-Money::fen(price));
}

QString CompletedOrder::cardAmountLine() const
{
    // Status 2 shows the negated price and status 5 the plain price. Every other status shows
    // actualprice under a label picked by status; 1 and any unlisted value take the default label.
    switch (statusValue()) {
    case 0:
        return QStringLiteral("预付金额: %1元").arg(yuanText(actualprice));
    case 2:
        return QStringLiteral("退费金额: %1元").arg(refundText());
    case 3:
        return QStringLiteral("续费金额: %1元").arg(yuanText(actualprice));
    case 4:
        return QStringLiteral("补交金额: %1元").arg(yuanText(actualprice));
    case 5:
        return QStringLiteral("扣费金额: %1元").arg(yuanText(price));
    default:
        return QStringLiteral("付费金额: %1元").arg(yuanText(actualprice));
    }
}

int CompletedOrder::detailHeight() const
{
    const int value = statusValue();
    // Statuses 0, 1, 2 and 5 give 185; statuses 3 and 4, negatives and anything above 5 give 215.
    // For example, status 4 gives 215 and status 7 gives 215.
    return value >= 0 && value <= 5 && value != 3 && value != 4 ? 185 : 215;
}
