// The wallet: the balance with "账户充值", and the account's recharge records twenty a page.
// Opens the recharge screen.
#include "wallet/LMMyWalletViewController.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLog.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/ValueText.h"
#include "ui/ListPageRequest.h"
#include "ui/PullTableView.h"
#include "wallet/BalanceLine.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletCell.h"

namespace {

// One page answer: its records and the server's total; non-object rows are skipped.
std::pair<QList<RechargModel>, qint64> readPage(const QJsonValue& data)
{
    // Non-object rows are skipped, so one bad row does not drop the rest of the page.
    QList<RechargModel> records;
    const QJsonObject object = data.toObject();
    // A missing or non-array "aaData" reads as an empty array, giving no records.
    for (const QJsonValue& row : object.value(QStringLiteral("aaData")).toArray()) {
        if (row.isObject())
            records.append(RechargModel::initWithData(row.toObject()));
    }
    return {records, ValueText::integerValue(object.value(QStringLiteral("iTotalRecords")))};
}

// Used for the head's first balance line and for every update, so the line keeps the same prefix
// and colour.
const QString kBalancePrefix = QStringLiteral("当前额度: ");
const QString kBalanceColour = QStringLiteral("rgb(255, 102, 0)");

} // namespace

LMMyWalletViewController::LMMyWalletViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMMyWalletViewController::viewDidLoad()
{
    // The bar is shown before the base class loads, as on the recharge screen.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    LMNaviBaseViewController::viewDidLoad();
    setStyleSheet(QStringLiteral("LMMyWalletViewController { background: #%1; }").arg(QStringLiteral("ececec")));
    setAttribute(Qt::WA_StyledBackground);
    setTitle(QStringLiteral("我的钱包"));
    // Paging starts at page 0 before the table exists, so the first appearance asks for page 0.
    m_rows.setPage(0);
    initView();
}

void LMMyWalletViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    requestMoney();
    // The first appearance loads page 0; a return asks again for every page shown so far in one answer,
    // so that a new recharge shows at the top and no row is listed twice.
    if (!m_appeared)
        requestList(m_rows.page(), m_rows.pageSize());
    else
        reloadShown();
    // Set only after the choice above, so only the very first appearance loads by page.
    m_appeared = true;
    // Redraws the rows already held at once, before any answer arrives.
    reloadTable();
}

void LMMyWalletViewController::initView()
{
    m_heightBL = LMDevice::screenBLWithHeight();
    m_widthBL = LMDevice::screenBLWithWidth();
    // The head area is 180 factors high and its white panel 170, leaving a 10-factor grey strip
    // between the panel and the first record.
    m_headBackHeight = 180 * m_heightBL;
    m_headHeight = 170 * m_heightBL;
    // The row height is not scaled: 90, matching the cell's 89-high frame.
    m_cellHeight = 90;
    m_cellSep = 5 * m_heightBL;
    // The table comes first, since addFooter works through tableView().
    tableView();
    addFooter();
}

PullTableView* LMMyWalletViewController::tableView()
{
    // Built once; later calls return the same table, so the connection below is made only once.
    if (!m_tableView) {
        m_tableView = new PullTableView(this);
        m_tableView->setObjectName(QStringLiteral("tableView"));
        platform::setTag(m_tableView, 111);
        m_tableView->setGeometry(rect());
        m_tableView->setRowHeight(m_cellHeight);
        const double w = m_widthBL;
        const double h = m_heightBL;
        // The factors are copied into the factory, so every cell is laid out with the values read
        // in initView.
        m_tableView->setCellFactory([w, h](QWidget* parent) { return new LMMyWalletCell(w, h, parent); });
        m_tableView->setCellConfigurator([this](QWidget* cell, int row) {
            // A row beyond the held records leaves the cell as it was.
            if (row < m_rows.rows().size())
                static_cast<LMMyWalletCell*>(cell)->setRecord(m_rows.rows().at(row));
        });
        m_tableView->setHeadView(headView(), qRound(m_headBackHeight));
        // A tap on a record only deselects it: nothing to do.
        connect(m_tableView, &PullTableView::loadMoreRequested, this, [this] {
            // m_rows moves on to its next page before the request, which then asks for that page
            // with the same page size.
            m_rows.loadMore();
            requestList(m_rows.page(), m_rows.pageSize());
        });
        m_tableView->show();
    }
    return m_tableView;
}

