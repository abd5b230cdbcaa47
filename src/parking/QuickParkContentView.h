#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

// The form of the quick-park screen, built once, top to bottom, with the screen's layout factors: the
// berth block, the pay-style and plate block, the hours stepper with its cover, the amount row and
// "确认支付". It holds no state of the stay; the screen connects the controls and fills the texts.
class QuickParkContentView : public QWidget
{
    Q_OBJECT
public:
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

    // The plate boxes start with the given titles.
    QuickParkContentView(double screenWidth, const QStringList& plateArray, QWidget* parent = nullptr);

    // "确认支付" under the amount row (pre-buy) or where the hidden row is (the other styles).
    void placePayMoneyBtn(bool belowAmounts);
    double plateBlockTop() const { return m_plateBlockTop; }

    // "账户金额：" / "应付金额：" in grey at 12 points, the amount in orange at 20, the final "元" in grey;
    // the amount is escaped, so a server text is shown as it is.
    static QString moneyText(const QString& head, const QString& amount);

    QPointer<QLineEdit> berthTextField;
    QPointer<QPushButton> payStyleLink;              // "查看购买方式说明>"
    QList<QPointer<QPushButton>> parkPayStyleButton; // automatic deduction, pre-buy, post-pay
    QPointer<QPushButton> vipControl;                // over "选择车牌号▼"
    QList<QPointer<QPushButton>> plateButtonArray;
    QList<QPointer<QLabel>> plateLabelArray;
    QPointer<QPushButton> cutNumBtn;
    QPointer<QPushButton> addNumBtn;
    QPointer<QLineEdit> textField_hour; // hidden, holds the hour count
    QPointer<QLabel> label_hour;
    QPointer<QWidget> cover;
    QPointer<QPushButton> rulesLink; // "查看收费规则>"
    QPointer<QLabel> label_MebOverage;
    QPointer<QLabel> label_totalMoney;
    QPointer<QLabel> label_price; // built hidden, never shown
    QPointer<QLabel> label_time;  // built hidden, never shown
    QPointer<QPushButton> payMoneyBtn;

private:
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

    double m_width;
    double m_scaleWidth;
    double m_heightBL;
    QStringList m_plateArray;
    double m_contentY = 0;
    double m_plateBlockTop = 0;
    double m_payBtnY = 0;
};
