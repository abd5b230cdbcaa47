// Pricing a 72-hour stay over four rules, as a stepper tap recomputes it.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"

static void BM_Price72HoursFourRules(benchmark::State& state)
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
    for (auto _ : state) {
        BerthRulePricing::Result result = BerthRulePricing::price(berth, 72, now);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Price72HoursFourRules)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
