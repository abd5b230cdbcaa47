#pragma once

#include <QList>

// The rows of a list that the server hands out page by page: the page number (from 0), the page size,
// the rows in the server's order, and whether more can be loaded.
//
// Each answer is applied with the page number of its own request: page 0 replaces the rows, any other
// page is appended. Once the rows reach the server's total, loading more ends for good: nothing turns it
// back on while the list lives (not even a refresh).
template<typename Row> class PagedRows
{
public:
    explicit PagedRows(int pageSize = 20)
        : m_pageSize(pageSize)
    {}

    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    int pageSize() const { return m_pageSize; }
    const QList<Row>& rows() const { return m_rows; }
    bool canLoadMore() const { return m_canLoadMore; }

    // The page a refresh asks for (the first) and the one loading more asks for (the next).
    int refresh() { return m_page = 0; }
    int loadMore() { return ++m_page; }
    // A page that never came is asked for again by the next pull-up, not skipped (a second failure of
    // the same request steps back no further).
    void failed(int page)
    {
        if (page > 0 && page == m_page)
            --m_page;
    }
    // Drops the rows the predicate picks (an order paid on another screen) before the server's next answer
    // leaves them out.
    template<typename Pick> void removeRows(Pick pick) { m_rows.removeIf(pick); }
    // How many rows every page shown so far holds: what a return to the list asks again from row 0.
    int shownLength() const { return (m_page + 1) * m_pageSize; }

    // One answer: its page, its rows and the server's total. Returns true when this answer ended loading
    // more.
    bool apply(int page, const QList<Row>& batch, qint64 total)
    {
        if (page == 0)
            m_rows.clear();
        m_rows.append(batch);
        if (m_canLoadMore && m_rows.size() >= total) {
            m_canLoadMore = false;
            return true;
        }
        return false;
    }

private:
    int m_pageSize;
    int m_page = 0;
    bool m_canLoadMore = true;
    QList<Row> m_rows;
};
