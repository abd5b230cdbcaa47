#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

#include "parking/APRoundedButton.h"
#include "parking/ArrearsModel.h"
#include "parking/Berth.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/WSPaymentView.h"
#include "ui/WSPaymentViewDelegate.h"
#include "wallet/LMGetFreePayPass.h"
#include "wallet/LMParkingPayPassword.h"

// Renewal of a running order: whole extra hours priced over the whole stay less what was already paid,
// then "确定" pays them. The hours start at the first that moves the paid-until time later.
class LMParkingPayViewController : public LMNaviBaseViewController, public WSPaymentViewDelegate
{
    Q_OBJECT
public:
    explicit LMParkingPayViewController(QWidget* parent = nullptr);
    ~LMParkingPayViewController() override;

    // Set by the order detail before the screen is shown; never fetched again.
    void setData(const ArrearsModel& data) { m_data = data; }
    void setBerth(const Berth& berth) { m_berth = berth; }
    // Told after a successful renewal, with the order as the server's answer gives it (none when the
    // answer does not carry it), before the screen closes.
    using Renewed = std::function<void(const std::optional<ArrearsModel>& order)>;
    void setRenewed(Renewed renewed) { m_renewed = std::move(renewed); }
    const std::optional<ArrearsModel>& data() const { return m_data; }
    const std::optional<Berth>& berth() const { return m_berth; }

    int maxHour() const { return m_maxHour; }
    std::optional<int> firstHour() const { return m_firstHour; } // none: no hour of today buys more time
    qint64 totalMoney() const { return m_totalMoneyFen; }        // fen, never below 0
    QString startBillingTime() const { return m_startBillingTime; }
    QString endBillingTime() const { return m_endBillingTime; }
    int hourCount() const; // the integer value of the hidden count field
    const std::optional<LMGetFreePayPass>& payPass() const { return m_payment.payPass(); }
    WSPaymentView* passView() const { return m_payment.passView(); }
    bool isBusy() const { return m_payment.isBusy(); }

    void findHour();
    void findFirstHour();
    void setLayout(int hours);
    void cutNumBtnAction();
    void addNumBtnAction();
    void setHourLabel(unsigned long hours);
    void updatePrice();
    void getFreePass();
    void payMoneyBtnAction();
    void submmit(const QString& password);
    void returnBtnAction() override;

    void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void initView();
    void buildOrderRow(QWidget* row);
    void buildStepperRow(QWidget* row);
    void buildFooter(QWidget* footer);
    void toast(const QString& text, double raise);
    int paidHours() const;

    std::optional<ArrearsModel> m_data;
    std::optional<Berth> m_berth;
    double m_heightBL = 1;
    double m_widthBL = 1;
    qint64 m_totalMoneyFen = 0;
    QString m_startBillingTime;
    QString m_endBillingTime;
    int m_maxHour = 1;
    std::optional<int> m_firstHour = 1;
    LMParkingPayPassword m_payment;
    Renewed m_renewed;

    QPointer<QScrollArea> m_tableView;
    QPointer<QLineEdit> m_textField_hour;
    QPointer<QLabel> m_label_hour;
    QPointer<QLabel> m_label_price;
    QPointer<APRoundedButton> m_cutNumBtn;
    QPointer<APRoundedButton> m_addNumBtn;
};
