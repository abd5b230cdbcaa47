// The parking lists: orders to renew, arrears and finished orders in the three tabs of a pager.
// Its tabs open the running-order detail and the finished-order detail.
#include "orders/LMParkingListViewController.h"

#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingFinishedViewController.h"
#include "orders/LMParkingNotCompletedViewController.h"
#include "platform/NavigationController.h"
#include "platform/PageClassRegistry.h"
#include "platform/PagerTabView.h"
#include "ui/LMAccountScreens.h"

LMParkingListViewController::LMParkingListViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{
    // Registration happens in the constructor, before viewDidLoad makes the pager that creates the
    // tabs from these names.
    registerTabClasses();
}

void LMParkingListViewController::registerTabClasses()
{
    using platform::PageClassRegistry;
    // Each name must match, character for character, a class name passed to the pager in initView.
    PageClassRegistry::registerClass<LMParkingNotCompletedViewController>(
        QStringLiteral("LMParkingNotCompletedViewController"));
    PageClassRegistry::registerClass<LMParkingArrearsNotCompletedViewController>(
        QStringLiteral("LMParkingArrearsNotCompletedViewController"));
    PageClassRegistry::registerClass<LMParkingFinishedViewController>(
        QStringLiteral("LMParkingFinishedViewController"));
}

void LMParkingListViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    // The background is set before the base viewDidLoad and the title after it.
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("停车清单"));
    initView();
}

void LMParkingListViewController::initView()
{
    // Titles and class names pair by position: "待续费" with the to-renew class, "待补费" with arrears
    // and "历史记录" with history.
    m_pager =
        new platform::PagerTabView({QStringLiteral("待续费"), QStringLiteral("待补费"), QStringLiteral("历史记录")},
                                   {QStringLiteral("LMParkingNotCompletedViewController"),
                                    QStringLiteral("LMParkingArrearsNotCompletedViewController"),
                                    QStringLiteral("LMParkingFinishedViewController")},
                                   this);
    m_pager->setObjectName(QStringLiteral("pager"));
    m_pager->setTitleColors(QColor(45, 166, 236), Qt::gray);
    m_pager->setUnderlineColor(QColor(45, 166, 236));
    m_pager->setTabBarBackground(Qt::white);
    m_pager->setSelectedTitleScale(1.15);
    m_pager->setGeometry(rect());
    // The parent controller is set before the first page is made, and the pager is shown last.
    m_pager->setParentViewController(this);
    m_pager->makeFirstPage();
    m_pager->show();
}

void LMParkingListViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    if (m_pager)
        m_pager->setGeometry(rect());
}

void LMParkingListViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // The pager's appearance transition begins here and ends in viewDidAppear; disappearance pairs
    // with viewDidDisappear the same way. The QPointer check covers a pager not yet made or
    // already deleted.
    if (m_pager)
        m_pager->setAppearing(true, animated);
}

void LMParkingListViewController::viewDidAppear(bool animated)
{
    LMNaviBaseViewController::viewDidAppear(animated);
    if (m_pager)
        m_pager->endAppearanceTransition();
}

void LMParkingListViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    if (m_pager)
        m_pager->setAppearing(false, animated);
}

void LMParkingListViewController::viewDidDisappear(bool animated)
{
    LMNaviBaseViewController::viewDidDisappear(animated);
    if (m_pager)
        m_pager->endAppearanceTransition();
}
