// What a long list costs against a short one: a list of 1,000 rows should cost about what its visible
// rows cost, since only visible rows get a cell.
//
// Method: one process, offscreen platform. Two lists 320 × 500 with rows 50 high (ten visible): one
// with twenty rows (two screens, so that both scroll alike), one with 1,000. Each round reloads both and
// scrolls each by one screen, in alternating order so that neither always goes first; each side is timed
// with a monotonic clock. 50 rounds of warm-up, then 11 repetitions of 200 rounds; for each repetition
// the median of (1,000-row time / 20-row time) is taken, and the median of those and their spread
// (min, max) are printed.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ui/PullTableView.h"

namespace {

PullTableView* makeList()
{
    auto* list = new PullTableView;
    list->resize(320, 500);
    list->setRowHeight(50);
    list->setCellFactory([](QWidget* parent) { return new QLabel(parent); });
    list->setCellConfigurator(
        [](QWidget* cell, int row) { static_cast<QLabel*>(cell)->setText(QString::number(row)); });
    list->show();
    return list;
}

qint64 round(PullTableView* list, int rows)
{
    QElapsedTimer timer;
    timer.start();
    list->verticalScrollBar()->setValue(0);
    list->reloadData(rows);
    list->verticalScrollBar()->setValue(500);
    return timer.nsecsElapsed();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PullTableView* shortList = makeList();
    PullTableView* longList = makeList();
    for (int i = 0; i < 50; ++i) {
        round(shortList, 20);
        round(longList, 1000);
    }
    std::vector<double> ratios;
    for (int repetition = 0; repetition < 11; ++repetition) {
        std::vector<double> rounds;
        for (int i = 0; i < 200; ++i) {
            qint64 shortNs = 0;
            qint64 longNs = 0;
            if (i % 2 == 0) {
                shortNs = round(shortList, 20);
                longNs = round(longList, 1000);
            } else {
                longNs = round(longList, 1000);
                shortNs = round(shortList, 20);
            }
            rounds.push_back(double(longNs) / double(std::max<qint64>(shortNs, 1)));
        }
        ratios.push_back(median(rounds));
    }
    std::printf("1,000 rows / 20 rows: median ratio %.2f (min %.2f, max %.2f over %zu repetitions)\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                ratios.size());
    delete shortList;
    delete longList;
    return 0;
}
