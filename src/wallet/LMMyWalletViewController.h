#pragma once

#include <QPointer>
#include <optional>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/PagedRows.h"
#include "wallet/MebOverage.h"
#include "wallet/RechargModel.h"

class QLabel;
class QPushButton;
class PullTableView;

// The wallet: the balance with the way to recharge, and the account's recharge records page by page.
class LMMyWalletViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMMyWalletViewController(QWidget* parent = nullptr);

    PullTableView* tableView();
    QWidget* headView();
    const QList<RechargModel>& arrayData() const { return m_rows.rows(); }
    const QList<RechargModel>& arrayPayData() const { return m_payRows.rows(); }
    int currentPage() const { return m_rows.page(); }
    int pageCount() const { return m_rows.pageSize(); }
    const std::optional<MebOverage>& mebOver() const { return m_mebOver; }

    void requestMoney();
    void requestList(int page, int pagesize);
    // Every page shown again from page 0 in one answer (a return to the wallet refreshes what it shows).
    void reloadShown();
    void showMoneyVC();

    // Reached by no control.
    void requestPayList(int page, int pagesize);
    void selectIndex(int index, QObject* menu);
    void vipClick(QObject* sender);
    void chooseButton(const QString& title);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initView();
    void addFooter();
    void showToast(const QString& text);
    // The figure read, or, when empty, that the balance could not be read.
    void showBalance(const QString& figure);
    void setBalanceText(const QString& text);
    void reloadTable();

    float m_heightBL = 1;
    float m_widthBL = 1;
    double m_headBackHeight = 0;
    double m_headHeight = 0;
    int m_cellHeight = 90;
    double m_cellSep = 0;
    bool m_appeared = false;
    std::optional<MebOverage> m_mebOver;
    PagedRows<RechargModel> m_rows{20};
    PagedRows<RechargModel> m_payRows{20};
    QPointer<PullTableView> m_tableView;
    QPointer<QWidget> m_headView;
    QPointer<QLabel> m_walletImage;
    QPointer<QPushButton> m_rechargeButton;
    QPointer<QWidget> m_pop;        // never made
    QPointer<QPushButton> m_button; // never made
    LMPendingRequest m_balance;
    // Page 0 and the pages after it are asked for apart: a pull-up while the first page is under way
    // must not drop it.
    LMPendingRequest m_firstPage;
    LMPendingRequest m_nextPage;
    LMPendingRequest m_payPage;
};
