#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"

class QLabel;
class QLineEdit;
class QPushButton;
class LMAccountRechargeTableView;

// The recharge: an amount typed or chosen, Alipay or WeChat Pay, the prepay at the payment server and
// the payment through the chosen app; the balance at the top.
class LMAccountRechargeViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMAccountRechargeViewController(QWidget* parent = nullptr);

    LMAccountRechargeTableView* tableView();
    QLineEdit* amountField() const { return m_amountField; }
    QPushButton* confirmButton() const { return m_confirmButton; }
    int selectIndex() const { return m_selectIndex; }
    const QString& price() const { return m_price; }
    bool isSummit() const { return m_payment.isActive(); }
    const QStringList& moneyArray() const { return m_moneyArray; }

    void requestMoney();
    void summitPay();
    void alPay(const QJsonValue& answer);
    void wechatPay(const QJsonValue& answer);
    void payRusult(const QVariant& object);
    void moneyButtonClick(QPushButton* button);
    void hideKeyboard();
    // Taps the method row.
    void chooseMethod(int row);

    // Reached by no control: orders built and signed on the device.
    void alMyPay(const QJsonValue& answer);
    static QString SignedStringWithDic(const QJsonObject& dictionary, const QString& pencil);
    static QString wChatSignedStringWithDic(const QJsonObject& dictionary);
    static QString generateTradeNO();
    void textFieldChange(QLineEdit* field);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initView();
    void initData();
    void reloadTable();
    void showToast(const QString& text);
    void payOrder(const QString& signedOrder, bool fromDevice);

    QPointer<LMAccountRechargeTableView> m_tableView;
    QPointer<QLineEdit> m_amountField;
    QPointer<QPushButton> m_confirmButton;
    QList<QVariantMap> m_arrayData;
    int m_selectIndex = -1;
    QStringList m_moneyArray;
    QString m_price;                        // the balance as read, empty until then and when it could not be read
    std::optional<QString> m_balanceFigure; // none until answered; empty when it could not be read
    bool m_isHaveDian = false;
    LMPendingRequest m_balance;
    // One tap's payment: the prepay request, then, for Alipay, the app's answer through the open-URL entry.
    LMPendingRequest m_payment;
    float m_heightBL = 1;
    float m_widthBL = 1;
};