QWidget* LMMyWalletViewController::headView()
{
    // Built once; setBalanceText calls headView() and so always searches the same head.
    if (m_headView)
        return m_headView;
    const double w = m_widthBL;
    const double h = m_heightBL;
    // Laid out from the controller's current width; resizeEvent later re-centres and widens.
    const double W = width();
    m_headView = new QWidget;
    m_headView->setObjectName(QStringLiteral("headView"));
    m_headView->setAttribute(Qt::WA_StyledBackground);
    m_headView->setStyleSheet(QStringLiteral("#headView { background: rgb(230, 230, 230); }"));
    auto* panel = new QWidget(m_headView);
    panel->setObjectName(QStringLiteral("headPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#headPanel { background: white; }"));
    panel->setGeometry(QRectF(0, 0, W, m_headHeight).toRect());

    const QPixmap bag =
        LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("wallet/icon_walletbag"));
    // Without the image a 60×50 box is reserved, so the balance line still sits below where the
    // image would be.
    const QSizeF bagSize = bag.isNull() ? QSizeF(60, 50) : bag.deviceIndependentSize();
    m_walletImage = new QLabel(panel);
    m_walletImage->setObjectName(QStringLiteral("walletImage"));
    m_walletImage->setPixmap(bag);
    m_walletImage->setGeometry(QRectF((W - bagSize.width()) / 2, 30 * h, bagSize.width(), bagSize.height()).toRect());

    auto* balance = new QLabel(panel);
    balance->setObjectName(QStringLiteral("balanceLabel"));
    platform::setTag(balance, 887);
    balance->setTextFormat(Qt::RichText); // only our own "%.2f" figure goes in
    balance->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 1));
    balance->setAlignment(Qt::AlignCenter);
    balance->setStyleSheet(QStringLiteral("QLabel { color: rgb(127, 127, 127); background: transparent; }"));
    // 10 factors below the image: with h 1 and a 50-high image, y = 30 + 50 + 10 = 90.
    balance->setGeometry(QRectF(0, 30 * h + bagSize.height() + 10 * h, W, 20).toRect());

    m_rechargeButton = new QPushButton(QStringLiteral("账户充值"), panel);
    m_rechargeButton->setObjectName(QStringLiteral("rechargeButton"));
    m_rechargeButton->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
    m_rechargeButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgb(45, 166, 236); border: none; }"));
    // Half the width less 10 factors: with W 375 and w 1 the button is 177.5 wide, centred; its
    // bottom sits 2 factors above the panel's 170-factor edge.
    const double buttonWidth = (W - 20 * w) / 2;
    m_rechargeButton->setGeometry(
        QRectF((W - buttonWidth) / 2, 170 * h - 35 * h - 2 * h, buttonWidth, 35 * h).toRect());
    const QPixmap icon =
        LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("wallet/icon_account"));
    auto* iconView = new QLabel(m_rechargeButton);
    iconView->setObjectName(QStringLiteral("accountIcon"));
    iconView->setPixmap(icon);
    // The icon ignores the mouse, so a press on it still clicks the button.
    iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSizeF iconSize = icon.isNull() ? QSizeF(16, 16) : icon.deviceIndependentSize();
    // Centred vertically in the 35-factor-high button.
    iconView->setGeometry(
        QRectF(30 * w, (35 * h - iconSize.height()) / 2, iconSize.width(), iconSize.height()).toRect());
    // The title moves right by the icon's width.
    m_rechargeButton->setStyleSheet(m_rechargeButton->styleSheet().replace(
        QStringLiteral("border: none;"),
        QStringLiteral("border: none; padding-left: %1px;").arg(qRound(iconSize.width()))));
    connect(m_rechargeButton, &QPushButton::clicked, this, &LMMyWalletViewController::showMoneyVC);
    // Starts with no figure until requestMoney answers.
    setBalanceText(BalanceLine::text(kBalancePrefix, std::nullopt, kBalanceColour));
    return m_headView;
}

void LMMyWalletViewController::showBalance(const QString& figure)
{
    // An empty figure is passed after a failed request, the read figure after a successful one.
    setBalanceText(BalanceLine::text(kBalancePrefix, figure, kBalanceColour));
}

void LMMyWalletViewController::setBalanceText(const QString& text)
{
    // Found by tag 887 within the head; if no such label is found, nothing is set.
    if (auto* label = qobject_cast<QLabel*>(platform::viewWithTag(headView(), 887)))
        label->setText(text);
}

void LMMyWalletViewController::addFooter()
{
    tableView()->addFooter();
}

void LMMyWalletViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    if (m_tableView)
        m_tableView->setGeometry(rect());
    // Only once the head has been built; before that there is nothing to re-centre.
    if (m_headView && m_walletImage) {
        // The wallet image and the button keep their horizontal centre.
        const QRect image = m_walletImage->geometry();
        m_walletImage->move((width() - image.width()) / 2, image.y());
        m_rechargeButton->move((width() - m_rechargeButton->width()) / 2, m_rechargeButton->y());
        // Only direct children of the head, here the panel, are widened; inside the panel, only
        // the balance label is widened, just below.
        for (QWidget* child : m_headView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->resize(width(), child->height());
        if (auto* label = platform::viewWithTag(m_headView, 887))
            label->resize(width(), label->height());
    }
}

