// Arrears payment, own and for others: a pager of the own arrears page and the proxy page under a
// segmented control in the navigation bar. Opens nothing; its pages pay.
#include "orders/LMArrearsSuppViewController.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include "orders/LMPersonalSuppViewController.h"
#include "orders/LMProxySuppViewController.h"
#include "platform/Animation.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/Transition.h"
#include "services/LMDevice.h"

namespace {

// Length of the animated slide between the two pages in segmentSelect, passed through
// Animation::duration.
constexpr int kSlideMs = 300;
constexpr int kSettleMs = 150; // a swipe has ended when the pager stood still this long

} // namespace

LMArrearsSuppViewController::LMArrearsSuppViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// m_headerSegment is a QPointer, so data() is null if the bar already deleted the control, and
// deleting null does nothing.
LMArrearsSuppViewController::~LMArrearsSuppViewController()
{
    // The control sits in the navigation bar, which outlives the screen.
    delete m_headerSegment.data();
}

void LMArrearsSuppViewController::viewDidLoad()
{
    // The bar is shown before the base viewDidLoad and initView, which size the segment from its
    // bar height.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LMArrearsSuppViewController { background: #ececec; }"));
    LMNaviBaseViewController::viewDidLoad();
    initView();
}

void LMArrearsSuppViewController::initView()
{
    const double w = LMDevice::screenBLWithWidth();
    // Created without a parent and moved into the navigation bar when there is one; it stays
    // hidden until viewWillAppear places it.
    m_headerSegment = new SegmentedControl({QStringLiteral("本人补交"), QStringLiteral("代理补交")});
    m_headerSegment->setObjectName(QStringLiteral("headerSegment"));
    m_headerSegment->setSelectedSegmentIndex(0);
    m_headerSegment->setTintColor(QColor(0xff, 0xff, 0xff));
    m_headerSegment->setBackgroundColor(QColor(0x2d, 0xa6, 0xec));
    const int barHeight = platform::NavigationBar::barHeight;
    // The control is the screen width less 120 scaled points, and the bar height less 12 scaled
    // points.
    m_headerSegment->resize(qRound(width() - 120 * w), qRound(barHeight - 12 * w));
    connect(m_headerSegment, &SegmentedControl::valueChanged, this, [this](int index) { segmentSelect(index); });
    if (auto* navigation = navigationController()) {
        m_headerSegment->setParent(navigation->navigationBar());
        m_headerSegment->hide();
    }

    m_contentScrollview = new QScrollArea(this);
    m_contentScrollview->setObjectName(QStringLiteral("contentScrollview"));
    m_contentScrollview->setGeometry(rect());
    m_contentScrollview->setFrameShape(QFrame::NoFrame);
    m_contentScrollview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentScrollview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentScrollview->setStyleSheet(QStringLiteral("QScrollArea { background: rgb(236, 236, 236); }"));
    // Twice the screen width: the own page sits at x = 0 and the proxy page at x = width.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pagerContent"));
    content->resize(2 * width(), height());
    m_contentScrollview->setWidget(content);
    // Every scroll-value change restarts this single-shot timer, so it fires only after kSettleMs
    // without movement; the slide from segmentSelect also ends this way, already on a whole page.
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(kSettleMs);
    connect(settle, &QTimer::timeout, this, [this] { scrollViewDidEndDecelerating(); });
    connect(m_contentScrollview->horizontalScrollBar(), &QScrollBar::valueChanged, settle,
            [settle] { settle->start(); });
    setUpChildViewControll();
    m_contentScrollview->show();
}

void LMArrearsSuppViewController::setUpChildViewControll()
{
    QWidget* content = m_contentScrollview->widget();
    m_personalSupp = new LMPersonalSuppViewController(content);
    m_personalSupp->setGeometry(0, 0, width(), height());
    m_proxySupp = new LMProxySuppViewController(content);
    m_proxySupp->setGeometry(width(), 0, width(), m_contentScrollview->height());
    // Both pages load now: the own list is asked for and both observers are in place.
    m_personalSupp->loadViewIfNeeded();
    m_proxySupp->loadViewIfNeeded();
    m_personalSupp->show();
    m_proxySupp->show();
}

void LMArrearsSuppViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    // The pages follow the window, whatever its size when they were made; the page in view stays in view.
    if (!m_contentScrollview || !m_contentScrollview->widget())
        return;
    // The page is read before resizing, and a negative index is clamped to 0.
    const int page = m_headerSegment ? std::max(0, m_headerSegment->selectedSegmentIndex()) : 0;
    m_contentScrollview->setGeometry(rect());
    m_contentScrollview->widget()->resize(2 * width(), height());
    if (m_personalSupp)
        m_personalSupp->setGeometry(0, 0, width(), height());
    if (m_proxySupp)
        m_proxySupp->setGeometry(width(), 0, width(), height());
    // Scrolling to page × width keeps the same page in view at the new width.
    m_contentScrollview->horizontalScrollBar()->setValue(page * width());
}

QList<platform::ViewController*> LMArrearsSuppViewController::pages() const
{
    QList<platform::ViewController*> list;
    // Null pages are skipped, so the appearance calls below never reach a deleted page.
    for (platform::ViewController* page :
         {static_cast<platform::ViewController*>(m_personalSupp), static_cast<platform::ViewController*>(m_proxySupp)})
        if (page)
            list.append(page);
    return list;
}

void LMArrearsSuppViewController::segmentSelect(int index)
{
    QScrollBar* bar = m_contentScrollview->horizontalScrollBar();
    const int from = bar->value();
    // The QPointer stops the step callback from touching a scroll bar deleted mid-animation; the
    // empty last argument is passed to Transition::run as-is.
    const int to = index * m_contentScrollview->width();
    QPointer<QScrollBar> target = bar;
    platform::Transition::run(bar, platform::Animation::duration(kSlideMs),
                              [target, from, to](qreal t) {
                                  if (target)
                                      target->setValue(qRound(from + (to - from) * t));
                              },
                              {});
}

void LMArrearsSuppViewController::scrollViewDidEndDecelerating()
{
    // Clamping the width to 1 keeps the division defined; e.g. width 375 and value 200 round to
    // index 1, and since 200 ≠ 375 the pager slides on to 375.
    const int pageWidth = std::max(1, width());
    const int value = m_contentScrollview->horizontalScrollBar()->value();
    const int index = qRound(double(value) / pageWidth);
    if (m_headerSegment)
        m_headerSegment->setSelectedSegmentIndex(index);
    // A swipe rests on a whole page.
    if (value != index * pageWidth)
        segmentSelect(index);
}

void LMArrearsSuppViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        if (m_headerSegment) {
            QWidget* bar = navigation->navigationBar();
            // Centres the segment in the lowest barHeight strip of the bar, which may be taller
            // than barHeight.
            const int top = bar->height() - platform::NavigationBar::barHeight;
            m_headerSegment->move((bar->width() - m_headerSegment->width()) / 2,
                                  top + (platform::NavigationBar::barHeight - m_headerSegment->height()) / 2);
            m_headerSegment->show();
            m_headerSegment->raise();
        }
    }
    // Both pages get the transition, including the one off screen, so each page's viewDidDisappear
    // later releases its payment and observers.
    for (platform::ViewController* page : pages())
        page->beginAppearanceTransition(true, animated);
}

void LMArrearsSuppViewController::viewDidAppear(bool animated)
{
    LMNaviBaseViewController::viewDidAppear(animated);
    for (platform::ViewController* page : pages())
        page->endAppearanceTransition();
}

void LMArrearsSuppViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    // The segment lives in the shared navigation bar, so it is hidden before the next screen shows
    // that bar.
    if (m_headerSegment)
        m_headerSegment->hide();
    for (platform::ViewController* page : pages())
        page->beginAppearanceTransition(false, animated);
}

void LMArrearsSuppViewController::viewDidDisappear(bool animated)
{
    LMNaviBaseViewController::viewDidDisappear(animated);
    // Closes the transitions opened in viewWillDisappear, so the pages' viewDidDisappear runs.
    for (platform::ViewController* page : pages())
        page->endAppearanceTransition();
}
