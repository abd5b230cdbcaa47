#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "orders/DMDropDownMenu.h"
#include "orders/LMArrearsSuppPage.h"
#include "services/LMPendingRequest.h"

// The container's second page: the arrears of another phone number or plate, searched and paid from the
// signed-in account. Posts "reloadPersonal" after paying; searches again on "reloadProxy" while it lists
// the user's own orders.
class LMProxySuppViewController : public LMArrearsSuppPage, public DMDropDownMenuDelegate
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    static constexpr int kFirstKey = 2000;
    static constexpr int kLastKey = 2006;

    explicit LMProxySuppViewController(QWidget* parent = nullptr);

    QLineEdit* textFiled() const { return m_textFiled; }
    DMDropDownMenu* menu() const { return m_menu; }
    QWidget* toolbar() const { return m_toolbar; }
    int selectIndex() const { return m_selectIndex; }
    const QStringList& plateArray() const { return m_plateArray; }
    QPushButton* plateButton(int tag) const;
    QWidget* plateLine(int tag) const;
    WSPaymentView* paymentView() const { return m_paymentView; }

    void selectIndex(int index, DMDropDownMenu* menu) override;
    void plateButtonClick(int tag);
    void didTapButton(const QString& text, int tag) override;
    // Escape or a click beside the plate keyboards closed them; a password sheet is left as it is.
    void didCloseKeyboards() override;
    void didTapBackspace(int tag) override;
    void hideKeyboard();
    void done();
    void requestList(int page, int pagesize);
    // "reloadProxy": searches again while the first row is one of the user's own orders.
    void reloadData();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void beforePay() override { hideKeyboard(); }
    QJsonObject paymentBody(const QString& password) const override;
    QString nothingTickedAtSubmission() const override;
    void paid() override;

private:
    void initView();
    void addToolbar();
    void textFieldChangeTextAction();
    void setHiddenButton(bool hidden);
    void setTransition(int tag, bool isEmpty);
    void emptyList(const QString& message);

    QPointer<QLineEdit> m_textFiled;
    QPointer<QWidget> m_toolbar;
    QPointer<DMDropDownMenu> m_menu;
    int m_selectIndex = 0;
    QStringList m_plateArray;
    QList<QPushButton*> m_plateButtonArray;
    QList<QWidget*> m_plateLabelArray;
    QPointer<WSPaymentView> m_paymentView;
    LMPendingRequest m_search;
};
