#include "platform/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QList>

#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/InputGate.h"
#include "platform/NavigationController.h"
#include "platform/SoftKeyboard.h"
#include "platform/StatusBar.h"
#include "platform/ViewController.h"

namespace platform {

namespace {
constexpr int kRootSettleMs = 300; // a screen's slide

QList<QPointer<Window>>& allWindows()
{
    static QList<QPointer<Window>> windows;
    return windows;
}
QPointer<Window>& keyWindowRef()
{
    static QPointer<Window> key;
    return key;
}
} // namespace

Window::Window(QWidget* parent)
    : QWidget(parent)
    , m_screens(new QWidget(this))
    , m_statusBar(new StatusBar(this))
{
    setObjectName(QStringLiteral("window"));
    m_screens->setObjectName(QStringLiteral("screenLayer"));
    setFixedSize(Config::shared().screenSize());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    if (Config::shared().softKeyboard()) {
        m_keyboardArea = new QWidget(this);
        m_keyboardArea->setObjectName(QStringLiteral("softKeyboardArea"));
        m_keyboardArea->setStyleSheet(QStringLiteral("background: #d2d5db; border-top: 1px solid #b0b3b8;"));
        m_keyboardArea->setAttribute(Qt::WA_StyledBackground);
        m_keyboardArea->hide();
        connect(&SoftKeyboard::shared(), &SoftKeyboard::willShow, this, [this] { showKeyboardArea(true); });
        connect(&SoftKeyboard::shared(), &SoftKeyboard::willHide, this, [this] { showKeyboardArea(false); });
    }
    layoutLayers();
    // Every key of the app passes here first, so that none reaches a screen that is not in front.
    qApp->installEventFilter(this);
    allWindows().append(this);
    if (!keyWindowRef())
        keyWindowRef() = this;
}

Window::~Window()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The focus leaving the fields while the widgets go would reach this half-destroyed window.
    if (m_keyboardArea)
        disconnect(&SoftKeyboard::shared(), nullptr, this, nullptr);
    allWindows().removeAll(this);
    allWindows().removeAll(nullptr);
    if (keyWindowRef() == this)
        keyWindowRef() = allWindows().isEmpty() ? nullptr : allWindows().first();
    if (m_root && m_root->owner()) {
        m_root->m_contained = false;
        m_root->setParent(nullptr);
    }
}

Window* Window::keyWindow()
{
    return keyWindowRef();
}

QList<Window*> Window::windows()
{
    QList<Window*> result;
    for (const auto& window : allWindows()) {
        if (window)
            result.append(window);
    }
    return result;
}

void Window::makeKeyAndVisible()
{
    keyWindowRef() = this;
    show();
}

void Window::setRootViewController(ViewController* controller)
{
    if (controller == m_root)
        return;
    if (controller && controller->m_contained) {
        qWarning("platform::Window: the new root screen is shown elsewhere");
        return;
    }
    QPointer<ViewController> old = m_root;
    m_root = controller;
    if (controller) {
        controller->m_contained = true;
        controller->m_left = false;
        controller->setParent(m_screens);
        controller->setGeometry(m_screens->rect());
        controller->loadViewIfNeeded();
    }
    // The root changes at once, without a transition; the lifecycle runs only while the window shows.
    // What leaves is the old root and whatever it presents (the screens in view among them).
    QList<QPointer<ViewController>> leaving;
    for (ViewController* screen = old; screen; screen = screen->m_presented)
        leaving.append(screen);
    const bool visible = isVisible();
    if (visible) {
        for (const auto& screen : leaving)
            screen->beginAppearanceTransition(false, false);
        if (controller)
            controller->beginAppearanceTransition(true, false);
    }
    if (controller) {
        controller->show();
        controller->raise();
    }
    if (visible) {
        for (const auto& screen : leaving) {
            if (screen)
                screen->endAppearanceTransition();
        }
        if (controller)
            controller->endAppearanceTransition();
    }
    if (old)
        old->leaveContainer();
    // A new root in view replaces the old one at once (a login, a logout): the clicks that follow the one
    // that made it wait as long as a slide, so that none lands on the new screens unseen.
    if (visible && old && controller)
        InputGate::holdFor(Animation::duration(kRootSettleMs));
}

void Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_root) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_root && !isMinimized()) {
        m_root->beginAppearanceTransition(false, false);
        m_root->endAppearanceTransition();
    }
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void Window::layoutLayers()
{
    m_screens->setGeometry(rect());
    m_statusBar->setGeometry(0, 0, width(), Application::statusBarFullHeight);
    if (m_keyboardArea)
        m_keyboardArea->setGeometry(0, height() - SoftKeyboard::keyboardHeight, width(), SoftKeyboard::keyboardHeight);
    if (m_root)
        m_root->setGeometry(m_screens->rect());
    if (m_root && m_root->presentedViewController()) {
        for (ViewController* presented = m_root->presentedViewController(); presented;
             presented = presented->presentedViewController())
            presented->setGeometry(m_screens->rect());
    }
}

void Window::showKeyboardArea(bool shown)
{
    m_keyboardArea->setVisible(shown);
    if (shown)
        m_keyboardArea->raise();
}

void Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A minimised window is the app in the background.
    if (isMinimized() && !m_minimized) {
        m_minimized = true;
        Application::shared().enterBackground();
    } else if (!isMinimized() && m_minimized) {
        m_minimized = false;
        Application::shared().enterForeground();
    }
}

ViewController* Window::lastPresented() const
{
    ViewController* last = nullptr;
    for (ViewController* screen = m_root ? m_root->presentedViewController() : nullptr; screen;
         screen = screen->presentedViewController())
        last = screen;
    return last;
}

ViewController* Window::frontScreen() const
{
    ViewController* front = m_root;
    for (int depth = 0; front && depth < 16; ++depth) {
        auto* navigation = qobject_cast<NavigationController*>(front);
        if (ViewController* presented = front->presentedViewController())
            front = presented;
        else if (navigation && navigation->topViewController() && navigation->topViewController() != front)
            front = navigation->topViewController();
        else
            break;
    }
    return front;
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // A key that no screen took (the focus on none of them) goes to the screen in front, as if it had the
    // focus: what it presents, else the top of its navigation. A key already sent there stops here.
    if (!m_redirectingKey) {
        ViewController* front = frontScreen();
        if (front && !front->isAncestorOf(focusWidget())) {
            m_redirectingKey = true;
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(front, &again);
            m_redirectingKey = false;
            if (again.isAccepted())
                return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool Window::tabWithinOverlay(QWidget* target, const QKeyEvent* key)
{
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QWidget* overlay = target;
    while (overlay->parentWidget() != this)
        overlay = overlay->parentWidget();
    if (overlay == m_statusBar || overlay == m_keyboardArea)
        return false;
    // Among the screens, what is presented last over a screen still in view (an alert, an action sheet, a
    // popup) keeps the focus as an overlay does; a full-screen one hides the screens under it anyway.
    if (overlay == m_screens) {
        ViewController* over = lastPresented();
        if (!over || over->modalPresentationStyle() != ViewController::ModalPresentationStyle::OverFullScreen ||
            (over != target && !over->isAncestorOf(target)))
            return false;
        overlay = over;
    }
    // A sheet over the screens keeps the focus: Tab goes round its own widgets, never to a screen under it.
    QList<QWidget*> ring;
    for (QWidget* widget : QList<QWidget*>{overlay} + overlay->findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled())
            ring.append(widget);
    }
    if (ring.isEmpty())
        return true;
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    const qsizetype at = ring.indexOf(QApplication::focusWidget());
    const qsizetype next = at < 0 ? 0 : (at + (forward ? 1 : ring.size() - 1)) % ring.size();
    ring.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_redirectingKey || (type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    if (target == this || target->window() != this)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::KeyPress && target->isVisible() && tabWithinOverlay(target, static_cast<QKeyEvent*>(event)))
        return true;
    QWidget* receiver = nullptr;
    if (!target->isVisible() && isVisible()) {
        // The focus was left on a widget that is hidden now (nothing else could take it when its screen went
        // out of view): it keeps no focus, and the key goes where a key goes when nothing has the focus.
        target->clearFocus();
        receiver = this;
    } else if (ViewController* over = lastPresented();
               over && over != target && !over->isAncestorOf(target) && m_screens->isAncestorOf(target)) {
        // A screen under an alert, a sheet or a popup hears nothing while that is up.
        receiver = frontScreen();
    }
    if (!receiver)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QKeyEvent again(type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    m_redirectingKey = receiver != this;
    QCoreApplication::sendEvent(receiver, &again);
    m_redirectingKey = false;
    return true;
}

} // namespace platform
