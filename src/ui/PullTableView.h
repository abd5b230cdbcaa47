#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>

#include <functional>

class QLabel;

// A list of equal rows under an optional head view, with the two pull controls of the phone's lists
// made for the desktop:
//  - refresh (pull-down, off by default): a wheel turn upwards while the list is at its top, or F5;
//  - load more (pull-up footer, off by default): reaching the end of the list (scroll bar, wheel, keys).
// Each shows a strip while it runs, until the owner ends it. The footer can be removed for good.
//
// Rows are drawn only while visible: the list keeps just enough cells to fill its height and hands each
// one the row it shows as the list scrolls, so a thousand rows cost what the visible ones cost.
class PullTableView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using CellFactory = std::function<QWidget*(QWidget* parent)>;
    using CellConfigurator = std::function<void(QWidget* cell, int row)>;

    explicit PullTableView(QWidget* parent = nullptr);

    // Makes an empty cell / fills a cell for a row. Both must be set before the first reload.
    void setCellFactory(CellFactory factory) { m_factory = std::move(factory); }
    void setCellConfigurator(CellConfigurator configurator) { m_configure = std::move(configurator); }
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    // Rows of their own heights (one per row, given before the reload that shows them); an empty list
    // goes back to equal rows.
    void setRowHeights(const QList<int>& heights);
    // Rows measured only as they come into view: until then a row counts the estimate, so that a long
    // list costs what its visible rows cost to open. Each reload measures afresh.
    using RowHeightFunction = std::function<int(int row)>;
    void setRowHeightFunction(RowHeightFunction height, int estimate);
    // Where the row starts below the top of the rows, and its height.
    int rowTop(int row) const;
    int heightOfRow(int row) const;
    // A view above the rows that scrolls with them (kept, not owned by the caller afterwards).
    void setHeadView(QWidget* head, int height);
    QWidget* headView() const { return m_head; }

    // The number of rows; every visible cell is filled anew.
    void reloadData(int rowCount);
    int rowCount() const { return m_rowCount; }
    // The cell that shows the row, or null while the row is not visible.
    QWidget* cellForRow(int row) const;
    int visibleCellCount() const;

    // Pull-down refresh.
    void setRefreshEnabled(bool enabled) { m_refreshEnabled = enabled; }
    bool isRefreshing() const { return m_refreshing; }
    void beginRefreshing();
    void endRefreshing();

    // Pull-up footer.
    void addFooter();
    bool hasFooter() const { return m_footerOn; }
    // Takes the footer away for good: addFooter does nothing afterwards.
    void removeFooter();
    bool isLoadingMore() const { return m_loadingMore; }
    void beginLoadingMore();
    void endLoadingMore();

signals:
    void refreshRequested();
    void loadMoreRequested();
    void rowClicked(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cell
    {
        QPointer<QWidget> widget;
        int row = -1;
    };
    int refreshHeight() const;
    int footerHeight() const;
    void updateRange();
    void layoutContent(bool refill);
    int rowAt(int y) const; // the row under a height below the top of the rows, clamped
    void rebuildTops(const QList<int>& heights);
    bool measureRows(int first, int last); // true when a height changed

    CellFactory m_factory;
    CellConfigurator m_configure;
    int m_rowHeight = 44;
    int m_rowCount = 0;
    QList<int> m_rowTops; // prefix sums of the rows' own heights, when they have them
    RowHeightFunction m_heightOf;
    int m_estimate = 44;
    QList<int> m_heights;
    QList<bool> m_measured;
    QPointer<QWidget> m_head;
    int m_headHeight = 0;
    QList<Cell> m_cells;
    QLabel* m_refreshStrip = nullptr;
    QLabel* m_footer = nullptr;
    bool m_refreshEnabled = false;
    bool m_refreshing = false;
    bool m_footerOn = false;
    bool m_footerRemoved = false;
    bool m_loadingMore = false;
    int m_upwardWheel = 0;
};
