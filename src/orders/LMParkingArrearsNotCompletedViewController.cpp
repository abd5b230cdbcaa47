// The arrears tab of the parking list: orders that still owe money, page by page.
// Opens the running-order detail, which pays the arrears and asks this tab to reload.
#include "orders/LMParkingArrearsNotCompletedViewController.h"

#include <utility>

#include "orders/OrderRowText.h"
#include "parking/LMPrakingInfoViewController.h"
#include "platform/NavigationController.h"
#include "services/ValueText.h"

LMParkingArrearsNotCompletedViewController::LMParkingArrearsNotCompletedViewController(QWidget* parent)
    : PagedListTab<ArrearsModel>(parent)
{}

QString LMParkingArrearsNotCompletedViewController::kindText(const ArrearsModel& order)
{
    if (order.applytype.isNull())
        return QStringLiteral("其他");
    switch (ValueText::intValue(order.applytype)) {
    case 0:
        return QStringLiteral("预付清单");
    case 2:
        return QStringLiteral("后付费清单");
    case 6:
        return QStringLiteral("自动扣费清单");
    default:
        return QStringLiteral("其他");
    }
}

QString LMParkingArrearsNotCompletedViewController::durationLine(const ArrearsModel& order)
{
    return QStringLiteral("付费时长: %1小时").arg(OrderRowText::hours(order.chargetimelength));
}

QString LMParkingArrearsNotCompletedViewController::amountLine(const ArrearsModel& order)
{
    return QStringLiteral("需补交金额: %1元").arg(OrderRowText::yuan(order.arrearprice));
}

void LMParkingArrearsNotCompletedViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(false);
    LMNaviBaseViewController::viewDidLoad();
    m_rows.setPage(0);
    initView();
}

void LMParkingArrearsNotCompletedViewController::initView()
{
    readFactors();
    tableView();
    addHeader();
    tableView()->beginRefreshing();
    addFooter();
}

void LMParkingArrearsNotCompletedViewController::refreshList()
{
    // Told by the detail that its order was paid: the row leaves now, so that a tap before the reloaded page
    // comes opens no detail of a paid order.
    if (!m_shownOrder.isEmpty()) {
        const QString paid = std::exchange(m_shownOrder, QString());
        m_rows.removeRows([&paid](const ArrearsModel& row) { return ValueText::text(row.arrearsorderid) == paid; });
        reloadTable();
    }
    requestList(m_rows.refresh(), m_rows.pageSize());
}

OrderCard LMParkingArrearsNotCompletedViewController::card(const ArrearsModel& row) const
{
    return {row.createtime,     kindText(row),     QColor(45, 166, 236),
            row.seationaddress, durationLine(row), amountLine(row)};
}

void LMParkingArrearsNotCompletedViewController::openDetail(int row)
{
    auto* detail = new LMPrakingInfoViewController;
    detail->setData(m_rows.rows().at(row));
    m_shownOrder = ValueText::text(m_rows.rows().at(row).arrearsorderid);
    detail->setDelegate(this);
    if (auto* navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        detail->deleteLater();
}
