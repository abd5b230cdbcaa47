#pragma once

#include "orders/PagedListTab.h"
#include "parking/ArrearsModel.h"

// The to-renew tab "待续费": the driver's running and overtime orders, twenty a page; a tap opens the
// order's detail. Every appearance of the parking list loads the orders again.
class LMParkingNotCompletedViewController : public PagedListTab<ArrearsModel>
{
    Q_OBJECT
public:
    explicit LMParkingNotCompletedViewController(QWidget* parent = nullptr);

    void initView();

    // The row's texts: "预付时长: %@小时" and "预付金额: %.2f元".
    static QString durationLine(const ArrearsModel& order);
    static QString amountLine(const ArrearsModel& order);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    QString listMethod() const override { return QStringLiteral("/traarrears/orderrecordlist"); }
    OrderCard card(const ArrearsModel& row) const override;
    QString addressOf(const ArrearsModel& row) const override { return row.seationaddress; }
    void openDetail(int row) override;

private:
    bool m_appeared = false;
};
