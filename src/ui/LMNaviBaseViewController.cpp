// The base screen: the shared title bar (styled platform bar or an own drawn one) and the moves
// between screens. It opens whatever screen enterViewAction is given.
#include "ui/LMNaviBaseViewController.h"

#include <QKeyEvent>

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include "platform/Application.h"
#include "platform/MemoryRelease.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/NavigationItem.h"
#include "platform/ProgressHUD.h"
#include "services/LMTool.h"

namespace {

const QString kBarColor = QStringLiteral("2da6ec");
const QString kLineColor = QStringLiteral("0c8753");
const QString kWhite = QStringLiteral("ffffff");
constexpr double kTitleFontSize = 20;
// The back button sits at a fixed height, whatever the status bar measures.
constexpr int kLeftBtnY = 20;
constexpr int kLeftBtnSide = 44;

QColor hex(const QString& text)
{
    return LMTool::sharedServer().colorWithHexString(text);
}

void fill(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* barLabel(QWidget* parent, const QString& name, const QRect& frame, const QString& color)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    fill(label, hex(color));
    label->show();
    return label;
}

bool visibleBar(const platform::NavigationController* nav)
{
    return nav && !nav->isNavigationBarHidden();
}

} // namespace

LMNaviBaseViewController::LMNaviBaseViewController(QWidget* parent)
    : platform::ViewController(parent)
{
    // The ordinary light body until a screen paints its own; the window behind is black.
    fill(this, hex(QStringLiteral("ececec")));
}

LMNaviBaseViewController::~LMNaviBaseViewController()
{
    platform::MemoryRelease::soon(); // what the screen showed goes back to the system, not only to the heap
}

void LMNaviBaseViewController::setLeftBtn(QPushButton* button)
{
    m_leftBtn = button;
}

void LMNaviBaseViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    // The navigation controller lays screens out between its bars, so the view never extends under them.
    platform::NavigationController* nav = navigationController();
    platform::Application& app = platform::Application::shared();
    m_naviBarHeight = nav ? platform::NavigationBar::barHeight : 0;
    m_statusHeight = app.statusBarHeight();
    m_toolBarHeight = nav ? platform::NavigationController::toolbarHeight : 0;
    app.setStatusBarStyle(platform::Application::StatusBarStyle::LightContent, false);

    if (visibleBar(nav)) {
        platform::NavigationBar* bar = nav->navigationBar();
        bar->setTitleTextAttributes({hex(kWhite), LMTool::sharedServer().fontsCustomWithSize(kTitleFontSize, 0)});
        bar->setTintColor(hex(kWhite));
        bar->setBarTintColor(hex(kBarColor));
        QPointer<LMNaviBaseViewController> self(this);
        platform::BarButtonItem back;
        back.image = LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("public/backItem"));
        back.action = [self] {
            if (self)
                self->backTapped();
        };
        navigationItem()->setLeftBarButtonItem(back);
        return;
    }
    if (m_showNaviBar)
        createTitleLabel();
}

void LMNaviBaseViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setToolbarHidden(true, animated);
    // One line kept and raised on each appearance, so that it reads as one line however often it comes.
    if (!m_topLine) {
        m_topLine = new QWidget(this);
        m_topLine->setObjectName(QStringLiteral("topLine"));
        fill(m_topLine, hex(kLineColor));
    }
    m_topLine->setGeometry(0, 0, width(), 1);
    m_topLine->show();
    m_topLine->raise();
}

void LMNaviBaseViewController::createTitleLabel()
{
    const int w = width();
    const int status = qRound(m_statusHeight);
    const int bar = qRound(m_naviBarHeight);
    if (!m_statusStrip)
        m_statusStrip = barLabel(this, QStringLiteral("statusStrip"), QRect(0, 0, w, status), kBarColor);

    if (!m_titleLabel) {
        m_titleLabel = barLabel(this, QStringLiteral("titleLabel"), QRect(0, status, w, bar), kBarColor);
        m_titleLabel->setAlignment(Qt::AlignCenter);
        m_titleLabel->setFont(LMTool::sharedServer().fontsCustomWithSize(kTitleFontSize, 0));
        QPalette palette = m_titleLabel->palette();
        palette.setColor(QPalette::WindowText, hex(kWhite));
        m_titleLabel->setPalette(palette);
    }
    // The title of this moment: a title set later is not shown here.
    m_titleLabel->setText(title());

    if (!m_bottomLine)
        m_bottomLine = barLabel(this, QStringLiteral("titleBottomLine"), QRect(0, bar + status - 1, w, 1), kLineColor);

    createNavibarLeftItemWithImage(
        LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("public/backItem")));
    connect(m_leftBtn, &QPushButton::clicked, this, &LMNaviBaseViewController::backTapped, Qt::UniqueConnection);
}

