#pragma once

#include <QList>
#include <QPointer>

#include "orders/OrderCardCell.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/ListPageRequest.h"
#include "ui/PagedRows.h"
#include "ui/PullTableView.h"

// The common part of the parking lists' tabs: one card per record of a server list read page by page
// (twenty a page), with the pull-down refresh and the pull-up footer. Each answer is applied with the
// page of its own request; failures show their text and change nothing. Answers are bound to the tab.
template<typename Row> class PagedListTab : public LMNaviBaseViewController
{
public:
    explicit PagedListTab(QWidget* parent = nullptr)
        : LMNaviBaseViewController(parent)
    {}

    const QList<Row>& arrayData() const { return m_rows.rows(); }
    int currentPage() const { return m_rows.page(); }
    int pageCount() const { return m_rows.pageSize(); }

    PullTableView* tableView()
    {
        if (!m_tableView) {
            m_tableView = new PullTableView(this);
            m_tableView->setObjectName(QStringLiteral("tableView"));
            m_tableView->setGeometry(0, 0, width(), tableHeight());
            const double w = m_widthBL;
            const double h = m_heightBL;
            const double W = screenWidth();
            const QString marker = moneyMarker();
            m_tableView->setCellFactory(
                [w, h, W, marker](QWidget* parent) { return new OrderCardCell(w, h, W, marker, parent); });
            m_tableView->setCellConfigurator([this](QWidget* cell, int row) {
                if (row < m_rows.rows().size())
                    static_cast<OrderCardCell*>(cell)->setCard(card(m_rows.rows().at(row)));
            });
            QObject::connect(m_tableView, &PullTableView::rowClicked, this, [this](int row) {
                if (row >= 0 && row < m_rows.rows().size())
                    openDetail(row);
            });
            m_tableView->show();
        }
        return m_tableView;
    }

    void addHeader()
    {
        tableView()->setRefreshEnabled(true);
        QObject::connect(tableView(), &PullTableView::refreshRequested, this,
                         [this] { requestList(m_rows.refresh(), m_rows.pageSize()); });
    }

    void addFooter()
    {
        tableView()->addFooter();
        QObject::connect(tableView(), &PullTableView::loadMoreRequested, this,
                         [this] { requestList(m_rows.loadMore(), m_rows.pageSize()); });
    }

    void requestList(int page, int pagesize)
    {
        ListPageRequest::request(
            listMethod(), page, pagesize, this,
            [this, page](const QList<QJsonObject>& data, qint64 total) {
                tableView()->endRefreshing();
                tableView()->endLoadingMore();
                addRowData(page, rowsOf(data), total);
            },
            [this, page](const QString& explain) { showFailure(page, explain); });
    }

    // Every page shown so far again in one answer from page 0 (a return to the list), so that no row is
    // listed twice and none drops out of reach once the footer is gone.
    void reloadShown()
    {
        ListPageRequest::requestFirstRows(
            listMethod(), m_rows.shownLength(), this,
            [this](const QList<QJsonObject>& data, qint64 total) {
                tableView()->endRefreshing();
                addRowData(0, rowsOf(data), total);
            },
            [this](const QString& explain) { showFailure(0, explain); });
    }

    // One answer's records for its page; the footer goes for good once the rows reach the total.
    void addRowData(int page, const QList<Row>& batch, qint64 total)
    {
        if (m_rows.apply(page, batch, total))
            tableView()->removeFooter();
        reloadTable();
    }

protected:
    virtual QString listMethod() const = 0;
    virtual OrderCard card(const Row& row) const = 0;
    virtual QString addressOf(const Row& row) const = 0;
    virtual void openDetail(int row) = 0;
    virtual QString moneyMarker() const { return QStringLiteral("¥"); }
    virtual int tableHeight() const { return height(); }

    // Reads the factors and sets the row height base.
    void readFactors()
    {
        m_heightBL = LMDevice::screenBLWithHeight();
        m_widthBL = LMDevice::screenBLWithWidth();
        m_cellHeight = 90 * m_heightBL;
    }
    double screenWidth() const { return 320.0 * m_widthBL; }

    static QList<Row> rowsOf(const QList<QJsonObject>& data)
    {
        QList<Row> batch;
        batch.reserve(data.size());
        for (const QJsonObject& row : data)
            batch.append(Row::initWithData(row));
        return batch;
    }

    // A failed page shows its text and changes no row; a failed pull-up is asked for again by the next.
    void showFailure(int page, const QString& explain)
    {
        m_rows.failed(page);
        tableView()->endRefreshing();
        tableView()->endLoadingMore();
        LMTool::sharedServer().showNSStringWithContentView(this, explain, 50);
    }

    void reloadTable()
    {
        // Rows are measured as they come into view; until then a row counts one line of address.
        tableView()->setRowHeightFunction(
            [this](int row) {
                return row < m_rows.rows().size() ? OrderCardCell::rowHeight(m_widthBL, m_heightBL, screenWidth(),
                                                                             addressOf(m_rows.rows().at(row)))
                                                  : 1;
            },
            OrderCardCell::rowHeight(m_widthBL, m_heightBL, screenWidth(), QStringLiteral("P")));
        tableView()->reloadData(int(m_rows.rows().size()));
    }

    void resizeEvent(QResizeEvent* event) override
    {
        LMNaviBaseViewController::resizeEvent(event);
        if (m_tableView)
            m_tableView->setGeometry(0, 0, width(), tableHeight());
    }

    PagedRows<Row> m_rows{20};
    QPointer<PullTableView> m_tableView;
    float m_heightBL = 1;
    float m_widthBL = 1;
    double m_cellHeight = 90;
};
