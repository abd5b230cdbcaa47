/*
 * Shows a long list through a few reused cell widgets: the content is a refresh strip, an optional
 * head, the rows and a load-more footer, stacked and offset by the vertical scroll bar's value.
 * layoutContent does all the placing: it sets the bar's range from the content height, finds the
 * rows that meet the viewport, and hands each free cell of the factory-made pool the next row to
 * configure. Row tops come from a list of heights, from lazily measured heights that start at an
 * estimate, or from one uniform height. Pulling up at the top, F5 or reaching the bottom emits a
 * request, which the owner ends with endRefreshing or endLoadingMore.
 */
#include "ui/PullTableView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kStripHeight = 44;
// One notch of a common wheel.
constexpr int kWheelNotch = 120;

const QString kRefreshing = QStringLiteral("正在刷新...");
const QString kLoadMore = QStringLiteral("上拉加载更多");
const QString kLoading = QStringLiteral("正在加载...");

QLabel* strip(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: rgb(127, 127, 127); background: transparent; }"));
    label->hide();
    return label;
}

} // namespace

PullTableView::PullTableView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    m_refreshStrip = strip(viewport(), "refreshHeader");
    m_refreshStrip->setText(kRefreshing);
    m_footer = strip(viewport(), "loadMoreFooter");
    verticalScrollBar()->setSingleStep(20);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // value > 0 keeps a list that fits its viewport (maximum 0) from asking at once; the wheel
        // covers that case.
        if (value > 0 && value == verticalScrollBar()->maximum())
            beginLoadingMore();
    });
}

void PullTableView::setRowHeight(int height)
{
    // At least 1, so rowAt's division by the row height never divides by zero.
    m_rowHeight = std::max(1, height);
    layoutContent(true);
}

void PullTableView::setRowHeights(const QList<int>& heights)
{
    // Clearing the function keeps reloadData from writing estimates over the heights given.
    m_heightOf = nullptr;
    rebuildTops(heights);
}

void PullTableView::setRowHeightFunction(RowHeightFunction height, int estimate)
{
    // Takes effect at the next reloadData, which fills every row with the estimate; until then
    // measureRows finds no rows to measure.
    m_heightOf = std::move(height);
    m_estimate = std::max(1, estimate);
}

void PullTableView::rebuildTops(const QList<int>& heights)
{
    m_rowTops.clear();
    // With no tops, rowTop falls back to the uniform row height.
    if (heights.isEmpty())
        return;
    m_rowTops.reserve(heights.size() + 1);
    int top = 0;
    m_rowTops.append(top);
    // One more top than rows, the last being the total: heights {30, 50, 20} give {0, 30, 80,
    // 100}.
    for (int height : heights)
        m_rowTops.append(top += std::max(1, height));
}

bool PullTableView::measureRows(int first, int last)
{
    bool changed = false;
    for (int row = std::max(0, first); row <= last && row < m_measured.size(); ++row) {
        if (m_measured.at(row))
            continue;
        m_measured[row] = true;
        // Each row is measured once per reload, and never below 1.
        const int height = std::max(1, m_heightOf(row));
        changed = changed || height != m_heights.at(row);
        m_heights[row] = height;
    }
    // Tops are rebuilt only when some measured height differs from the one stored.
    if (changed)
        rebuildTops(m_heights);
    return changed;
}

int PullTableView::rowTop(int row) const
{
    if (m_rowTops.size() > row && row >= 0)
        return m_rowTops.at(row);
    if (!m_rowTops.isEmpty())
        return m_rowTops.last() + (row - int(m_rowTops.size()) + 1) * m_rowHeight;
    return row * m_rowHeight;
}

int PullTableView::heightOfRow(int row) const
{
    return rowTop(row + 1) - rowTop(row);
}