void LMNaviBaseViewController::createNavibarLeftItemWithImage(const QPixmap& image)
{
    if (!m_leftBtn) {
        m_leftBtn = new QPushButton(this);
        m_leftBtn->setObjectName(QStringLiteral("leftBtn"));
        m_leftBtn->setFocusPolicy(Qt::NoFocus);
    }
    m_leftBtn->setFlat(true);
    m_leftBtn->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    m_leftBtn->setGeometry(0, kLeftBtnY, kLeftBtnSide, kLeftBtnSide);
    m_leftBtn->setIcon(QIcon(image));
    m_leftBtn->setIconSize(image.isNull() ? QSize() : image.deviceIndependentSize().toSize());

    platform::NavigationController* nav = navigationController();
    if (visibleBar(nav)) {
        // On the platform's bar the button's image and action become the screen's left item.
        QPointer<QPushButton> button(m_leftBtn);
        platform::BarButtonItem item;
        item.image = image;
        item.action = [button] {
            if (button)
                button->click();
        };
        navigationItem()->setLeftBarButtonItem(item);
        m_leftBtn->hide();
        return;
    }
    if (m_leftBtn->parentWidget() != this)
        m_leftBtn->setParent(this);
    m_leftBtn->show();
    m_leftBtn->raise();
}

void LMNaviBaseViewController::enterViewAction(platform::ViewController* controller)
{
    if (!isInFront()) {
        if (controller && !controller->owner() && !controller->parentWidget())
            controller->deleteLater();
        return;
    }
    platform::ProgressHUD::dismiss();
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(controller, true);
    else
        presentViewController(controller, true);
}

void LMNaviBaseViewController::keyPressEvent(QKeyEvent* event)
{
    const bool hasBack = navigationItem()->hasLeftBarButtonItem() || (m_leftBtn && m_leftBtn->isVisible());
    // With nothing to go back to (the root of a popup's stack) Escape is for what holds the screen.
    if (event->key() == Qt::Key_Escape && hasBack && canLeave()) {
        backTapped();
        return;
    }
    platform::ViewController::keyPressEvent(event);
}

void LMNaviBaseViewController::returnBtnAction()
{
    platform::ProgressHUD::dismiss();
    leaveScreen();
}

void LMNaviBaseViewController::backTapped()
{
    if (platform::NavigationController* nav = navigationController(); nav && nav->isSlidingBack())
        return;
    returnBtnAction();
}

bool LMNaviBaseViewController::isInFront() const
{
    if (platform::NavigationController* nav = navigationController())
        return nav->topViewController() == this;
    return !presentedViewController();
}

bool LMNaviBaseViewController::canLeave() const
{
    if (platform::NavigationController* nav = navigationController())
        return isInFront() && nav->viewControllers().size() > 1;
    return isInFront() && presentingViewController();
}

void LMNaviBaseViewController::leaveScreen()
{
    if (platform::NavigationController* nav = navigationController()) {
        // Only the top screen goes back: a late call after this screen left, or a second tap while it
        // slides out, must not pop the screen beneath it.
        if (nav->topViewController() == this)
            nav->popViewController(true);
        return;
    }
    // Presented: only while still presented and nothing lies over it (dismissing then would close the
    // screen above instead).
    if (presentingViewController() && !presentedViewController())
        dismissViewController(true);
}

void LMNaviBaseViewController::resizeEvent(QResizeEvent* event)
{
    platform::ViewController::resizeEvent(event);
    // The bars and lines span the view's width, which the container may set after they were made.
    const int w = event->size().width();
    for (QWidget* line : {static_cast<QWidget*>(m_statusStrip.data()), static_cast<QWidget*>(m_titleLabel.data()),
                          static_cast<QWidget*>(m_bottomLine.data()), m_topLine.data()}) {
        if (line)
            line->resize(w, line->height());
    }
}
