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
#include "parking/LMGetFreePayPass.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/WSPaymentView.h"
#include "ui/WSPaymentViewDelegate.h"

// Quick park: the driver types the berth code, takes a bound plate, chooses how to pay and, when buying
// in advance, how many hours; "确认支付" starts the stay.
class LMParkNewViewController : public LMNaviBaseViewController, public WSPaymentViewDelegate
{
    Q_OBJECT
public:
    // Tags of the controls.
    enum Tag {
        PreBuyTag = 13001,
        PostPayTag = 13002,
        AutoDeductionTag = 13003,
        PlateBoxTag = 2000, // to 2006; the lines under them 3000 to 3006
        CoverTag = 54321,
        HourFieldTag = 99,
        HourLabelTag = 999,
        PayMoneyBtnTag = 12345,
    };
    // Pay styles.
    enum PayStyle : unsigned { PreBuy = 0, PostPay = 1, AutoDeduction = 2 };

    explicit LMParkNewViewController(QWidget* parent = nullptr);
    ~LMParkNewViewController() override;

    // State, for the payment and for tests.
    const std::optional<Berth>& berth() const { return m_berth; }
    int maxHour() const { return m_maxHour; }
    unsigned parkPayStype() const { return m_parkPayStype; }
    qint64 totalMoney() const { return m_totalMoneyFen; } // fen
    QString startBillingTime() const { return m_startBillingTime; }
    QString endBillingTime() const { return m_endBillingTime; }
    QStringList plateArray() const { return m_plateArray; }
    QStringList downTitlePlateArray() const { return m_downTitlePlateArray; }
    bool isSummit() const { return m_isSummit; }
    WSPaymentView* passView() const { return m_passView; }
    float getFastParkTime() const;

    // The berth-code field and the valid-berth test: six characters, a berth answered for exactly this
    // text, and not "000000".
    QLineEdit* berthTextField() const { return m_berthTextField; }
    bool hasValidBerth() const;

    void returnBtnAction() override;
    void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building.
    void createParkCodeTextfieldView();
    void createParkCodeAndPlateForLine();
    void createPlateView();
    void createPlateAndTimeForLine();
    void createParkTime();
    void createParkTimeBottomLine();
    void createFastParkMoneyView();
    void createPayMoneyBtn();
    QPushButton* setPlateNumberView(const QRectF& frame, const QString& title, int tag, QWidget* inView);
    QWidget* line(double height);

    // Berth.
    void parkCodeTextfieldChangeText(QLineEdit* field);
    void requestRule();
    void emptyBerthCode();
    void setLayout(int hours);
    void findHour();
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
    quint64 m_berthQuery = 0;
    int m_maxHour = 1;
    unsigned m_parkPayStype = AutoDeduction;
    qint64 m_totalMoneyFen = 0;
    qint64 m_unitPriceFen = 0;
    QString m_startBillingTime;
    QString m_endBillingTime;
    QStringList m_plateArray;
    QList<QJsonObject> m_downPlateArray;
    QStringList m_downTitlePlateArray;
    std::optional<LMGetFreePayPass> m_payPass;
    QPointer<WSPaymentView> m_passView;
    bool m_isSummit = false;
    bool m_freePassPending = false;
    double m_scaleWidth = 1;
    double m_heightBL = 1;
    double m_contentY = 0;
    double m_plateBlockTop = 0;

    QPointer<QScrollArea> m_scrollView;
    QPointer<QWidget> m_content;
    QPointer<QLineEdit> m_berthTextField;
    QList<QPointer<QPushButton>> m_plateButtonArray;
    QList<QPointer<QLabel>> m_plateLabelArray;
    QList<QPointer<QPushButton>> m_parkPayStyleButton;
    QPointer<QWidget> m_vipControl;
    QPointer<QPushButton> m_cutNumBtn;
    QPointer<QPushButton> m_addNumBtn;
    QPointer<QLineEdit> m_textField_hour;
    QPointer<QLabel> m_label_hour;
    QPointer<QWidget> m_cover;
    QPointer<QLabel> m_label_MebOverage;
    QPointer<QLabel> m_label_totalMoney;
    QPointer<QLabel> m_label_price;
    QPointer<QLabel> m_label_time;
    QPointer<QPushButton> m_payMoneyBtn;
    double m_payBtnY = 0;
};
