// The to-renew tab of the parking list: running and overtime orders page by page.
// Opens the running-order detail.
#include "orders/LMParkingNotCompletedViewController.h"

#include "orders/OrderRowText.h"
#include "parking/LMPrakingInfoViewController.h"
#include "platform/NavigationController.h"

LMParkingNotCompletedViewController::LMParkingNotCompletedViewController(QWidget* parent)
    : PagedListTab<ArrearsModel>(parent)
{}

QString LMParkingNotCompletedViewController::durationLine(const ArrearsModel& order)
{
    // A to-renew row shows the prepaid duration and the payable price, where the arrears tab shows
    // the charged duration and the arrear price.
    return QStringLiteral("预付时长: %1小时").arg(OrderRowText::hours(order.applyactualduration));
}

QString LMParkingNotCompletedViewController::amountLine(const ArrearsModel& order)
{
    return QStringLiteral("预付金额: %1元").arg(OrderRowText::yuan(order.payableprice));
}

void LMParkingNotCompletedViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(false);
    LMNaviBaseViewController::viewDidLoad();
    // Unlike the other tabs, initView starts no refresh here and the page is set after it; the
    // first request comes from viewWillAppear.
    initView();
    m_rows.setPage(0);
}

void LMParkingNotCompletedViewController::initView()
{
    readFactors();
    tableView();
    addHeader();
    addFooter();
}

void LMParkingNotCompletedViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // Every later appearance asks again for every page shown, from the first.
    if (m_appeared)
        reloadShown();
    else
        requestList(m_rows.page(), m_rows.pageSize());
    m_appeared = true;
}

OrderCard LMParkingNotCompletedViewController::card(const ArrearsModel& row) const
{
    // This tab's card has an empty kind text and an invalid colour.
    return {row.createtime, QString(), QColor(), row.seationaddress, durationLine(row), amountLine(row)};
}

void LMParkingNotCompletedViewController::openDetail(int row)
{
    // No delegate is set here, so a payment made in the detail reaches this list only through
    // reloadShown when it appears again.
    auto* detail = new LMPrakingInfoViewController;
    detail->setData(m_rows.rows().at(row));
    if (auto* navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        detail->deleteLater();
}
