// The older arrears payment screen: sample orders as foldable record views under two segments.
// Opens nothing.
#include "orders/LMPayMoneyViewController.h"

#include <algorithm>

#include "platform/NavigationController.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"

namespace {

constexpr double kTitleHeight = 44; // the strip that holds the segments over the pages

// Every sample shares one plate. Times are "yyyyMMddHHmmss", durations are minutes and amounts are
// yuan, as LMPayMoneyForMeView reads them.
LMPayMoneyOrder sample(const char* id, const char* devCode, const QString& place, const char* start, const char* end,
                       long buy, long out, float done, float pay)
{
    LMPayMoneyOrder order;
    order.orderID = QString::fromLatin1(id);
    order.devCode = QString::fromLatin1(devCode);
    order.plate = QStringLiteral("澜A12345");
    order.parklotsAddr = place;
    order.startParkTime = QString::fromLatin1(start);
    order.endParkTime = QString::fromLatin1(end);
    order.buyParkTime = buy;
    order.outParkTime = out;
    order.donePayMoney = done;
    order.payMoney = pay;
    return order;
}

} // namespace

LMPayMoneyViewController::LMPayMoneyViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// The third order repeats the second's times, durations and amounts but carries a much longer
// place text.
QList<LMPayMoneyOrder> LMPayMoneyViewController::sampleOrders()
{
    const QString longPlace = QStringLiteral("这是一段用来试验很长很长的路段地址的文字") +
                              QStringLiteral("这是一段用来试验很长很长的路段地址");
    return {sample("1", "100001", QStringLiteral("澄岚中心广场停车场"), "20160315083000", "20160315142000", 230, 100,
                   12.5f, 4.5f),
            sample("2", "100002", QStringLiteral("滨江路路侧停车"), "20160618090500", "20160618180500", 120, 30, 10.0f,
                   3.5f),
            sample("3", "100003", longPlace, "20161109071000", "20161109161000", 120, 30, 10.0f, 3.5f)};
}

// The scale and the sample orders are set before the pages are built, and segment 0 and its page
// are selected last. No record views are made here: viewWillAppear builds them, so each appearance
// rebuilds every record folded.
void LMPayMoneyViewController::viewDidLoad()
{
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    LMNaviBaseViewController::viewDidLoad();
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    m_scaleWidth = LMDevice::screenBLWithWidth();
    m_payMoneyForWho = 1;
    m_leftWidth = 10 * m_scaleWidth;
    m_contentY = 0;
    m_myPayMoneySimpleCellHeight = 120;
    m_myPayMoneyOrderArray = sampleOrders();
    createCustomTitle();
    createMyPayMoneyView();
    createOtherPayMoneyView();
    m_segmented_title->setSelectedSegmentIndex(0);
    updateSelectPayMoneyView(0);
}

void LMPayMoneyViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, animated);
    myPayMoneyOrderListThread();
}

void LMPayMoneyViewController::createCustomTitle()
{
    const QColor orange = LMTool::sharedServer().colorWithHexString(QStringLiteral("ff6600"));
    m_segmented_title = new SegmentedControl({QStringLiteral("本人补交"), QStringLiteral("代理补交")}, this);
    m_segmented_title->setObjectName(QStringLiteral("segmented_title"));
    m_segmented_title->setTintColor(orange);
    m_segmented_title->setBackgroundColor(Qt::white);
    const double segmentWidth = 120 * m_scaleWidth;
    // Centred on the controller's width as it is when this runs; nothing re-centres it later.
    m_segmented_title->setGeometry(QRectF((width() - segmentWidth) / 2, 7, segmentWidth, 30).toRect());
    connect(m_segmented_title, &SegmentedControl::valueChanged, this, &LMPayMoneyViewController::segmentedTitleAction);
    m_segmented_title->show();
}

// Each page sits under the kTitleHeight strip and fills the rest of the controller. Its centred
// default label is made before the page's scroll area, so the area, as a later sibling, covers it.
// The label shows only where the area has been shrunk, as setTableFrame does to 0 pixels for an
// empty list.
QWidget* LMPayMoneyViewController::createPage(const char* name, QPointer<QLabel>& defaultLabel)
{
    auto* page = new QWidget(this);
    page->setObjectName(QLatin1String(name));
    LMAccountScreens::setBackground(page, QStringLiteral("ffffff"));
    page->setGeometry(0, qRound(kTitleHeight), width(), height() - qRound(kTitleHeight));
    defaultLabel = new QLabel(page);
    defaultLabel->setTextFormat(Qt::PlainText);
    defaultLabel->setAlignment(Qt::AlignCenter);
    defaultLabel->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    defaultLabel->setStyleSheet(QStringLiteral("QLabel { color: #d3d3d3; background: transparent; }"));
    defaultLabel->setGeometry(0, (page->height() - 40) / 2, page->width(), 40);
    page->show();
    return page;
}

