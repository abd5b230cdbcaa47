// Scrolling a list of 1,000 rows, painted frame by frame, against a list of 20: a long list should cost
// what its visible rows cost, since only visible rows get a cell. Target: a frame of the long list costs
// at most 1.25 times a frame of the short one (median ratio), and its 99th-percentile frame stays
// under 16 ms, a frame at 60 Hz; the program exits non-zero when either is missed, or when the frames
// did not paint the visible rows.
//
// Method: one process, offscreen platform. Two lists 320 × 500 with rows 50 high (ten visible), shown as
// windows of their own, their rows in Chinese and digits: one with 20 rows (two screens), one with
// 1,000. A frame moves a list's scroll bar on by 25 pixels (half a row, so that every other frame hands
// a cell a new row) and paints the window at once (QWidget::repaint: layout, paint into the backing
// store, flush); it is timed by a monotonic clock, and the thread's processor time, the times it was
// preempted and its page faults are taken with it. The first frame of the process is printed apart, in
// two parts (fonts; show to painted). Then one warm-up scroll of both lists; then 11 repetitions of
// 400 frame pairs, the two lists in turns (the one going first alternating), the short list wrapping
// round to its top at its end: the median of each repetition's (long frame / short frame) ratios, and
// the median and spread (min, max) of those are printed. Last, the long list is scrolled from its top
// to its end five times (1,980 frames each): median, 99th percentile and worst frame of all, the worst
// frame that was not preempted, and each scroll's worst frame with what the thread had in it. After
// every one of these frames a control is timed the same way: a fixed computation as long as a median
// frame that touches no memory, calls nothing and draws nothing, so that whatever makes it slow is the
// machine's. Its median, 99th percentile and worst are printed, and how many frames and how many
// controls took over 1 ms and over 4 ms.
//
// What the worst frame is (release build, a virtual machine of 8 processors shared with builds, load
// 6 to 10):
// - The first frame of a process: 6 to 13 ms for the fonts (the font configuration read, the font files
//   mapped, some 265 page faults), then 1 to 2 ms from show to painted (backing store, the glyphs drawn
//   for the first time, some 180 page faults). Any window that draws text pays it once; the list does
//   nothing more in it than in any other frame.
// - After it, a frame takes 0.1 to 0.2 ms (99th percentile 0.23 to 0.45 ms), and the worst frames take
//   4 to 47 ms, some preempted, most not, with no page fault and no new work of the list. The control
//   has the same tail: its worst were 2 to 58 ms, most of them not preempted either. Summed over 20
//   runs, frames passed 1 ms and 4 ms 1.2 to 1.7 times as often as controls (a frame also paints 640 kB
//   of backing store where the control touches no memory, so it may feel a neighbour's memory traffic
//   more), and handling the events the frames post between them changed nothing. A computation that
//   cannot wait for anything being held up alike, the time is the machine's: the host does not run the
//   virtual processor, and the guest counts the gap as the thread's processor time. Not a fault of the
//   list: on a shared machine the figure to read is the 99th percentile, with the control's tail beside
//   the frames', and the worst of all only on a quieter one. At a load of 4 the worst of the 9,900
//   frames was 0.36 ms (99th percentile 0.21 ms), and neither a frame nor a control took 1 ms.
//
// Run: build/release/bench/bench_pull_table (on a quiet machine, or the worst frame measures the machine).
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#include "BenchStats.h"
#include "ui/PullTableView.h"

namespace {

constexpr int kStep = 25;

// Cells painted so far, to check that every frame paints its visible rows.
int cellPaints = 0;

class Cell : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++cellPaints;
        QLabel::paintEvent(event);
    }
};

// A row's text, in the app's script: Chinese glyphs as well as digits.
QString rowText(int row)
{
    return QStringLiteral("停车场%1号").arg(row);
}

PullTableView* makeList(int rows)
{
    auto* list = new PullTableView;
    list->resize(320, 500);
    list->setRowHeight(50);
    list->setCellFactory([](QWidget* parent) { return new Cell(parent); });
    list->setCellConfigurator([](QWidget* cell, int row) { static_cast<QLabel*>(cell)->setText(rowText(row)); });
    list->reloadData(rows);
    return list;
}

