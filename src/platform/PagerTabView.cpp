/*
 * Builds a bar of flat tab buttons with an underline, above pages made on demand through
 * PageClassRegistry. Clicks, arrow keys and sideways wheel turns all go through selectTab(), which
 * makes the page if needed, restyles the titles and reruns layoutPages(). layoutPages() sets every
 * geometry and shows only the current page. Pages are held by QPointer, so a page deleted
 * elsewhere reads as null and is made again the next time its tab is selected.
 */
#include "platform/PagerTabView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include "platform/PageClassRegistry.h"
#include "platform/ViewController.h"

namespace platform {

namespace {

constexpr int kUnderlineHeight = 2;
constexpr int kTitlePoints = 15;
// One notch of a common wheel.
constexpr int kWheelNotch = 120;

} // namespace

PagerTabView::PagerTabView(const QStringList& titles, const QStringList& classNames, QWidget* parent)
    : QWidget(parent)
    , m_classNames(classNames)
{
    m_tabBar = new QWidget(this);
    m_tabBar->setObjectName(QStringLiteral("pagerTabBar"));
    m_tabBar->setAttribute(Qt::WA_StyledBackground);
    // The tab count comes from the class names; a missing title gives an empty button text.
    for (int i = 0; i < m_classNames.size(); ++i) {
        auto* tab = new QPushButton(titles.value(i), m_tabBar);
        tab->setObjectName(QStringLiteral("pagerTab%1").arg(i));
        tab->setFlat(true);
        tab->setFocusPolicy(Qt::NoFocus);
        connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        m_tabs.append(tab);
        // A null slot per tab keeps m_pages index-aligned with m_tabs until that page is made.
        m_pages.append(nullptr);
    }
    m_underline = new QWidget(m_tabBar);
    m_underline->setObjectName(QStringLiteral("pagerUnderline"));
    m_underline->setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Applies the default colours, with tab 0 as selected, before any setter runs.
    restyleTabs();
}

void PagerTabView::setParentViewController(ViewController* parent)
{
    m_parent = parent;
}

void PagerTabView::setTitleColors(const QColor& selected, const QColor& unselected)
{
    m_selected = selected;
    m_unselected = unselected;
    restyleTabs();
}

void PagerTabView::setUnderlineColor(const QColor& color)
{
    m_underline->setStyleSheet(QStringLiteral("background: %1;").arg(color.name()));
}

void PagerTabView::setTabBarBackground(const QColor& color)
{
    m_barBackground = color;
    // The id selector confines the background to the bar itself; the colour is also kept for
    // paintEvent.
    m_tabBar->setStyleSheet(QStringLiteral("#pagerTabBar { background: %1; }").arg(color.name()));
}

void PagerTabView::setSelectedTitleScale(double scale)
{
    // A non-positive scale falls back to 1, which keeps the selected title's point size positive.
    m_scale = scale > 0 ? scale : 1.0;
    restyleTabs();
}

void PagerTabView::makeFirstPage()
{
    // With no tabs there is nothing to make, but the bar is still laid out.
    if (count() > 0)
        ensurePage(0);
    layoutPages();
}

ViewController* PagerTabView::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

QPushButton* PagerTabView::tabButton(int index) const
{
    return m_tabs.value(index, nullptr);
}

ViewController* PagerTabView::ensurePage(int index)
{
    // at() needs a valid index; both callers check the range first.
    if (m_pages.at(index))
        return m_pages.at(index);
    ViewController* made = PageClassRegistry::make(m_classNames.at(index));
    if (!made) {
        qWarning("PagerTabView: no page class %s", qPrintable(m_classNames.at(index)));
        return nullptr;
    }
    // Parenting to the pager ties the page's lifetime to it; the parent screen, when set, learns
    // of the child before its view loads.
    made->setParent(this);
    m_pages[index] = made;
    if (m_parent)
        m_parent->addChildViewController(made);
    made->loadViewIfNeeded();
    layoutPages();
    // A page made while the owner is already in view missed setAppearing(), so it gets its own
    // unanimated appear transition.
    if (m_inView) {
        made->beginAppearanceTransition(true, false);
        made->endAppearanceTransition();
    }
    return made;
}

void PagerTabView::selectTab(int index)
{
    if (index < 0 || index >= count())
        return;
    // Reselecting the current tab still relayouts but emits no signal.
    const bool changed = index != m_current;
    m_current = index;
    ensurePage(index);
    restyleTabs();
    layoutPages();
    if (changed)
        emit currentIndexChanged(index);
}

void PagerTabView::setAppearing(bool appearing, bool animated)
{
    m_inView = appearing;
    for (const QPointer<ViewController>& page : std::as_const(m_pages)) {
        if (page)
            page->beginAppearanceTransition(appearing, animated);
    }
}

void PagerTabView::endAppearanceTransition()
{
    for (const QPointer<ViewController>& page : std::as_const(m_pages)) {
        if (page)
            page->endAppearanceTransition();
    }
}

void PagerTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void PagerTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), kTabBarHeight), m_barBackground);
}

void PagerTabView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Moving past the first or last tab gives an index that selectTab() drops, so the pager
        // does not wrap.
        selectTab(m_current + (event->key() == Qt::Key_Left ? -1 : 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

void PagerTabView::wheelEvent(QWheelEvent* event)
{
    // A sideways swipe on a touch pad turns pages.
    m_sideways += event->angleDelta().x();
    // Small deltas add up until they reach one notch; e.g. three events of +50 reach 150, select
    // the previous tab and reset the sum. Until then the event goes to the base class.
    if (std::abs(m_sideways) < kWheelNotch) {
        QWidget::wheelEvent(event);
        return;
    }
    selectTab(m_current + (m_sideways > 0 ? -1 : 1));
    m_sideways = 0;
    event->accept();
}

void PagerTabView::layoutPages()
{
    // The minimum of 1 avoids dividing by zero with no tabs; e.g. a 300-wide pager with 3 tabs
    // gives 100-wide tabs, and for tab 1 an underline from x 100 to 200 in the bar's bottom 2
    // pixels.
    const int n = std::max(1, count());
    const double tabWidth = double(width()) / n;
    m_tabBar->setGeometry(0, 0, width(), kTabBarHeight);
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setGeometry(QRectF(i * tabWidth, 0, tabWidth, kTabBarHeight - kUnderlineHeight).toRect());
    m_underline->setGeometry(
        QRectF(m_current * tabWidth, kTabBarHeight - kUnderlineHeight, tabWidth, kUnderlineHeight).toRect());
    m_underline->raise();
    for (int i = 0; i < m_pages.size(); ++i) {
        ViewController* page = m_pages.at(i);
        if (!page)
            continue;
        // Every page made so far fills the space below the bar, so switching tabs only changes
        // visibility.
        page->setGeometry(0, kTabBarHeight, width(), std::max(0, height() - kTabBarHeight));
        page->setVisible(i == m_current);
    }
}

void PagerTabView::restyleTabs()
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool selected = i == m_current;
        QFont font = m_tabs.at(i)->font();
        // Only the selected title is scaled; e.g. 15 pt with a scale of 1.2 gives 18 pt.
        font.setPointSizeF(kTitlePoints * (selected ? m_scale : 1.0));
        m_tabs.at(i)->setFont(font);
        m_tabs.at(i)->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }")
                                        .arg((selected ? m_selected : m_unselected).name()));
    }
}

} // namespace platform
