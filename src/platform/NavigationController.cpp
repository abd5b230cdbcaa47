/*
 * Keeps a stack of screens as guarded pointers, so a screen deleted elsewhere simply drops out of
 * every list that alive() builds. Each public change ends any running slide, builds the wanted
 * list and hands it to changeStack, which adopts new screens, releases the ones that left, runs
 * the appearance lifecycle and slides the old and new tops. The bar and the toolbar each have a
 * shown fraction that layoutContent reads to place bar, toolbar and content. updateBar refreshes
 * the bar from the top screen and the one beneath it after each change.
 */
#include "platform/NavigationController.h"

#include <QLabel>
#include <QtDebug>

#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/InputGate.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationItem.h"
#include "platform/Transition.h"

namespace platform {

namespace {
constexpr int kSlideMs = 300;
constexpr int kBarMs = 200;
// How far the screen beneath moves while another slides over it.
constexpr qreal kParallax = 0.3;
} // namespace

NavigationController::NavigationController(ViewController* rootViewController, QWidget* parent)
    : ViewController(parent)
    , m_content(new QWidget(this))
    , m_toolbar(new QWidget(this))
    , m_bar(new NavigationBar(this))
{
    m_content->setObjectName(QStringLiteral("navigationContent"));
    m_toolbar->setObjectName(QStringLiteral("navigationToolbar"));
    m_toolbar->setAutoFillBackground(true);
    QPalette palette = m_toolbar->palette();
    palette.setColor(QPalette::Window, QColor(0xf7, 0xf7, 0xf7));
    m_toolbar->setPalette(palette);
    m_toolbar->hide();
    // Pops only while no pop slide runs, so a second tap during a pop's slide does not also pop
    // the screen coming back into view.
    connect(m_bar, &NavigationBar::backRequested, this, [this] {
        if (!isSlidingBack())
            popViewController(true);
    });
    // A new status strip height changes the bar's total height and so where the content starts.
    connect(&Application::shared(), &Application::statusBarChanged, this, &NavigationController::layoutContent);
    // Without a root the stack starts empty and the bar shows no title and no back button.
    if (rootViewController)
        setViewControllers({rootViewController});
    // Places bar, toolbar (shown fraction 0, so hidden) and content for the current size.
    layoutContent();
}

NavigationController::~NavigationController()
{
    // Screens kept by an owner outlive the stack; the others go down with it as child widgets.
    for (ViewController* controller : alive()) {
        disconnect(controller, nullptr, this, nullptr);
        if (controller->m_navigationItem)
            disconnect(controller->m_navigationItem, nullptr, this, nullptr);
        // Owned screens are unlinked, hidden and unparented so they survive; the rest stay
        // children of the content widget and are deleted with it.
        if (controller->m_owner) {
            controller->m_parentViewController = nullptr;
            controller->m_navigationController = nullptr;
            controller->m_contained = false;
            controller->hide();
            controller->setParent(nullptr);
        }
    }
}

QList<ViewController*> NavigationController::alive() const
{
    // Skips null guards (screens deleted while stacked) and keeps the root-first order.
    QList<ViewController*> result;
    for (const auto& controller : m_stack) {
        if (controller)
            result.append(controller);
    }
    return result;
}

QList<ViewController*> NavigationController::viewControllers() const
{
    return alive();
}

ViewController* NavigationController::topViewController() const
{
    const auto stack = alive();
    return stack.isEmpty() ? nullptr : stack.last();
}

ViewController* NavigationController::childViewControllerForAppearance() const
{
    return topViewController();
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    // A screen still sliding out is out of the stack once its slide ends, and can come back.
    completeStackTransition();
    // Rejects null, the controller itself and any screen already contained, here or in another
    // container; pushing the current top again is refused too.
    if (!controller || controller == this || controller->m_contained) {
        qWarning("platform::NavigationController: cannot push a screen that is already shown");
        return;
    }
    auto stack = alive();
    stack.append(controller);
    changeStack(stack, animated, Direction::Push);
}

ViewController* NavigationController::popViewController(bool animated)
{
    completeStackTransition();
    auto stack = alive();
    // The root is never popped: with one screen or none, nothing changes and null is returned.
    if (stack.size() < 2)
        return nullptr;
    ViewController* popped = stack.takeLast();
    changeStack(stack, animated, Direction::Pop);
    return popped;
}

QList<ViewController*> NavigationController::popToRootViewController(bool animated)
{
    completeStackTransition();
    const auto stack = alive();
    if (stack.size() < 2)
        return {};
    return popToViewController(stack.first(), animated);
}

QList<ViewController*> NavigationController::popToViewController(ViewController* controller, bool animated)
{
    completeStackTransition();
    const auto stack = alive();
    const auto index = stack.indexOf(controller);
    // An unknown screen, or one already on top, changes nothing. Example: stack [A, B, C, D] and B
    // gives index 1, new stack [A, B], returned [C, D].
    if (index < 0 || index == stack.size() - 1)
        return {};
    changeStack(stack.mid(0, index + 1), animated, Direction::Pop);
    return stack.mid(index + 1);
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers, bool animated)
{
    completeStackTransition();
    const auto old = alive();
    QList<ViewController*> stack;
    for (ViewController* controller : controllers) {
        // Nulls, this and repeats are skipped, keeping the first place: [A, B, A] becomes [A, B].
        if (!controller || controller == this || stack.contains(controller))
            continue;
        // A screen already in this stack may stay or move; one contained by another container is
        // refused.
        if (controller->m_contained && !old.contains(controller)) {
            qWarning("platform::NavigationController: a screen shown elsewhere cannot join the stack");
            continue;
        }
        stack.append(controller);
    }
    // Coming back to a screen that was already in the stack reads as a pop.
    const bool back = !stack.isEmpty() && old.contains(stack.last());
    changeStack(stack, animated, back ? Direction::Pop : Direction::Push);
}

void NavigationController::adopt(ViewController* controller)
{
    // Marks the screen as this stack's, makes it a hidden child of the content area at its size;
    // changeStack shows it when it becomes the top.
    controller->m_parentViewController = this;
    controller->m_navigationController = this;
    controller->m_contained = true;
    controller->m_left = false;
    controller->setParent(m_content);
    controller->hide();
    controller->setGeometry(m_content->rect());
    // Connected per screen; release disconnects it, so it only refreshes the bar while that screen
    // is stacked and on top.
    connect(controller, &ViewController::titleChanged, this, [this, controller] {
        if (topViewController() == controller)
            updateBar();
    });
}

void NavigationController::release(ViewController* controller)
{
    disconnect(controller, nullptr, this, nullptr);
    // A screen already taken by another parent is left as it is.
    if (controller->m_parentViewController == this)
        controller->leaveContainer();
}

bool NavigationController::isSlidingBack() const
{
    // The guarded transition is null once the slide's object is gone, so the flag counts only
    // while a slide exists.
    return m_stackTransition && m_slidingBack;
}

void NavigationController::completeStackTransition()
{
    if (m_stackTransition)
        m_stackTransition->complete();
}

void NavigationController::changeStack(QList<ViewController*> stack, bool animated, Direction direction)
{
    // Ends the previous slide so its finish (hiding, releasing) runs before the old list is read.
    completeStackTransition();
    const auto old = alive();
    ViewController* oldTop = old.isEmpty() ? nullptr : old.last();
    for (ViewController* controller : stack) {
        if (!old.contains(controller))
            adopt(controller);
    }
    // Guarded, because releasing or a lifecycle call may delete these screens.
    QList<QPointer<ViewController>> removed;
    for (ViewController* controller : old) {
        if (!stack.contains(controller))
            removed.append(controller);
    }
    m_stack.clear();
    for (ViewController* controller : stack)
        m_stack.append(controller);
    ViewController* newTop = stack.isEmpty() ? nullptr : stack.last();

    // With no view yet, or the same top (for example replacing screens beneath it), there is no
    // slide and no lifecycle: the top is shown, the bar refreshed and removed screens released at
    // once.
    if (!isViewLoaded() || oldTop == newTop) {
        if (isViewLoaded() && newTop) {
            newTop->loadViewIfNeeded();
            newTop->show();
        }
        updateBar();
        for (const auto& controller : removed) {
            if (controller)
                release(controller);
        }
        return;
    }

    // The new top screen loads first (with its navigation controller set), then the lifecycle runs.
    if (newTop) {
        newTop->setGeometry(m_content->rect());
        newTop->loadViewIfNeeded();
    }
    // Lifecycle calls reach the screens only while this controller is itself appearing or
    // appeared; otherwise they swap silently.
    const bool visible = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (visible) {
        if (oldTop)
            oldTop->beginAppearanceTransition(false, animated);
        if (newTop)
            newTop->beginAppearanceTransition(true, animated);
    }
    updateBar();
    if (newTop)
        newTop->show();
    // The screen that moves over the other is drawn on top: the new one on a push, the old one on a pop.
    if (direction == Direction::Push && newTop)
        newTop->raise();
    if (direction == Direction::Pop && oldTop)
        oldTop->raise();

    QPointer<ViewController> from(oldTop);
    QPointer<ViewController> to(newTop);
    const int width = m_content->width();
    // Zero when not animated or when there is no old or no new top (first screen, emptied stack),
    // so nothing slides.
    const int duration = animated && oldTop && newTop ? Animation::duration(kSlideMs) : 0;
    // A screen that leaves the stack leaves now: the user is done with it, and nothing bound to it (an
    // answer, a timer, a tap) may run on it while it slides. Its picture slides out in its place.
    QPointer<QWidget> moving(oldTop);
    // Only a leaving old top gets a picture; on a push that keeps the old top, the screen itself
    // slides underneath.
    if (duration > 0 && oldTop && !stack.contains(oldTop)) {
        auto* picture = new QLabel(m_content);
        picture->setObjectName(QStringLiteral("leavingScreen"));
        picture->setPixmap(oldTop->grab());
        picture->setGeometry(oldTop->geometry());
        picture->show();
        // On a pop the picture covers the screen coming back; on a push the arriving screen stays
        // above it.
        if (direction == Direction::Pop)
            picture->raise();
        else if (newTop)
            newTop->raise();
        moving = picture;
        // The leaving screen's disappearance ends here, not at the slide's end, and removed
        // screens are released before the slide starts.
        if (visible)
            oldTop->endAppearanceTransition();
        for (const auto& controller : removed) {
            if (controller)
                release(controller);
        }
    }
    // Read by isSlidingBack for as long as this transition exists.
    m_slidingBack = direction == Direction::Pop;
    m_stackTransition = Transition::run(
        this, duration,
        [moving, to, width, direction](qreal t) {
            // Example, width 400, t 0.5: a push puts the arriving screen at 200 and the one
            // beneath at -60; a pop puts the returning screen at -60 and the leaving one at 200.
            const bool push = direction == Direction::Push;
            if (to)
                to->move(push ? qRound((1.0 - t) * width) : -qRound((1.0 - t) * width * kParallax), 0);
            if (moving)
                moving->move(push ? -qRound(t * width * kParallax) : qRound(t * width), 0);
        },
        [this, from, to, moving, visible, removed] {
            // moving differs from from only when a picture was made, so only the picture is
            // deleted here.
            if (moving && moving != from.data())
                delete moving.data();
            // The old top is hidden and its offset reset unless it is also the new top.
            if (from && from != to) {
                from->hide();
                from->move(0, 0);
            }
            if (to)
                to->move(0, 0);
            if (visible) {
                if (from)
                    from->endAppearanceTransition();
                if (to)
                    to->endAppearanceTransition();
            }
            // Only screens still gone from the stack and still pointing here are released.
            for (const auto& controller : removed) {
                // Guarded: a lifecycle call above may already have deleted or re-pushed it.
                if (controller && !alive().contains(controller.data()) && controller->m_navigationController == this)
                    release(controller);
            }
        });
    // No screen of the stack takes a click while they move: the leaving one, the one under its picture, the
    // one arriving.
    if (m_stackTransition)
        m_stackTransition->holdInput();
    else
        InputGate::screensChanged();
}

void NavigationController::viewDidLoad()
{
    // Screens set before the view loaded were only adopted and hidden; loading shows the top at
    // the content's size.
    if (ViewController* top = topViewController()) {
        top->setGeometry(m_content->rect());
        top->loadViewIfNeeded();
        top->show();
    }
    updateBar();
}

void NavigationController::updateBar()
{
    const auto stack = alive();
    if (stack.isEmpty()) {
        m_bar->setContent(QString(), nullptr, QString());
        return;
    }
    ViewController* top = stack.last();
    QString backTitle;
    // Only screens above the root get a back title, from the screen beneath or a fixed fallback
    // when that has none; the root's stays null, so the bar offers no back button there.
    if (stack.size() > 1) {
        backTitle = stack.at(stack.size() - 2)->title();
        if (backTitle.isEmpty())
            backTitle = QStringLiteral("返回");
    }
    m_bar->setContent(top->title(), top->navigationItem(), backTitle);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    slideStrip(m_barTransition, m_barHidden, m_barShown, hidden, animated);
}

void NavigationController::setToolbarHidden(bool hidden, bool animated)
{
    slideStrip(m_toolbarTransition, m_toolbarHidden, m_toolbarShown, hidden, animated);
}

// The bar and the toolbar slide the same way: a running slide ends first, then the strip's shown
// fraction moves to 0 or 1 and the content is laid out at each step.
void NavigationController::slideStrip(QPointer<Transition>& transition, bool& hiddenFlag, qreal& shown, bool hidden,
                                      bool animated)
{
    // Ends a running slide of this strip first, so the flag and the shown fraction agree before
    // comparing.
    if (transition)
        transition->complete();
    // Asking for the state already set does nothing.
    if (hiddenFlag == hidden)
        return;
    hiddenFlag = hidden;
    const qreal from = shown;
    const qreal to = hidden ? 0.0 : 1.0;
    transition = Transition::run(this, animated ? Animation::duration(kBarMs) : 0,
                                 [this, &shown, from, to](qreal t) {
                                     shown = from + (to - from) * t;
                                     layoutContent();
                                 },
                                 {});
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutContent();
}

void NavigationController::layoutContent()
{
    // Example: status strip 20 plus 44 gives 64; shown 0.5 puts the bar at -32 and the content top
    // at 32; shown 0 hides the bar and the content starts at 0.
    const int barTotal = Application::shared().statusBarHeight() + NavigationBar::barHeight;
    const int barY = -qRound((1.0 - m_barShown) * barTotal);
    m_bar->setGeometry(0, barY, width(), barTotal);
    m_bar->setVisible(m_barShown > 0.0);
    const int top = m_barShown > 0.0 ? barY + barTotal : 0;
    // Example: height 600 and a shown toolbar give 556, so content ends there; the content height
    // never goes below 0.
    const int toolbarY = height() - qRound(m_toolbarShown * toolbarHeight);
    m_toolbar->setGeometry(0, toolbarY, width(), toolbarHeight);
    m_toolbar->setVisible(m_toolbarShown > 0.0);
    m_content->setGeometry(0, top, width(), qMax(0, toolbarY - top));
    // Every stacked screen is resized, not only the top, so one coming back on a pop already fits.
    for (ViewController* controller : alive())
        controller->resize(m_content->size());
}

} // namespace platform