void LMPayMoneyViewController::createMyPayMoneyView()
{
    m_myPayMoneyView = createPage("myPayMoneyView", m_label_myPayMoneyViewDefault);
    m_label_myPayMoneyViewDefault->setText(QStringLiteral("亲，您还没有补交订单~"));
    createMyPayMoneyTableView();
}

void LMPayMoneyViewController::createMyPayMoneyTableView()
{
    // The area starts as large as the page and is then shrunk to its rows by setTableFrame. Its
    // content widget holds the cells that reloadTable makes.
    m_tableView_myPayMoney = new QScrollArea(m_myPayMoneyView);
    m_tableView_myPayMoney->setObjectName(QStringLiteral("tableView_myPayMoney"));
    m_tableView_myPayMoney->setFrameShape(QFrame::NoFrame);
    m_tableView_myPayMoney->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView_myPayMoney->setWidget(new QWidget);
    LMAccountScreens::setBackground(m_tableView_myPayMoney->viewport(), QStringLiteral("ececec"));
    m_tableView_myPayMoney->setGeometry(0, 0, m_myPayMoneyView->width(), m_myPayMoneyView->height());
    m_tableView_myPayMoney->show();
}

void LMPayMoneyViewController::createOtherPayMoneyView()
{
    // The proxy page's default label gets no text, so that page shows blank.
    m_otherPayMoneyView = createPage("otherPayMoneyView", m_label_otherPayMoneyViewDefault);
    createOtherPayMoneyTableView();
}

void LMPayMoneyViewController::createOtherPayMoneyTableView()
{
    m_tableView_otherPayMoney = new QScrollArea(m_otherPayMoneyView);
    m_tableView_otherPayMoney->setObjectName(QStringLiteral("tableView_otherPayMoney"));
    m_tableView_otherPayMoney->setFrameShape(QFrame::NoFrame);
    m_tableView_otherPayMoney->setWidget(new QWidget);
    // Starts 0 pixels tall; only setTableFrame gives it height.
    m_tableView_otherPayMoney->setGeometry(0, 0, m_otherPayMoneyView->width(), 0);
    m_tableView_otherPayMoney->show();
}

void LMPayMoneyViewController::segmentedTitleAction(int index)
{
    updateSelectPayMoneyView(index);
}

void LMPayMoneyViewController::updateSelectPayMoneyView(int index)
{
    // Indexes other than 0 and 1 leave both pages as they are.
    if (index != 0 && index != 1)
        return;
    m_myPayMoneyView->setVisible(index == 0);
    m_otherPayMoneyView->setVisible(index == 1);
}

void LMPayMoneyViewController::myPayMoneyOrderListThread()
{
    // No request is made: the views are rebuilt from the orders already held.
    addMyPayMoneyToTableView();
}

void LMPayMoneyViewController::addMyPayMoneyToTableView()
{
    // A QPointer entry turns null once its view is gone, hence the check.
    for (const auto& view : std::as_const(m_myPayMoneySimpleViewArray)) {
        if (view)
            view->deleteLater();
    }
    m_myPayMoneySimpleViewArray.clear();
    m_myPayMoneyCellHeightArray.clear();
    m_myTotalPayMoneyViewHeight = 0;
    const double w = m_scaleWidth;
    // Every record view gets the same frame: 5w in and 3w down within its cell, and as wide as the
    // page less 10w. The views are made without a parent; reloadTable reparents each into its cell
    // at this position.
    const QRectF frame(5 * w, 3 * w, m_myPayMoneyView->width() - 10 * w, 0);
    for (const LMPayMoneyOrder& order : std::as_const(m_myPayMoneyOrderArray)) {
        LMPayMoneyForMeView* view = LMPayMoneyForMeView::initCustomView(frame.toRect(), &order, false);
        view->setDelegate(this);
        m_myPayMoneySimpleViewArray.append(view);
        m_myPayMoneyCellHeightArray.append(QString::asprintf("%f", view->height() + 6 * w));
        m_myTotalPayMoneyViewHeight += view->height() + 6 * w;
    }
    updateMyPayMoneyTableViewFrame();
    reloadTable(m_tableView_myPayMoney);
}

// The area is as tall as its rows add up to, but never taller than the controller. For example,
// rows of 369 in a 600-pixel controller give 369; rows of 800 give 600, and the rest scrolls.
void LMPayMoneyViewController::setTableFrame(QScrollArea* table, const QStringList& heights)
{
    double sum = 0;
    for (const QString& h : heights)
        sum += h.toDouble();
    const double room = height();
    table->setGeometry(0, 0, table->parentWidget()->width(), qRound(sum > room ? room : sum));
}

void LMPayMoneyViewController::updateMyPayMoneyTableViewFrame()
{
    setTableFrame(m_tableView_myPayMoney, m_myPayMoneyCellHeightArray);
}

void LMPayMoneyViewController::updateOtherPayMoneyTableViewFrame()
{
    setTableFrame(m_tableView_otherPayMoney, m_otherPayMoneyCellHeightArray);
}

int LMPayMoneyViewController::numberOfRows() const
{
    return int(m_payMoneyForWho == 1 ? m_myPayMoneySimpleViewArray.size() : m_otherPayMoneySimpleViewArray.size());
}

