#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <optional>

#include "parking/ArrearsModel.h"
#include "parking/LMPrakingInfoViewControllerDelegate.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/WSPaymentView.h"
#include "ui/WSPaymentViewDelegate.h"
#include "wallet/LMGetFreePayPass.h"
#include "wallet/LMParkingPayPassword.h"

// One order from the order lists: its times, berth, plate and amounts, with "续费" for a running order
// and "去支付" for an order with arrears.
class LMPrakingInfoViewController : public LMNaviBaseViewController, public WSPaymentViewDelegate
{
    Q_OBJECT
public:
    // Order states: running (renewable) and with arrears (payable); others are past their paid time.
    static constexpr int Running = 0;
    static constexpr int Arrears = 4;

    explicit LMPrakingInfoViewController(QWidget* parent = nullptr);
    ~LMPrakingInfoViewController() override;

    // Set by the opener before the screen is shown.
    const ArrearsModel& data() const { return m_data; }
    void setData(const ArrearsModel& data) { m_data = data; }
    LMPrakingInfoViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LMPrakingInfoViewControllerDelegate* delegate) { m_delegate = delegate; }

    // data.orderstatus as an integer, JSON null counting as an order with arrears.
    int orderState() const;
    // The arrears as sent: "###,##0.00;" of the exact amount.
    QString priceText() const;

    QScrollArea* tableView() const { return m_tableView; }
    WSPaymentView* passView() const { return m_payment.passView(); }
    const std::optional<LMGetFreePayPass>& payPass() const { return m_payment.payPass(); }
    // A tap is being answered (a query, the password sheet, the payment): further taps start nothing.
    bool isBusy() const { return m_payment.isBusy() || m_priceLookup.isActive(); }
    double cellHeight() const { return m_cellHeight; }
    double rowHeight() const;

    // "续费" and "去支付".
    void tapStateButton();
    void payMoneyBtnAction();
    void submmit(const QString& password);
    void returnBtnAction() override;

    void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void buildTable();
    // The row's labels; the bottom of the last.
    double buildRow(QWidget* row);
    void buildFooter(QWidget* footer);
    QLabel* lineLabel(QWidget* row, const QString& name, const QString& text, double& y);
    void renew();
    // A renewal made from this detail succeeded; order is the order as the server now holds it.
    void renewed(const std::optional<ArrearsModel>& order);
    void toast(const QString& text, double raise);

    ArrearsModel m_data;
    WeakDelegate::Pointer<LMPrakingInfoViewControllerDelegate> m_delegate;
    LMParkingPayPassword m_payment;
    LMPendingRequest m_priceLookup; // the renewal's price, before the renewal screen opens
    QPointer<QScrollArea> m_tableView;
    double m_heightBL = 1;
    double m_widthBL = 1;
    double m_cellHeight = 0;
    bool m_stale = false; // renewed without the new figures: the detail closes back to its list
};
