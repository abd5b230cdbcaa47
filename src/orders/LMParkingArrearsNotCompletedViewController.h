#pragma once

#include "orders/PagedListTab.h"
#include "parking/ArrearsModel.h"
#include "parking/LMPrakingInfoViewControllerDelegate.h"

// The arrears tab "待补费": the orders that still owe money, twenty a page; a tap opens the order's detail
// with this tab as its delegate, which reloads the first page after the arrears were paid there (the paid
// order's row leaves at once, before the reloaded page comes).
class LMParkingArrearsNotCompletedViewController : public PagedListTab<ArrearsModel>,
                                                   public LMPrakingInfoViewControllerDelegate
{
    Q_OBJECT
public:
    explicit LMParkingArrearsNotCompletedViewController(QWidget* parent = nullptr);

    void initView();
    void refreshList() override;

    // The row's texts: the kind, "付费时长: %@小时" and "需补交金额: %.2f元".
    static QString kindText(const ArrearsModel& order);
    static QString durationLine(const ArrearsModel& order);
    static QString amountLine(const ArrearsModel& order);

protected:
    void viewDidLoad() override;
    QString listMethod() const override { return QStringLiteral("/traarrears/recordlist"); }
    OrderCard card(const ArrearsModel& row) const override;
    QString addressOf(const ArrearsModel& row) const override { return row.seationaddress; }
    void openDetail(int row) override;

private:
    QString m_shownOrder; // the order whose detail was opened last: the one it pays
};
