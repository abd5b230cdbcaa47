// The pricing fed arbitrary berths: the first byte is the hour count, the rest a berth as JSON.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"
#include "services/ValueText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    // Hours up to 255 and a few dozen rules keep a run short; longer stays only repeat the same steps.
    const int hours = bytes[0];
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes + 1), int(size - 1)));
    if (!document.isObject())
        return 0;
    Berth berth = Berth::initWithData(document.object());
    if (berth.rules.size() > 64)
        berth.rules.resize(64);

    static const QTimeZone zone("Asia/Shanghai");
    static const QDateTime now(QDate(2026, 12, 12), QTime(12, 0), zone);
    const BerthRulePricing::Result r = BerthRulePricing::price(berth, hours, now);
    if (r.valid) {
        // Both times are in the standard form, and the stay never ends before it starts.
        const QDateTime start = BerthRulePricing::dateWithText(r.startBillingTime, zone);
        const QDateTime end = BerthRulePricing::dateWithText(r.endBillingTime, zone);
        const QDateTime entry = BerthRulePricing::dateWithText(berth.inBerthTime.toString(), zone);
        if (!start.isValid() || !end.isValid() || start < entry || end < entry.addSecs(qint64(hours) * 3600))
            __builtin_trap();
    } else if (!r.startBillingTime.isEmpty() || r.amountFen != 0) {
        __builtin_trap();
    }
    BerthRulePricing::hourLimit(ValueText::text(berth.inBerthTime), 1, now);
    BerthRulePricing::hourLimit(ValueText::text(berth.preEndTime), 1, now);
    return 0;
}