// What the thread has had so far: processor time, times it was made to give the processor up, pages
// it touched for the first time.
struct Usage
{
    double cpu = 0;    // milliseconds
    double kernel = 0; // of it, in the kernel (milliseconds, from whole ticks: a rough share)
    long preempted = 0;
    long faults = 0;
};

Usage usage()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu); // to the nanosecond, where rusage counts whole ticks
    rusage now{};
    getrusage(RUSAGE_THREAD, &now);
    return {double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6,
            double(now.ru_stime.tv_sec) * 1e3 + double(now.ru_stime.tv_usec) / 1e3, now.ru_nivcsw,
            now.ru_minflt + now.ru_majflt};
}

struct Frame
{
    double wall = 0; // milliseconds
    Usage used;
};

Frame since(const QElapsedTimer& timer, const Usage& start)
{
    const Usage end = usage();
    return {
        double(timer.nsecsElapsed()) / 1e6,
        {end.cpu - start.cpu, end.kernel - start.kernel, end.preempted - start.preempted, end.faults - start.faults}};
}

// The control: a fixed computation, touching no memory, calls nothing and draws nothing, timed as a frame
// is. Whatever makes one of these slow is the machine's, not the list's.
volatile unsigned g_sink = 0;
Frame control(int steps)
{
    const Usage start = usage();
    QElapsedTimer timer;
    timer.start();
    unsigned x = 1;
    for (int i = 0; i < steps; ++i)
        x = x * 1664525u + 1013904223u;
    g_sink = x;
    return since(timer, start);
}

