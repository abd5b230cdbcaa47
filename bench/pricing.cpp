// Pricing a 72-hour stay over four rules, as a stepper tap recomputes it, against pricing one hour of the
// same berth. Target: the 72 hours cost at most twice the one hour: a tap at the stepper's top costs about
// what one at its bottom does, each hour's share being small beside the reading of the rules and the time
// zone; the program exits non-zero when it is over.
// Method: both sides in one process, interleaved (31 rounds of 200 prices after 3 rounds of warm-up; the
// side going first alternates); the median of the per-round ratios and its 10th-90th percentile spread are
// printed.
// Run: build/release/bench/bench_pricing
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "MapBenchSupport.h"
#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"

int main()
{
    const Berth berth = Berth::initWithData(QJsonDocument::fromJson(R"({
        "inBerthTime": "2026-12-12 06:30:00",
        "rules": [
            {"rulesstarttime": "2020-01-01 00:00:00", "rulesendtime": "2020-01-01 07:00:00", "hourfee": "0"},
            {"rulesstarttime": "2020-01-01 07:30:00", "rulesendtime": "2020-01-01 12:00:00", "hourfee": "2",
             "maxfee": "10", "districttype": 1, "firsthourfee": "5"},
            {"rulesstarttime": "2020-01-01 12:00:00", "rulesendtime": "2020-01-01 20:00:00", "hourfee": "3",
             "maxfee": "20"},
            {"rulesstarttime": "2020-01-01 20:00:00", "rulesendtime": "2020-01-01 23:59:00", "hourfee": "1"}
        ]})")
                                                .object());
    const QDateTime now(QDate(2026, 12, 12), QTime(12, 0), QTimeZone("Asia/Shanghai"));
    qint64 fen = 0; // kept, so that no price is left uncomputed
    const mapbench::Ratio ratio =
        mapbench::compare([&] { fen += BerthRulePricing::price(berth, 72, now).amountFen; },
                          [&] { fen += BerthRulePricing::price(berth, 1, now).amountFen; }, 31, 200);
    std::printf("(sum of the prices %lld fen)\n", static_cast<long long>(fen));
    benchstats::Targets targets;
    mapbench::print(targets, "Pricing a stay over four rules", "72 hours", "1 hour", ratio, 2.0);
    return targets.exitCode();
}