double LMPayMoneyViewController::heightForRow(int row) const
{
    const QStringList& heights = m_payMoneyForWho == 1 ? m_myPayMoneyCellHeightArray : m_otherPayMoneyCellHeightArray;
    // A row past the list reads an empty string, which gives 0.
    return heights.value(row).toDouble();
}

void LMPayMoneyViewController::reloadTable(QScrollArea* table)
{
    // Both tables answer from the own lists (payMoneyForWho is 1): a cell per record view.
    QWidget* content = table->widget();
    // Old cells are hidden at once but deleted only later. The record views they still hold
    // therefore survive until the loop below reparents them into new cells.
    for (QWidget* cell : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        cell->hide();
        cell->deleteLater();
    }
    // The own table always fills; any other table fills only while payMoneyForWho is 1.
    if (table != m_tableView_myPayMoney && m_payMoneyForWho != 1)
        return;
    double y = 0;
    for (int row = 0; row < numberOfRows(); ++row) {
        auto* cell = new QWidget(content);
        cell->setObjectName(QStringLiteral("myPayMoneyTableViewCell"));
        LMAccountScreens::setBackground(cell, QStringLiteral("ececec"));
        // Cells stack from y = 0 at each row's stored height, so with heights 123 and 229, row 1
        // starts at 123.
        cell->setGeometry(0, qRound(y), table->width(), qRound(heightForRow(row)));
        // A record view sits in one cell at a time.
        if (table == m_tableView_myPayMoney) {
            // value gives null past the list, and the QPointer is null once its view is gone;
            // either way the cell stays empty.
            if (LMPayMoneyForMeView* view = m_myPayMoneySimpleViewArray.value(row)) {
                // pos() is the frame given at creation, so the view keeps its 5w by 3w inset
                // inside the cell.
                const QPoint at = view->pos();
                view->setParent(cell);
                view->move(at);
                view->show();
            }
        }
        cell->show();
        y += heightForRow(row);
    }
    // The content grows to the rows' total, so the area can scroll once setTableFrame has capped
    // its own height.
    content->resize(table->width(), qRound(y));
}

void LMPayMoneyViewController::LMPayMoneyForMeView_didFoldAction(bool unfolded, const LMPayMoneyOrder& payMoneyOrder)
{
    reloadMyPayMoneyTableView(payMoneyOrder, unfolded);
}

void LMPayMoneyViewController::reloadMyPayMoneyTableView(const LMPayMoneyOrder& order, bool isFold)
{
    // The first order with the same orderID is found. Its index in the order array doubles as the
    // row in the view and height lists, which addMyPayMoneyToTableView fills in the same order.
    const auto found = std::find_if(m_myPayMoneyOrderArray.cbegin(), m_myPayMoneyOrderArray.cend(),
                                    [&](const LMPayMoneyOrder& o) { return o.orderID == order.orderID; });
    if (found == m_myPayMoneyOrderArray.cend())
        return;
    const int row = int(found - m_myPayMoneyOrderArray.cbegin());
    if (row >= m_myPayMoneySimpleViewArray.size())
        return;
    const double w = m_scaleWidth;
    const QRectF frame(5 * w, 3 * w, m_myPayMoneyView->width() - 10 * w, 0);
    // isFold carries the delegate's new unfolded flag, so a tap on 详情 builds the replacement
    // unfolded.
    LMPayMoneyForMeView* view = LMPayMoneyForMeView::initCustomView(frame.toRect(), &*found, isFold);
    view->setDelegate(this);
    // The old view may be the one whose button is being tapped.
    if (LMPayMoneyForMeView* old = m_myPayMoneySimpleViewArray.at(row)) {
        old->hide();
        // It is freed on return to the event loop, after the button's clicked signal has been
        // handled.
        old->deleteLater();
    }
    // The total moves by the new cell minus the old one. With w = 1, going from folded 123 to
    // unfolded 229 (223 + 6) raises 369 to 475.
    m_myTotalPayMoneyViewHeight += view->height() + 6 * w - m_myPayMoneyCellHeightArray.at(row).toDouble();
    m_myPayMoneySimpleViewArray[row] = view;
    m_myPayMoneyCellHeightArray[row] = QString::asprintf("%f", view->height() + 6 * w);
    updateMyPayMoneyTableViewFrame();
    reloadTable(m_tableView_myPayMoney);
}

void LMPayMoneyViewController::updateMyPayMoneyViewContent()
{
    Q_UNUSED(m_myPayMoneyOrderArray.size());
}

void LMPayMoneyViewController::updateOtherPayMoneyViewContent()
{
    Q_UNUSED(m_otherPayMoneyOrderArray.size());
}

void LMPayMoneyViewController::addOtherPayMoneyToTableView()
{
    // Only the list is cleared; reloadTable then removes the proxy table's cells.
    m_otherPayMoneySimpleViewArray.clear();
    reloadTable(m_tableView_otherPayMoney);
}
