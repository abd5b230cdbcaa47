#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include "orders/ArrearsSelection.h"
#include "orders/ArrearsSuppCell.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/PullTableView.h"
#include "ui/WSPaymentViewDelegate.h"
#include "wallet/LMParkingPayPassword.h"

// What the two pages of the arrears container share: the list of orders with ticks and folds, the bottom
// bar's select-all and total, and the payment (password-free lookup, password sheet, one payment per tap:
// from the tap until the answer, a failed lookup, the sheet's close, nothing ticked or the page leaving,
// further taps are ignored). Each page lays out its bar, fills its list and says what a payment sends.
class LMArrearsSuppPage : public LMNaviBaseViewController, public WSPaymentViewDelegate
{
    Q_OBJECT
public:
    explicit LMArrearsSuppPage(QWidget* parent = nullptr);
    ~LMArrearsSuppPage() override;

    const ArrearsSelection& selection() const { return m_selection; }
    PullTableView* tableView() const { return m_tableView; }
    QPushButton* selectAllBtn() const { return m_selectAll; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QPushButton* payBtn() const { return m_payBtn; }
    WSPaymentView* passView() const { return m_payment.passView(); }
    bool isSummit() const { return m_payment.isBusy(); }
    // The tick and fold of an order, as its buttons would change them.
    void checkBtnClick(int section);
    void selectAllButton();
    void openDetailsClick(int section);
    bool isCellShow(int section) const { return m_cellIsShow.contains(section); }
    // The pay button's tap.
    void summitPay();

    void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword) override;

protected:
    void viewDidDisappear(bool animated) override;

    // Builds the table in the frame and the bottom bar's controls (unplaced) in the bar.
    void initList(const QRect& tableFrame, QWidget* footView, const QString& payTitle);
    // A new list: nothing ticked, the total "0.00".
    void setRows(QList<ArrearsModel> rows);
    // GET "/traarrears/recordlist"; the answer's rows (an answer without them gives none), or the failure
    // text, while the page holds the handle.
    [[nodiscard]] LMPendingRequest requestRecordList(const QJsonObject& params,
                                                     std::function<void(QList<ArrearsModel>)> done,
                                                     std::function<void(const QString&)> failed);
    void toast(const QString& text, double keyboardHeight = 50);
    void changTotal();

    // Asked before each tap is answered (the proxy page closes its keyboards).
    virtual void beforePay() {}
    // The body of the payment; the text when nothing is ticked any more at submission.
    virtual QJsonObject paymentBody(const QString& password) const = 0;
    virtual QString nothingTickedAtSubmission() const = 0;
    // After "补交成功": the other page is told and the list reloaded.
    virtual void paid() = 0;
    // Observing the other page's notification stops when the page leaves.
    void observe(const QString& name, std::function<void()> handler);

    double m_widthBL = 1;
    double m_heightBL = 1;
    QPixmap m_selectImage;
    QPixmap m_selectedImage;

private:
    void payMoneyBtnAction();
    void submmit(const QString& password);
    void reloadTable();
    // The rows of the orders just paid leave the list and the selection.
    void removePaid(const QStringList& orderIds);

    ArrearsSelection m_selection;
    QSet<int> m_cellIsShow; // unfolded positions
    ArrearsSuppCell::Metrics m_metrics;
    QPointer<PullTableView> m_tableView;
    QPointer<QPushButton> m_selectAll;
    QPointer<QLabel> m_totalLabel;
    QPointer<QPushButton> m_payBtn;
    LMParkingPayPassword m_payment;
};
