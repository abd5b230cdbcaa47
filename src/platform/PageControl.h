#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// The row of page dots under a paged view: one dot per page, the current one in its own colour.
class PageControl : public QWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page); // clamped to the pages
    QColor pageIndicatorTintColor() const { return m_tint; }
    void setPageIndicatorTintColor(const QColor& color);
    QColor currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_pages = 0;
    int m_current = 0;
    QColor m_tint = QColor(255, 255, 255, 80);
    QColor m_currentTint = Qt::white;
};

} // namespace platform