int PullTableView::rowAt(int y) const
{
    if (m_rowCount <= 0)
        return -1;
    // Uniform rows: with height 44, y = 100 gives row 2; a y past the end gives the last row.
    if (m_rowTops.isEmpty())
        return std::clamp(y / m_rowHeight, 0, m_rowCount - 1);
    // The last row whose top is at or above y.
    int low = 0;
    int high = m_rowCount - 1;
    while (low < high) {
        // Rounding mid up makes low = mid always move on. With tops {0, 30, 80, 100} and y = 45:
        // mid 1 (30 ≤ 45) sets low to 1, mid 2 (80 > 45) sets high to 1, so row 1.
        const int mid = (low + high + 1) / 2;
        if (rowTop(mid) <= y)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

void PullTableView::setHeadView(QWidget* head, int height)
{
    if (m_head && m_head != head)
        m_head->deleteLater();
    m_head = head;
    m_headHeight = head ? height : 0;
    if (head) {
        // Inside the viewport the head is placed by layoutContent and moves with the rows.
        head->setParent(viewport());
        head->show();
    }
    layoutContent(false);
}

void PullTableView::reloadData(int rowCount)
{
    m_rowCount = std::max(0, rowCount);
    if (m_heightOf) {
        // Every row starts at the estimate, unmeasured; layoutContent measures only the rows it
        // shows.
        m_heights = QList<int>(m_rowCount, m_estimate);
        m_measured = QList<bool>(m_rowCount, false);
        rebuildTops(m_heights);
    }
    // true: every visible cell is configured afresh, since the rows may have changed.
    layoutContent(true);
}

QWidget* PullTableView::cellForRow(int row) const
{
    for (const Cell& cell : m_cells) {
        if (cell.row == row && cell.widget && cell.widget->isVisible())
            return cell.widget;
    }
    return nullptr;
}

int PullTableView::visibleCellCount() const
{
    return int(
        std::count_if(m_cells.cbegin(), m_cells.cend(), [](const Cell& cell) { return cell.widget && cell.row >= 0; }));
}

int PullTableView::refreshHeight() const
{
    return m_refreshing ? kStripHeight : 0;
}

int PullTableView::footerHeight() const
{
    return m_footerOn ? kStripHeight : 0;
}

void PullTableView::beginRefreshing()
{
    // Further triggers while a refresh runs emit nothing until endRefreshing.
    if (!m_refreshEnabled || m_refreshing)
        return;
    m_refreshing = true;
    // Back to the top, where the strip now takes its 44 points.
    verticalScrollBar()->setValue(0);
    layoutContent(false);
    emit refreshRequested();
}

void PullTableView::endRefreshing()
{
    if (!m_refreshing)
        return;
    m_refreshing = false;
    layoutContent(false);
}

void PullTableView::addFooter()
{
    // After removeFooter, the footer never comes back for this view.
    if (m_footerRemoved || m_footerOn)
        return;
    m_footerOn = true;
    m_footer->setText(kLoadMore);
    layoutContent(false);
}

void PullTableView::removeFooter()
{
    m_footerRemoved = true;
    m_footerOn = false;
    // Clears a load in progress, so a late endLoadingMore does nothing.
    m_loadingMore = false;
    layoutContent(false);
}

void PullTableView::beginLoadingMore()
{
    // One load at a time: repeated bottom hits emit loadMoreRequested once until endLoadingMore.
    if (!m_footerOn || m_loadingMore)
        return;
    m_loadingMore = true;
    m_footer->setText(kLoading);
    emit loadMoreRequested();
}

void PullTableView::endLoadingMore()
{
    if (!m_loadingMore)
        return;
    m_loadingMore = false;
    m_footer->setText(kLoadMore);
}

void PullTableView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutContent(false);
}

void PullTableView::scrollContentsBy(int, int)
{
    // Nothing is scrolled by pixels: every child is placed again from the bar's value.
    layoutContent(false);
}

void PullTableView::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const int delta = event->angleDelta().y();
    if (delta > 0 && bar->value() == bar->minimum()) {
        m_upwardWheel += delta;
        // Small deltas add up: three steps of 40 at the top make one 120 notch and a refresh; any
        // other wheel event resets the count.
        if (m_upwardWheel >= kWheelNotch) {
            m_upwardWheel = 0;
            beginRefreshing();
        }
        event->accept();
        return;
    }
    m_upwardWheel = 0;
    if (delta < 0 && bar->value() == bar->maximum()) {
        // A list that does not fill its height never moves its bar: the wheel alone says "the end".
        beginLoadingMore();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PullTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        beginRefreshing();
        return;
    }
    // End or Page Down at the bottom asks for more; End anywhere else jumps to the bottom, where
    // valueChanged asks when the maximum is above 0.
    if ((event->key() == Qt::Key_End || event->key() == Qt::Key_PageDown) &&
        verticalScrollBar()->value() == verticalScrollBar()->maximum()) {
        beginLoadingMore();
        return;
    }
    if (event->key() == Qt::Key_End) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool PullTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (const Cell& cell : std::as_const(m_cells)) {
            // Only cells holding a row report; a pooled cell with row -1 is hidden and ignored.
            if (cell.widget == watched && cell.row >= 0) {
                emit rowClicked(cell.row);
                break;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void PullTableView::updateRange()
{
    // Example: refreshing (44) + head 100 + ten rows of 44 (440) + footer 44 = 628; in a 500-high
    // viewport the bar's maximum is 128.
    const int content = refreshHeight() + m_headHeight + rowTop(m_rowCount) + footerHeight();
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker quiet(bar); // a range change is not the user reaching the end
    bar->setRange(0, std::max(0, content - viewport()->height()));
    bar->setPageStep(viewport()->height());
}

void PullTableView::layoutContent(bool refill)
{
    updateRange();
    const int width = viewport()->width();
    const int offset = verticalScrollBar()->value();
    int y = -offset;
    m_refreshStrip->setVisible(m_refreshing);
    m_refreshStrip->setGeometry(0, y, width, kStripHeight);
    y += refreshHeight();
    if (m_head)
        m_head->setGeometry(0, y, width, m_headHeight);
    y += m_headHeight;
    // rowsTop is in viewport coordinates and goes negative as the list scrolls past its top parts.
    const int rowsTop = y;

    // The rows that meet the viewport, and a cell for each.
    int first = 0;
    int last = -1;
    if (m_rowCount > 0 && m_factory) {
        // Rows measured now may show more or fewer rows: measure until the visible ones are all measured.
        for (int pass = 0; pass < 8; ++pass) {
            first = rowAt(std::max(0, -rowsTop));
            last = rowAt(viewport()->height() - rowsTop - 1);
            if (rowsTop >= viewport()->height())
                last = -1;
            if (!m_heightOf || !measureRows(first, last))
                break;
            updateRange();
        }
    }
    const int needed = std::max(0, last - first + 1);
    while (m_cells.size() < needed) {
        // The pool only grows; each new cell is filtered so its clicks report rows.
        QWidget* widget = m_factory(viewport());
        widget->installEventFilter(this);
        m_cells.append({widget, -1});
    }
    // Cells that keep their row keep their content; the others are handed the rows that came into view.
    QList<bool> shown(needed, false);
    for (Cell& cell : m_cells) {
        // A cell keeps its row only while that row is still visible, no refill was asked and no
        // earlier cell claimed it; all others are freed.
        if (cell.row >= first && cell.row <= last && !refill && !shown[cell.row - first])
            shown[cell.row - first] = true;
        else
            cell.row = -1;
    }
    int next = 0;
    for (Cell& cell : m_cells) {
        if (!cell.widget)
            continue;
        if (cell.row < 0) {
            while (next < needed && shown[next])
                ++next;
            // Freed cells take the unclaimed rows in order, and only they are configured; cells
            // that kept their row keep their content.
            if (next < needed) {
                cell.row = first + next;
                shown[next] = true;
                if (m_configure)
                    m_configure(cell.widget, cell.row);
            }
        }
        if (cell.row >= 0) {
            cell.widget->setGeometry(0, rowsTop + rowTop(cell.row), width, heightOfRow(cell.row));
            cell.widget->show();
        } else {
            // Spare cells stay in the pool, hidden.
            cell.widget->hide();
        }
    }
    m_footer->setVisible(m_footerOn);
    m_footer->setGeometry(0, rowsTop + rowTop(m_rowCount), width, kStripHeight);
    viewport()->update();
}
