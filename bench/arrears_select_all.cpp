// What the own arrears page costs with 1,000 arrears against 20: opening the arrears container (both pages
// made and loaded, the own list asked for, answered and shown) and ticking select-all. The list draws only
// its visible rows, so the long list should cost little more than the short one (target: at most 3x).
//
// Method: one process, offscreen platform, animations off, a phone window with a navigation stack. Two
// in-process scripted servers answer "/traarrears/recordlist", one with 20 rows and one with 1,000. A round
// pushes a new container against one server, waits in the event loop until the own page lists every row,
// taps select-all, and pops the container; the time from the push to the tick is taken with a monotonic
// clock. Each round times both sides, in alternating order so that neither always goes first. 5 rounds of
// warm-up, then 9 repetitions of 15 rounds; each repetition gives the median of the rounds' ratios
// (1,000 rows / 20 rows), and the median of those and their spread (min, max) are printed, with the median
// times of each side. The program exits non-zero when the median ratio misses its target, or a round failed.
// Run: build/release/bench/bench_arrears_select_all
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchStats.h"
#include "orders/LMArrearsSuppViewController.h"
#include "platform/Animation.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "services/LMLocalDataSet.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

namespace {

testsupport::ScriptedAnswer listOf(int rows)
{
    QJsonArray list;
    for (int i = 0; i < rows; ++i) {
        list.append(QJsonObject{{QStringLiteral("arrearsorderid"), i + 1},
                                {QStringLiteral("arrearprice"), QStringLiteral("12.50")},
                                {QStringLiteral("userid"), 10001},
                                {QStringLiteral("usercode"), QStringLiteral("13800138000")},
                                {QStringLiteral("plate"), QStringLiteral("澜A12345")},
                                {QStringLiteral("berthcode"), QStringLiteral("100101")},
                                {QStringLiteral("createtime"), 1765500000000LL + i * 60000LL},
                                {QStringLiteral("payableprice"), QStringLiteral("4.00")},
                                {QStringLiteral("chargetimelength"), QStringLiteral("90")}});
    }
    return testsupport::ScriptedAnswer::json(
        QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("000000")},
                    {QStringLiteral("resultMsg"), QStringLiteral("成功")},
                    {QStringLiteral("data"),
                     QJsonObject{{QStringLiteral("aaData"), list}, {QStringLiteral("iTotalRecords"), rows}}}});
}

// Set when a round's rows did not come or select-all failed: the figures are then no measure.
bool failed = false;

// Opens the container against the server, waits for the rows, ticks select-all; nanoseconds.
qint64 round(platform::NavigationController* navigation, testsupport::ScriptedServer& server, int rows)
{
    platform::Config::shared().setAppServer(server.url());
    QElapsedTimer timer;
    timer.start();
    auto* container = new LMArrearsSuppViewController;
    navigation->pushViewController(container, false);
    if (!testsupport::waitUntil(
            [&] { return container->personalSupp() && container->personalSupp()->selection().count() == rows; })) {
        std::fprintf(stderr, "the %d rows did not come\n", rows);
        failed = true;
    }
    container->personalSupp()->selectAllButton();
    const qint64 elapsed = timer.nsecsElapsed();
    if (!container->personalSupp()->selection().allSelected()) {
        std::fprintf(stderr, "select-all failed with %d rows\n", rows);
        failed = true;
    }
    navigation->popViewController(false);
    testsupport::turnEventLoop();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Animation::setEnabled(false);
    QTemporaryDir home;
    platform::Config::shared().setHome(home.path());
    LMLocalDataSet::shared().account(QStringLiteral("13800138000"));
    testsupport::ScriptedServer shortServer;
    testsupport::ScriptedServer longServer;
    shortServer.setAnswer("/xq-app-inf/traarrears/recordlist", listOf(20));
    longServer.setAnswer("/xq-app-inf/traarrears/recordlist", listOf(1000));

    platform::Window window;
    auto* navigation = new platform::NavigationController(new platform::ViewController);
    window.setRootViewController(navigation);
    window.show();

    for (int i = 0; i < 5; ++i) {
        round(navigation, shortServer, 20);
        round(navigation, longServer, 1000);
    }
    std::vector<double> ratios;
    std::vector<double> shortTimes;
    std::vector<double> longTimes;
    for (int repetition = 0; repetition < 9; ++repetition) {
        std::vector<double> rounds;
        for (int i = 0; i < 15; ++i) {
            qint64 shortNs = 0;
            qint64 longNs = 0;
            if (i % 2 == 0) {
                shortNs = round(navigation, shortServer, 20);
                longNs = round(navigation, longServer, 1000);
            } else {
                longNs = round(navigation, longServer, 1000);
                shortNs = round(navigation, shortServer, 20);
            }
            shortTimes.push_back(double(shortNs) / 1e6);
            longTimes.push_back(double(longNs) / 1e6);
            rounds.push_back(double(longNs) / double(std::max<qint64>(shortNs, 1)));
        }
        ratios.push_back(benchstats::median(rounds));
    }
    std::printf("open + select-all, 1,000 rows / 20 rows: median ratio %.2f (min %.2f, max %.2f over %zu "
                "repetitions); median %.1f ms against %.1f ms\n",
                benchstats::median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), ratios.size(), benchstats::median(longTimes),
                benchstats::median(shortTimes));
    benchstats::Targets targets;
    targets.atMost("median ratio (1,000 rows / 20 rows)", benchstats::median(ratios), 3.0);
    return failed ? 1 : targets.exitCode();
}
