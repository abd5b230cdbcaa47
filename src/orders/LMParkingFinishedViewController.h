#pragma once

#include "orders/CompletedOrder.h"
#include "orders/PagedListTab.h"
#include "services/LMPendingRequest.h"

class QLabel;

// The history tab "历史记录": finished orders twenty a page, with the totals bar (paid so far, balance)
// under the list; a tap opens the order's read-only detail.
class LMParkingFinishedViewController : public PagedListTab<CompletedOrder>
{
    Q_OBJECT
public:
    explicit LMParkingFinishedViewController(QWidget* parent = nullptr);

    void requestConsumet();
    QLabel* label_MebOverage() const { return m_labelMebOverage; }
    QLabel* label_totalMoney() const { return m_labelTotalMoney; }

    // "历史付费：%@元" / "账户余额：%@元" with the value coloured, as rich text of escaped parts.
    static QString totalText(const QString& caption, const QString& value, const QString& valueColor);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    QString listMethod() const override { return QStringLiteral("/traacom/orderlist"); }
    OrderCard card(const CompletedOrder& row) const override;
    QString addressOf(const CompletedOrder& row) const override { return row.seationaddress; }
    QString moneyMarker() const override { return QStringLiteral("￥"); }
    int tableHeight() const override;
    void openDetail(int row) override;

private:
    void initView();
    void showTotals(const QString& consume, const QString& sum);

    QWidget* m_footView = nullptr;
    QLabel* m_labelMebOverage = nullptr;
    QLabel* m_labelTotalMoney = nullptr;
    LMPendingRequest m_consume;
};