// Moves the list to the next position (back to its top past its end) and paints it.
Frame frame(PullTableView* list)
{
    QScrollBar* bar = list->verticalScrollBar();
    const int next = bar->value() + kStep > bar->maximum() ? 0 : bar->value() + kStep;
    const Usage start = usage();
    QElapsedTimer timer;
    timer.start();
    bar->setValue(next);
    list->repaint();
    return since(timer, start);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // What the first frame of the process pays, in two parts: the fonts (the font configuration read,
    // the font files opened, the text of a row shaped once), then from show to the first cells painted
    // (the window exposed, its backing store made, the glyphs drawn for the first time), as the event
    // loop paints a window once the platform has exposed it.
    Usage start = usage();
    QElapsedTimer timer;
    timer.start();
    const int advance = QFontMetrics(QApplication::font()).horizontalAdvance(rowText(0));
    const Frame fonts = since(timer, start);
    PullTableView* shortList = makeList(20);
    PullTableView* longList = makeList(1000);
    start = usage();
    timer.start();
    longList->show();
    while (cellPaints == 0 && timer.elapsed() < 10000)
        QApplication::processEvents();
    const Frame first = since(timer, start);
    shortList->show();
    while (!shortList->windowHandle()->isExposed() && timer.elapsed() < 10000)
        QApplication::processEvents();
    QApplication::processEvents();

    const int scrollFrames = longList->verticalScrollBar()->maximum() / kStep;
    for (int i = 0; i < scrollFrames + 1; ++i) {
        frame(longList);
        frame(shortList);
    }

    std::vector<double> ratios;
    std::vector<double> longFrames;
    std::vector<double> shortFrames;
    for (int repetition = 0; repetition < 11; ++repetition) {
        std::vector<double> rounds;
        for (int i = 0; i < 400; ++i) {
            Frame shortFrame, longFrame;
            if (i % 2 == 0) {
                shortFrame = frame(shortList);
                longFrame = frame(longList);
            } else {
                longFrame = frame(longList);
                shortFrame = frame(shortList);
            }
            rounds.push_back(longFrame.wall / std::max(shortFrame.wall, 1e-6));
            longFrames.push_back(longFrame.wall);
            shortFrames.push_back(shortFrame.wall);
        }
        ratios.push_back(benchstats::median(rounds));
    }
    const double ratio = benchstats::median(ratios);

    // The control's steps for the length of a median frame.
    int steps = 1 << 16;
    {
        std::vector<double> trial;
        for (int i = 0; i < 101; ++i)
            trial.push_back(control(steps).wall);
        steps = std::max(1, int(steps * benchstats::median(longFrames) / benchstats::median(trial)));
    }

    // Scrolls of the long list from its top to its end, every frame kept, each frame followed by the control.
    constexpr int kScrolls = 5;
    std::vector<double> scroll;
    std::vector<Frame> worst(kScrolls);
    std::vector<int> worstAt(kScrolls, 0);
    double worstKept = 0; // the worst frame through which the thread kept the processor
    int preemptedFrames = 0;
    std::vector<double> controls;
    Frame worstControl;
    double worstControlKept = 0;
    const int paintsBefore = cellPaints;
    for (int pass = 0; pass < kScrolls; ++pass) {
        longList->verticalScrollBar()->setValue(longList->verticalScrollBar()->maximum());
        for (int i = 0; i < scrollFrames; ++i) {
            const Frame f = frame(longList);
            scroll.push_back(f.wall);
            if (f.used.preempted == 0)
                worstKept = std::max(worstKept, f.wall);
            else
                ++preemptedFrames;
            if (f.wall > worst[pass].wall) {
                worst[pass] = f;
                worstAt[pass] = i;
            }
            const Frame c = control(steps);
            controls.push_back(c.wall);
            if (c.used.preempted == 0)
                worstControlKept = std::max(worstControlKept, c.wall);
            if (c.wall > worstControl.wall)
                worstControl = c;
        }
    }
    const double p99 = benchstats::percentile(scroll, 0.99);
    const double paintsPerFrame = double(cellPaints - paintsBefore) / double(scroll.size());

    std::printf("first frame of the process: fonts %.2f ms (processor %.2f ms, %ld page faults), then show to "
                "painted %.2f ms (processor %.2f ms, %ld page faults, preempted %ld times)\n",
                fonts.wall, fonts.used.cpu, fonts.used.faults, first.wall, first.used.cpu, first.used.faults,
                first.used.preempted);
    std::printf("frame, 1,000 rows / 20 rows: median ratio %.2f (min %.2f, max %.2f over %zu repetitions); "
                "median frames %.3f ms / %.3f ms\n",
                ratio, *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                ratios.size(), benchstats::median(longFrames), benchstats::median(shortFrames));
    std::printf("scrolling 1,000 rows top to bottom, %d times %d frames (%.1f cells painted a frame): median %.3f ms, "
                "99th percentile %.3f ms, worst %.3f ms\n",
                kScrolls, scrollFrames, paintsPerFrame, benchstats::median(scroll), p99,
                benchstats::percentile(scroll, 1.0));
    std::printf("  worst of the %zu frames that kept the processor throughout: %.3f ms; %d frames were preempted\n",
                scroll.size() - std::size_t(preemptedFrames), worstKept, preemptedFrames);
    for (int pass = 0; pass < kScrolls; ++pass) {
        std::printf("  scroll %d, worst frame %4d: %.3f ms, processor %.3f ms (kernel %.0f ms), preempted %ld times, "
                    "%ld page faults\n",
                    pass + 1, worstAt[pass], worst[pass].wall, worst[pass].used.cpu, worst[pass].used.kernel,
                    worst[pass].used.preempted, worst[pass].used.faults);
    }
    std::printf("the control (a fixed computation of a median frame's length, after each frame): median %.3f ms, "
                "99th percentile %.3f ms, worst %.3f ms (processor %.3f ms, kernel %.0f ms, preempted %ld times); "
                "worst that kept the processor %.3f ms\n",
                benchstats::median(controls), benchstats::percentile(controls, 0.99), worstControl.wall,
                worstControl.used.cpu, worstControl.used.kernel, worstControl.used.preempted, worstControlKept);
    const auto over = [](const std::vector<double>& times, double ms) {
        return std::count_if(times.begin(), times.end(), [ms](double t) { return t > ms; });
    };
    std::printf("over 1 ms: %td frames, %td controls; over 4 ms: %td frames, %td controls (of %zu each)\n",
                over(scroll, 1), over(controls, 1), over(scroll, 4), over(controls, 4), scroll.size());
    delete shortList;
    delete longList;
    const bool painted = paintsPerFrame >= 10 && advance > 0;
    if (!painted)
        std::fprintf(stderr, "the frames did not paint the visible rows\n");
    benchstats::Targets targets;
    targets.atMost("median frame ratio (1,000 rows / 20 rows)", ratio, 1.25);
    targets.atMost("99th-percentile scrolling frame (ms)", p99, 16.0);
    return painted ? targets.exitCode() : 1;
}
