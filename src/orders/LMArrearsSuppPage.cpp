/*
 * Implements the shared base of the two arrears pages: an ArrearsSelection holds the rows and
 * their ticks, m_cellIsShow holds the unfolded row positions, and the PullTableView reads both
 * through its row-height, factory and configurator callbacks. Cell taps and the select-all button
 * change the selection, then changTotal repaints the select-all icon and the total. A pay tap
 * passes beforePay, the busy check and the selection check before m_payment's password-free
 * lookup. m_payment calls back payMoneyBtnAction with nothing and submmit with the password. The
 * table only shows rows reloaded after initList has built it, since reloadTable and changTotal
 * skip widgets that do not exist yet.
 */
#include "orders/LMArrearsSuppPage.h"

#include <QFontMetrics>
#include <QJsonArray>

#include "platform/Animation.h"
#include "platform/InputGate.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"

namespace {
// Passed through Animation::duration to InputGate::holdFor after a successful payment.
constexpr int kRowsLeaveMs = 300; // as long as a screen's slide
} // namespace

// m_payment gets two callbacks: the first is routed to payMoneyBtnAction, the second forwards the
// entered password to submmit.
LMArrearsSuppPage::LMArrearsSuppPage(QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_payment(
          this, this, [this] { payMoneyBtnAction(); }, [this](const QString& password) { submmit(password); })
{}

LMArrearsSuppPage::~LMArrearsSuppPage()
{
    // viewDidDisappear also removes the observers; this covers a page destroyed without
    // disappearing first.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void LMArrearsSuppPage::initList(const QRect& tableFrame, QWidget* footView, const QString& payTitle)
{
    // Scale factors kept in protected fields so subclasses lay out their bars with the same
    // values.
    m_heightBL = LMDevice::screenBLWithHeight();
    m_widthBL = LMDevice::screenBLWithWidth();
    const double w = m_widthBL;
    const double h = m_heightBL;
    m_selectImage = LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("more/button_chooseoff"));
    m_selectedImage = LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("more/button_chooseon"));
    // Copied into the lambdas below by value, so the table keeps the sizes fixed at this call.
    m_metrics = ArrearsSuppCell::Metrics{w, h, tableFrame.width()};

    m_tableView = new PullTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setGeometry(tableFrame);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->viewport()->setObjectName(QStringLiteral("tableViewport"));
    m_tableView->viewport()->setStyleSheet(QStringLiteral("#tableViewport { background: rgb(236, 236, 236); }"));
    const ArrearsSuppCell::Metrics metrics = m_metrics;
    // Heights are asked per row, so flipping one entry of m_cellIsShow and reloading resizes only
    // that row; the folded height goes along as the second argument.
    m_tableView->setRowHeightFunction([this, metrics](int row) { return metrics.sectionHeight(isCellShow(row)); },
                                      metrics.sectionHeight(false));
    // Every cell the table creates is wired to checkBtnClick and openDetailsClick, which receive
    // the section the cell was last configured with.
    m_tableView->setCellFactory([this, metrics](QWidget* parent) {
        auto* cell = new ArrearsSuppCell(metrics, m_selectImage, m_selectedImage, parent);
        connect(cell, &ArrearsSuppCell::checkClicked, this, &LMArrearsSuppPage::checkBtnClick);
        connect(cell, &ArrearsSuppCell::openDetailsClicked, this, &LMArrearsSuppPage::openDetailsClick);
        return cell;
    });
    // Rows at or past the selection's count are left untouched.
    m_tableView->setCellConfigurator([this](QWidget* cell, int row) {
        if (row < m_selection.count())
            static_cast<ArrearsSuppCell*>(cell)->setRecord(row, m_selection.row(row), m_selection.isSelected(row),
                                                           isCellShow(row));
    });
    m_tableView->show();

    footView->setObjectName(QStringLiteral("footView"));
    footView->setAttribute(Qt::WA_StyledBackground);
    footView->setStyleSheet(
        QStringLiteral("#footView { background: white; border-top: 1px solid rgb(200, 200, 200); }"));
    // Without the tick image the button falls back to 20×20; it is the tick plus 10 scaled points
    // each way, e.g. 20×20 with w = h = 1 gives a 30×30 button.
    const QSize tick = m_selectImage.isNull() ? QSize(20, 20) : m_selectImage.deviceIndependentSize().toSize();
    m_selectAll = new QPushButton(footView);
    m_selectAll->setObjectName(QStringLiteral("selectAllBtn"));
    platform::setTag(m_selectAll, 1000);
    m_selectAll->setFlat(true);
    m_selectAll->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_selectAll->setIcon(m_selectImage);
    m_selectAll->setIconSize(tick);
    m_selectAll->resize(qRound(tick.width() + 10 * w), qRound(tick.height() + 10 * h));
    connect(m_selectAll, &QPushButton::clicked, this, [this] { selectAllButton(); });

    auto* all = new QLabel(QStringLiteral("全选"), footView);
    all->setObjectName(QStringLiteral("selectAllLabel"));
    platform::setTag(all, 2002);
    all->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 1));
    all->setStyleSheet(QStringLiteral("color: black;"));

    m_totalLabel = new QLabel(footView);
    m_totalLabel->setObjectName(QStringLiteral("totalLabel"));
    platform::setTag(m_totalLabel, 20001);
    m_totalLabel->setTextFormat(Qt::RichText); // our own total, coloured
    m_totalLabel->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 1));

    m_payBtn = new QPushButton(payTitle, footView);
    m_payBtn->setObjectName(QStringLiteral("payBtn"));
    m_payBtn->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    m_payBtn->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(45, 166, 236); color: white; border: none; }"));
    connect(m_payBtn, &QPushButton::clicked, this, [this] { summitPay(); });
    // Shows the select-all state and total for whatever the selection holds now.
    changTotal();
}

