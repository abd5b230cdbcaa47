// The first-run guide: three picture pages, paged sideways, and "进入系统" on the last.
// Opens the main menu when logged in, else the login screen, as the window's new root.
#include "app/LMWelcomeViewController.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/PageControl.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLog.h"
#include "services/LMTool.h"
#include "ui/UIManager.h"

namespace {

constexpr int kPages = 3;
// No one swipes this fast; by then the first page has long been painted.
constexpr int kLaterPagesDelayMs = 150;

// Full-screen pictures usually come at the label's size: scaling them would only cost time.
void setImage(QLabel* label, const QPixmap& image)
{
    label->setScaledContents(image.deviceIndependentSize().toSize() != label->size());
    label->setPixmap(image);
}

} // namespace

LMWelcomeViewController::LMWelcomeViewController(QWidget* parent)
    : platform::ViewController(parent)
{
    // The first page is decoded while the window and its screens are being made.
    const QSize screen = platform::Config::shared().screenSize();
    const QStringList names = imageNamesForLongerSide(std::max(screen.width(), screen.height()));
    if (!names.isEmpty())
        m_firstPage =
            BundlePictureAhead(QStringLiteral("welcome/") + names.first(), screen, qGuiApp->devicePixelRatio());
}

QStringList LMWelcomeViewController::imageNamesForLongerSide(int points)
{
    if (points < 568)
        return {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
    if (points == 568)
        return {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")};
    if (points == 667)
        return {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")};
    if (points == 736)
        return {QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003")};
    return {};
}

void LMWelcomeViewController::viewDidLoad()
{
    // The guide fills the screen: its frame is the screen's.
    const QSize screen = platform::Config::shared().screenSize();
    m_width = screen.width();
    m_height = screen.height();
    m_imageMutArray = imageNamesForLongerSide(std::max(m_width, m_height));
    createContentScrollView();
}

void LMWelcomeViewController::createContentScrollView()
{
    const LMTool& tool = LMTool::sharedServer();

    m_contentScrollView = new QScrollArea(this);
    m_contentScrollView->setObjectName(QStringLiteral("contentScrollView"));
    m_contentScrollView->setGeometry(0, 0, m_width, m_height);
    m_contentScrollView->setFrameShape(QFrame::NoFrame);
    m_contentScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages = new QWidget;
    m_pages->setFixedSize(kPages * m_width, m_height);
    m_pages->setAutoFillBackground(true);
    QPalette palette = m_pages->palette();
    palette.setColor(QPalette::Window, tool.colorWithHexString(QStringLiteral("ececec")));
    m_pages->setPalette(palette);
    m_contentScrollView->setWidget(m_pages);
    m_contentScrollView->horizontalScrollBar()->setValue(0);

    // Paging: a drag moves the pages with the finger and ends on a whole page; the arrow keys and a
    // sideways wheel or touchpad swipe turn whole pages. The scroll area takes no keys of its own, which
    // would stop between pages.
    m_contentScrollView->viewport()->installEventFilter(this);
    m_contentScrollView->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_contentScrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &LMWelcomeViewController::scrollViewDidScroll);

    m_pageControl = new platform::PageControl(this);
    m_pageControl->setObjectName(QStringLiteral("pageControl"));
    m_pageControl->setGeometry((m_width - 36) / 2, m_height - 30, 36, 12);
    m_pageControl->setNumberOfPages(kPages);
    m_pageControl->setPageIndicatorTintColor(tool.colorWithHexString(QStringLiteral("f9efef")));
    m_pageControl->setCurrentPageIndicatorTintColor(tool.colorWithHexString(QStringLiteral("2da6ec")));
    m_pageControl->raise();

    addContent();
}

void LMWelcomeViewController::addContent()
{
    for (int i = 0; i < m_imageMutArray.size(); ++i) {
        const QString& name = m_imageMutArray.at(i);
        auto* page = new QLabel(m_pages);
        page->setObjectName(QStringLiteral("guidePage%1").arg(i + 1));
        page->setGeometry(i * m_width, 0, m_width, m_height);
        m_pendingPages.append({page, QStringLiteral("welcome/") + name});
        qCInfo(lcSystemLog).noquote() << name;
        if (i == 0)
            page->installEventFilter(this); // takes its picture as it is first painted
    }
    // The first page gets its picture (decoded on a worker meanwhile) when it is first painted; the
    // pages out of view a moment after (or when the user scrolls sooner), to keep the start short.
    QTimer::singleShot(kLaterPagesDelayMs, this, [this] { loadPendingPages(kPages); });
}

void LMWelcomeViewController::loadPendingPages(int count)
{
    for (int i = 0; i < count && !m_pendingPages.isEmpty(); ++i) {
        const bool first = m_pendingPages.size() == m_imageMutArray.size();
        const auto [page, image] = m_pendingPages.takeFirst();
        const QPixmap picture =
            first ? m_firstPage.take() : LMTool::sharedServer().getImageFromTBBundleWithImageName(image);
        if (page)
            setImage(page, picture);
    }
}

bool LMWelcomeViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("guidePage1")) {
        watched->removeEventFilter(this);
        if (m_pendingPages.size() == m_imageMutArray.size())
            loadPendingPages(1); // before the label paints: this very frame shows the picture
        return false;
    }
    if (!m_contentScrollView || watched != m_contentScrollView->viewport())
        return platform::ViewController::eventFilter(watched, event);
    QScrollBar* bar = m_contentScrollView->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragStartX = static_cast<QMouseEvent*>(event)->position().x();
        m_dragStartOffset = bar->value();
        m_dragging = true;
        return true;
    case QEvent::MouseMove:
        if (m_dragging)
            bar->setValue(m_dragStartOffset - int(static_cast<QMouseEvent*>(event)->position().x() - m_dragStartX));
        return m_dragging;
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonRelease: {
        if (!m_dragging)
            return false;
        m_dragging = false;
        // A swipe of a fifth of the page turns it; a shorter one springs back.
        const int startPage = m_width > 0 ? m_dragStartOffset / m_width : 0;
        const int moved = bar->value() - m_dragStartOffset;
        int page = startPage;
        if (moved > m_width / 5)
            page = startPage + 1;
        else if (moved < -m_width / 5)
            page = startPage - 1;
        bar->setValue(std::clamp(page, 0, kPages - 1) * m_width);
        return true;
    }
    default:
        return platform::ViewController::eventFilter(watched, event);
    }
}

