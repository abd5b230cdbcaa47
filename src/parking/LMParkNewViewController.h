#pragma once

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>

#include <optional>

#include "parking/Berth.h"
#include "parking/QuickParkContentView.h"
#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/WSPaymentView.h"
#include "ui/WSPaymentViewDelegate.h"
#include "wallet/LMParkingPayPassword.h"

// Quick park: the driver types the berth code, takes a bound plate, chooses how to pay and, when buying
// in advance, how many hours; "确认支付" starts the stay.
class LMParkNewViewController : public LMNaviBaseViewController, public WSPaymentViewDelegate
{
    Q_OBJECT
public:
    // Tags of the controls.
    enum Tag {
        PreBuyTag = QuickParkContentView::PreBuyTag,
        PostPayTag = QuickParkContentView::PostPayTag,
        AutoDeductionTag = QuickParkContentView::AutoDeductionTag,
        PlateBoxTag = QuickParkContentView::PlateBoxTag,
        CoverTag = QuickParkContentView::CoverTag,
        HourFieldTag = QuickParkContentView::HourFieldTag,
        HourLabelTag = QuickParkContentView::HourLabelTag,
        PayMoneyBtnTag = QuickParkContentView::PayMoneyBtnTag,
    };
    // Pay styles.
    enum PayStyle : unsigned { PreBuy = 0, PostPay = 1, AutoDeduction = 2 };

    explicit LMParkNewViewController(QWidget* parent = nullptr);
    ~LMParkNewViewController() override;

    // State, for the payment and for tests.
    const std::optional<Berth>& berth() const { return m_berth; }
    int maxHour() const { return m_maxHour; }
    std::optional<int> firstHour() const { return m_firstHour; } // none: no hour of today ends after now
    unsigned parkPayStype() const { return m_parkPayStype; }
    qint64 totalMoney() const { return m_totalMoneyFen; } // fen
    QString startBillingTime() const { return m_startBillingTime; }
    QString endBillingTime() const { return m_endBillingTime; }
    QStringList plateArray() const { return m_plateArray; }
    QStringList downTitlePlateArray() const { return m_downTitlePlateArray; }
    // A payment or a stay is under way, or the password sheet is up.
    bool isSummit() const { return m_payment.isBusy() || m_stay.isActive(); }
    WSPaymentView* passView() const { return m_payment.passView(); }
    float getFastParkTime() const;

    // The berth-code field and the valid-berth test: six characters, a berth answered for exactly this
    // text, and not "000000".
    QLineEdit* berthTextField() const { return m_view ? m_view->berthTextField.data() : nullptr; }
    bool hasValidBerth() const;

    void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectControls();

    // Berth.
    void parkCodeTextfieldChangeText(QLineEdit* field);
    void requestRule();
    // The berth of a field holding a whole code that has no answer, asked for; false for any other field.
    bool lookUpFieldsBerth();
    void emptyBerthCode();
    void setLayout(int hours);
    void findHour();
    void findFirstHour();
    // With no hour of today ending after now, says so: true when it did.
    bool saidNoHoursLeft();
    void showAlert(const QString& message);

    // Plates.
    void requestPlate();
    void vipClick();
    void chooseButton(const QString& title);
    void deletePlate();
    void showPlate(const QStringList& characters);

    // Style, hours, amounts, links.
    void swithPayStyle(QPushButton* button);
    void cutNumBtnAction();
    void addNumBtnAction();
    void setHourLabel(unsigned long hours);
    void setHourCount(int hours);
    int hourCount() const;
    void updateFastParkPrice(const QString& text);
    void updateFastParkTime();
    void updateFastParkMoney();
    void requestMoney();
    void viewPayStyle();
    void viewChargingRules();
    void hideKeyboard();
    void toast(const QString& text, double raise);

    // Payment.
    void getFreePass();
    void postpaid(const QString& berthCode, const QString& plate);
    void deduction(const QString& berthCode, const QString& plate);
    void startStay(const QString& method, const QString& berthCode, const QString& plate, bool automatic);
    void payMoneyBtnAction();
    void submmit(const QString& password);

    std::optional<Berth> m_berth;
    QString m_berthCode; // the text the berth was answered for
    int m_maxHour = 1;
    std::optional<int> m_firstHour = 1;
    unsigned m_parkPayStype = AutoDeduction;
    qint64 m_totalMoneyFen = 0;
    qint64 m_unitPriceFen = 0;
    QString m_startBillingTime;
    QString m_endBillingTime;
    QStringList m_plateArray;
    QList<QJsonObject> m_downPlateArray;
    QStringList m_downTitlePlateArray;
    LMParkingPayPassword m_payment;
    LMPendingRequest m_stay; // post-pay or automatic deduction
    LMPendingRequest m_berthLookup;
    LMPendingRequest m_plateList;
    LMPendingRequest m_balance;
    QPointer<QScrollArea> m_scrollView;
    QPointer<QuickParkContentView> m_view;
    QPointer<QWidget> m_barStrip; // on the navigation bar while this screen is shown
};