void LMArrearsSuppPage::setRows(QList<ArrearsModel> rows)
{
    m_selection.setRows(std::move(rows));
    reloadTable();
    changTotal();
}

void LMArrearsSuppPage::reloadTable()
{
    if (m_tableView)
        m_tableView->reloadData(m_selection.count());
}

// A missing or non-array "aaData" yields an empty list and done still runs; entries that are not
// objects are skipped.
LMPendingRequest LMArrearsSuppPage::requestRecordList(const QJsonObject& params,
                                                      std::function<void(QList<ArrearsModel>)> done,
                                                      std::function<void(const QString&)> failed)
{
    return LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/traarrears/recordlist"), params, 0,
        [done](const QJsonValue& data, int, const QString&) {
            QList<ArrearsModel> rows;
            const QJsonArray list = data.toObject().value(QStringLiteral("aaData")).toArray();
            rows.reserve(list.size());
            for (const QJsonValue& row : list) {
                if (row.isObject())
                    rows.append(ArrearsModel::initWithData(row.toObject()));
            }
            done(std::move(rows));
        },
        std::move(failed));
}

void LMArrearsSuppPage::toast(const QString& text, double keyboardHeight)
{
    LMTool::sharedServer().showNSStringWithContentView(view(), text, keyboardHeight);
}

// The icon and the "ticked" property both follow allSelected, so they change together on every
// call.
void LMArrearsSuppPage::changTotal()
{
    if (m_selectAll)
        m_selectAll->setIcon(m_selection.allSelected() ? m_selectedImage : m_selectImage);
    if (m_selectAll)
        m_selectAll->setProperty("ticked", m_selection.allSelected());
    if (!m_totalLabel)
        return;
    const QString total = m_selection.totalText();
    m_totalLabel->setText(QStringLiteral("合计: <span style=\"color: rgb(255, 102, 0);\">￥%1元</span>").arg(total));
    // A long total is set smaller rather than cut off.
    QFont font = LMTool::sharedServer().fontsCustomWithSize(16, 1);
    // The width is measured on plain text, because the rich text's span markup would count toward
    // the width.
    const QString shown = QStringLiteral("合计: ￥%1元").arg(total);
    // Shrinks one pixel at a time from the size-16 font and never goes below 9; e.g. a total too
    // wide at 16 and 14 but fitting at 13 ends at 13.
    while (font.pixelSize() > 9 && QFontMetrics(font).horizontalAdvance(shown) > m_totalLabel->width())
        font.setPixelSize(font.pixelSize() - 1);
    m_totalLabel->setFont(font);
}

void LMArrearsSuppPage::checkBtnClick(int section)
{
    // Out-of-range sections are ignored, so a stale cell cannot toggle a row that no longer
    // exists.
    if (section < 0 || section >= m_selection.count())
        return;
    m_selection.toggle(section);
    // Only the visible cell is re-ticked, with no reload, so folds and scroll position stay put; a
    // cell off screen gets its tick from the configurator later.
    if (auto* cell = qobject_cast<ArrearsSuppCell*>(m_tableView ? m_tableView->cellForRow(section) : nullptr))
        cell->setTicked(m_selection.isSelected(section));
    changTotal();
}

