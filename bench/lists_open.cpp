// What opening the to-renew list costs with 1,000 orders against 20, and how smoothly the long one scrolls.
//
// Method: one process, offscreen platform, a 320 × 464 tab. Opening = making the tab, loading its view,
// turning the server rows (JSON) into records, applying them as page 0 and rendering the tab once
// (grab). 20 rounds of warm-up, then 11 repetitions of 40 rounds, each round opening a 20-row and a
// 1,000-row tab in alternating order, each timed with a monotonic clock; the median of each repetition's
// ratios (1,000 / 20) is taken, and the median of those with their spread (min, max) is printed.
// Memory: before the timing, after one short list was opened and closed, the resident size grown by opening a tab and
// keeping it open, for each side (long first, then short, both kept), and their difference. Scrolling: the 1,000-row
// tab scrolled from top to bottom by 40 points a frame, each frame moved and the tab rendered whole (grab); the median
// and 95th percentile frame time over the whole run. Targets: the median open ratio at most 3 (the list makes only
// the rows in view), and the median frame within 16 ms (60 frames a second); the program exits non-zero when one
// is missed.
// Run: build/release/bench/bench_lists_open
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "BenchStats.h"
#include "orders/LMParkingNotCompletedViewController.h"

namespace {

constexpr double kOpenLimit = 3.0;
constexpr double kFrameLimitMs = 16.0;

// Orders on roads never measured before, so that no cache of earlier rounds helps.
QList<QJsonObject> serverRows(int count)
{
    static int round = 0;
    ++round;
    QList<QJsonObject> rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QJsonObject{{"arrearsorderid", i},
                                {"createtime", 1765500000000LL + i * 60000LL},
                                {"seationaddress", QStringLiteral("澄岚市中心大道%1号%2室").arg(i).arg(round)},
                                {"applyactualduration", 90},
                                {"payableprice", "12.50"}});
    }
    return rows;
}

LMParkingNotCompletedViewController* open(const QList<QJsonObject>& data)
{
    auto* tab = new LMParkingNotCompletedViewController;
    tab->setGeometry(0, 0, 320, 464);
    tab->show();
    QList<ArrearsModel> records;
    records.reserve(data.size());
    for (const QJsonObject& row : data)
        records.append(ArrearsModel::initWithData(row));
    tab->addRowData(0, records, data.size());
    tab->grab();
    return tab;
}

void close(LMParkingNotCompletedViewController* tab)
{
    delete tab;
}

qint64 timedOpen(int rows)
{
    const QList<QJsonObject> data = serverRows(rows);
    QElapsedTimer timer;
    timer.start();
    LMParkingNotCompletedViewController* tab = open(data);
    const qint64 elapsed = timer.nsecsElapsed();
    close(tab);
    return elapsed;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<QJsonObject> shortRows = serverRows(20);
    const QList<QJsonObject> longRows = serverRows(1000);
    // Memory first, in a fresh process, after one short list was opened and closed (fonts, styles and the
    // other one-time costs): each open list kept open while the next is measured.
    close(open(serverRows(20)));
    const double base = residentMegabytes();
    LMParkingNotCompletedViewController* longTab = open(longRows);
    const double withLong = residentMegabytes();
    LMParkingNotCompletedViewController* shortTab = open(shortRows);
    const double withShort = residentMegabytes();
    std::printf("resident size grown by an open list: 1,000 rows %.2f MB, 20 rows %.2f MB, difference %.2f MB\n",
                withLong - base, withShort - withLong, (withLong - base) - (withShort - withLong));
    close(shortTab);

    for (int i = 0; i < 20; ++i) {
        timedOpen(20);
        timedOpen(1000);
    }
    std::vector<double> ratios;
    for (int repetition = 0; repetition < 11; ++repetition) {
        std::vector<double> rounds;
        for (int i = 0; i < 40; ++i) {
            const bool shortFirst = i % 2 == 0;
            const qint64 first = timedOpen(shortFirst ? 20 : 1000);
            const qint64 second = timedOpen(shortFirst ? 1000 : 20);
            const qint64 shortNs = shortFirst ? first : second;
            const qint64 longNs = shortFirst ? second : first;
            rounds.push_back(double(longNs) / double(std::max<qint64>(shortNs, 1)));
        }
        ratios.push_back(benchstats::percentile(rounds, 0.5));
    }
    std::printf("open 1,000 rows / 20 rows: median ratio %.2f (min %.2f, max %.2f over %zu repetitions)\n",
                benchstats::percentile(ratios, 0.5), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), ratios.size());

    PullTableView* table = longTab->tableView();
    QScrollBar* bar = table->verticalScrollBar();
    std::vector<double> frames;
    for (int value = 0; value <= bar->maximum(); value += 40) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        longTab->grab();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "scrolling 1,000 rows top to bottom: %zu frames, median %.3f ms, 95th percentile %.3f ms, max %.3f ms\n",
        frames.size(), benchstats::percentile(frames, 0.5), benchstats::percentile(frames, 0.95),
        *std::max_element(frames.begin(), frames.end()));
    close(longTab);
    benchstats::Targets targets;
    targets.atMost("median open ratio (1,000 rows / 20 rows)", benchstats::median(ratios), kOpenLimit);
    targets.atMost("median scrolling frame (ms)", benchstats::median(frames), kFrameLimitMs);
    return targets.exitCode();
}