void LMMyWalletViewController::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, 50);
}

void LMMyWalletViewController::reloadTable()
{
    // The row count comes from the held records, which the cell configurator reads by index.
    tableView()->reloadData(int(m_rows.rows().size()));
}

void LMMyWalletViewController::requestMoney()
{
    // Asked on every appearance: only the latest answer counts.
    m_balance = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/detail_money"), {{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // Kept in m_mebOver; a failure resets it so an old balance is not kept.
            m_mebOver = MebOverage::initWithData(data.toObject());
            showBalance(BalanceLine::figure(m_mebOver->overageprice));
        },
        [this](const QString& explain) {
            // What an earlier answer said may no longer hold.
            m_mebOver.reset();
            showBalance(QString());
            showToast(explain);
        });
}

void LMMyWalletViewController::requestList(int page, int pagesize)
{
    const QJsonObject params{{QStringLiteral("usercode"), LMLocalDataGet::shared().account()},
                             {QStringLiteral("draw"), QStringLiteral("0")},
                             {QStringLiteral("start"), QString::number(page)},
                             {QStringLiteral("length"), QString::number(pagesize)}};
    (page == 0 ? m_firstPage : m_nextPage) = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/blc_recharge/pagination"), params, LMRequestTypeGET,
        [this, page](const QJsonValue& data, int, const QString&) {
            // The loading indicator ends first, whatever the answer holds.
            tableView()->endLoadingMore();
            const auto [records, total] = readPage(data);
            // When apply returns true, the load-more footer is removed.
            if (m_rows.apply(page, records, total))
                tableView()->removeFooter();
            reloadTable();
        },
        [this, page](const QString& explain) {
            // m_rows is told which page failed before the indicator ends and the message shows.
            m_rows.failed(page);
            tableView()->endLoadingMore();
            showToast(explain);
        });
}

void LMMyWalletViewController::reloadShown()
{
    // One request for as many rows as are shown, applied as page 0, so those rows are replaced,
    // not appended.
    ListPageRequest::requestFirstRows(
        QStringLiteral("/blc_recharge/pagination"), m_rows.shownLength(), this,
        [this](const QList<QJsonObject>& data, qint64 total) {
            QList<RechargModel> records;
            records.reserve(data.size());
            for (const QJsonObject& row : data)
                records.append(RechargModel::initWithData(row));
            if (m_rows.apply(0, records, total))
                tableView()->removeFooter();
            reloadTable();
        },
        [this](const QString& explain) { showToast(explain); });
}

void LMMyWalletViewController::showMoneyVC()
{
    // A new recharge screen on every tap; on return, viewWillAppear refreshes the balance and the
    // shown records.
    if (auto* navigation = navigationController())
        navigation->pushViewController(new LMAccountRechargeViewController, true);
}

void LMMyWalletViewController::requestPayList(int page, int pagesize)
{
    // The same paging parameters as requestList, with "type" "0" added.
    const QJsonObject params{{QStringLiteral("usercode"), LMLocalDataGet::shared().account()},
                             {QStringLiteral("draw"), QStringLiteral("0")},
                             {QStringLiteral("type"), QStringLiteral("0")},
                             {QStringLiteral("start"), QString::number(page)},
                             {QStringLiteral("length"), QString::number(pagesize)}};
    // The payment history keeps its own request slot and its own list, m_payRows.
    m_payPage = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/paymenthis/pagination"), params, LMRequestTypeGET,
        [this, page](const QJsonValue& data, int, const QString&) {
            tableView()->endLoadingMore();
            const auto [records, total] = readPage(data);
            if (m_payRows.apply(page, records, total))
                tableView()->removeFooter();
            reloadTable();
        },
        [this](const QString& explain) {
            tableView()->endLoadingMore();
            showToast(explain);
        });
}

void LMMyWalletViewController::selectIndex(int index, QObject*)
{
    // Either list starts again from page 0.
    m_rows.setPage(0);
    // Index 0 asks for the recharge records; any other index asks for the payment history.
    if (index == 0)
        requestList(0, m_rows.pageSize());
    else
        requestPayList(0, m_rows.pageSize());
}

void LMMyWalletViewController::vipClick(QObject*)
{
    // The pop-up list is never made.
    if (m_pop)
        m_pop->setVisible(!m_pop->isVisible());
}

void LMMyWalletViewController::chooseButton(const QString& title)
{
    qCInfo(lcSystemLog).noquote() << QStringLiteral("title is %1").arg(title);
    // The title is set only when the button exists; the log line is written either way.
    if (m_button)
        m_button->setText(title);
}