void LMArrearsSuppPage::selectAllButton()
{
    // When everything is ticked this clears all; otherwise, even with some rows ticked, it ticks
    // all.
    m_selection.setAllSelected(!m_selection.allSelected());
    // Cells on screen take the tick now; the others take it from their record when they appear.
    if (m_tableView) {
        for (ArrearsSuppCell* cell : m_tableView->viewport()->findChildren<ArrearsSuppCell*>()) {
            if (cell->isVisible())
                cell->setTicked(m_selection.isSelected(cell->section()));
        }
    }
    changTotal();
}

void LMArrearsSuppPage::openDetailsClick(int section)
{
    if (section < 0)
        return;
    // QSet::remove reports whether the section was present, so the same tap unfolds a folded row
    // and folds an unfolded one.
    if (!m_cellIsShow.remove(section))
        m_cellIsShow.insert(section);
    reloadTable();
}

void LMArrearsSuppPage::summitPay()
{
    // beforePay runs on every tap, even one then ignored as busy.
    beforePay();
    if (m_payment.isBusy())
        return;
    if (!m_selection.hasSelection()) {
        toast(QStringLiteral("请先选择补交记录"));
        return;
    }
    // Starts the lookup; m_payment calls payMoneyBtnAction from there.
    m_payment.getFreePass();
}

void LMArrearsSuppPage::payMoneyBtnAction()
{
    // The amount sent is the selection's total in fen at the moment the sheet is shown.
    m_payment.payMoneyBtnAction(m_selection.totalFen());
}

void LMArrearsSuppPage::didTappedConfirmButton(QAbstractButton*, const QString& paymentPassword)
{
    m_payment.didTappedConfirmButton(paymentPassword);
}

void LMArrearsSuppPage::submmit(const QString& password)
{
    // The sheet closes before the check, so it also closes when nothing is ticked.
    m_payment.dismissSheet();
    // What is ticked now is what is paid.
    if (!m_selection.hasSelection()) {
        toast(nothingTickedAtSubmission());
        return;
    }
    const QJsonObject body = paymentBody(password);
    // The paid ids come from the body the subclass built, split on commas, so removePaid drops
    // exactly the orders that were sent.
    const QStringList paidIds = body.value(QStringLiteral("arrearsorderids")).toString().split(QLatin1Char(','));
    m_payment.send(
        QStringLiteral("/payment/arrearpayment"), body,
        [this, paidIds](const QJsonValue&) {
            // The paid rows leave now, not when the reloaded list comes: a tap in between pays none of them twice.
            // The list changed under the hand: the clicks that follow at once wait as long as a slide.
            removePaid(paidIds);
            platform::InputGate::holdFor(platform::Animation::duration(kRowsLeaveMs));
            toast(QStringLiteral("补交成功"));
            // paid runs after the rows have left, so whatever reload the subclass starts begins
            // from the shortened list.
            paid();
        },
        [this](const QString& explain) { toast(explain); });
}

void LMArrearsSuppPage::removePaid(const QStringList& orderIds)
{
    // As used here, kept maps each remaining row's old position to its new one; folds follow it,
    // e.g. with rows 0–2, row 1 paid and row 2 unfolded, the entry 2→1 keeps the moved row
    // unfolded, and a paid row's fold is dropped.
    const QHash<int, int> kept = m_selection.removeOrders(orderIds);
    QSet<int> unfolded;
    for (const int section : std::as_const(m_cellIsShow)) {
        if (kept.contains(section))
            unfolded.insert(kept.value(section));
    }
    m_cellIsShow = unfolded;
    reloadTable();
    changTotal();
}

void LMArrearsSuppPage::observe(const QString& name, std::function<void()> handler)
{
    // The notification itself is not passed on; the handler only learns that it arrived.
    platform::NotificationCenter::defaultCenter().addObserver(this, name,
                                                              [handler](const platform::Notification&) { handler(); });
}

void LMArrearsSuppPage::viewDidDisappear(bool animated)
{
    LMNaviBaseViewController::viewDidDisappear(animated);
    // Releases the payment state, so a page that leaves mid-payment answers taps again when it
    // returns.
    m_payment.leave();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}