void LMWelcomeViewController::turnPage(int step)
{
    QScrollBar* bar = m_contentScrollView->horizontalScrollBar();
    const int page = m_width > 0 ? (bar->value() + m_width / 2) / m_width : 0;
    bar->setValue(std::clamp(page + step, 0, kPages - 1) * m_width);
}

// A wheel notch or a touchpad swipe turns one page, whichever way it goes furthest. A touchpad sends a
// swipe as many small steps and keeps sending after the fingers leave: steps soon after a turn belong
// to the same swipe and turn nothing more.
bool LMWelcomeViewController::wheel(const QWheelEvent* event)
{
    constexpr int kSwipeGapMs = 400;
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool fine = !pixels.isNull();
    const QPoint delta = fine ? pixels : angle;
    const int along = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() : delta.y();
    if (m_wheelTurned.isValid() && m_wheelTurned.elapsed() < kSwipeGapMs) {
        m_wheelTurned.start(); // the same swipe goes on
        return true;
    }
    m_wheelTravel += along;
    const int needed = fine ? std::max(1, m_width / 10) : 60;
    if (std::abs(m_wheelTravel) >= needed) {
        turnPage(m_wheelTravel < 0 ? 1 : -1);
        m_wheelTravel = 0;
        m_wheelTurned.start();
    }
    return true;
}

void LMWelcomeViewController::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        turnPage(1);
        break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        turnPage(-1);
        break;
    case Qt::Key_Home:
        turnPage(-kPages);
        break;
    case Qt::Key_End:
        turnPage(kPages);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // On the last page, as its "进入系统".
        if (m_enterMainPageBtn && m_enterMainPageBtn->isVisible())
            m_enterMainPageBtn->click();
        else
            platform::ViewController::keyPressEvent(event);
        break;
    default:
        platform::ViewController::keyPressEvent(event);
    }
}

void LMWelcomeViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    setFocus(); // the arrow keys page at once
}

void LMWelcomeViewController::scrollViewDidScroll()
{
    const int frameWidth = m_contentScrollView->viewport()->width();
    if (frameWidth <= 0)
        return;
    loadPendingPages(kPages);
    const int page = m_contentScrollView->horizontalScrollBar()->value() / frameWidth;
    m_pageControl->setCurrentPage(page);
    if (page == 2)
        createEnterMainPageBtn();
    else if (m_enterMainPageBtn)
        m_enterMainPageBtn->hide();
}

void LMWelcomeViewController::createEnterMainPageBtn()
{
    if (!m_enterMainPageBtn) {
        const LMTool& tool = LMTool::sharedServer();
        m_enterMainPageBtn = new QPushButton(QStringLiteral("进入系统"), m_pages);
        m_enterMainPageBtn->setObjectName(QStringLiteral("enterMainPageBtn"));
        m_enterMainPageBtn->setGeometry(2 * m_width + (m_width - 150) / 2, m_height - 80, 150, 40);
        m_enterMainPageBtn->setFont(tool.fontsCustomWithSize(17, 0));
        m_enterMainPageBtn->setFlat(true);
        m_enterMainPageBtn->setCursor(Qt::PointingHandCursor);
        m_enterMainPageBtn->setStyleSheet(
            QStringLiteral("QPushButton { background-color: rgba(45, 166, 236, 204); color: #ffffff;"
                           " border: none; border-radius: 20px; }"));
        connect(m_enterMainPageBtn, &QPushButton::clicked, this, &LMWelcomeViewController::enterMainPageBtnAction);
    }
    m_enterMainPageBtn->show();
}

void LMWelcomeViewController::enterMainPageBtnAction()
{
    if (LMLocalDataGet::shared().loginStatus())
        UIManager::sharedInstance().showMainPage();
    else
        UIManager::sharedInstance().showLoginPage();
}

void LMWelcomeViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, true);
        navigation->setToolbarHidden(true, true);
    }
    platform::Application::shared().setStatusBarHidden(true);
}
