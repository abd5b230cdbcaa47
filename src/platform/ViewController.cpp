/*
 * Implements the screen lifecycle: lazy view loading, the appearance state machine (which each
 * call forwards to one child) and modal presentation. Presentation links live on each screen's
 * container root, so a page and its parent share one chain of m_presented and m_presenting
 * pointers. A presentation is added at the end of that chain, and a dismissal removes the root's
 * presented screen. Each presentation or dismissal starts a Transition on the presenter that
 * slides the screen, then ends the appearance transitions and runs the completion; any transition
 * still pending is completed before a new one starts. A screen that leaves its container is
 * hidden, then deleted later unless an owner keeps it.
 */
#include "platform/ViewController.h"

#include <QApplication>
#include <QtDebug>

#include "platform/Animation.h"
#include "platform/InputGate.h"
#include "platform/LeavingScreenInputFilter.h"
#include "platform/NavigationController.h"
#include "platform/NavigationItem.h"
#include "platform/Transition.h"

namespace platform {

namespace {
// Base slide length in milliseconds, passed through Animation::duration before use.
constexpr int kModalMs = 300;

// Appearing counts as on screen: a repeated appear during a slide is ignored, while a disappear
// call is honoured. Disappearing counts as off screen.
bool onScreen(ViewController::Appearance appearance)
{
    return appearance == ViewController::Appearance::Appeared || appearance == ViewController::Appearance::Appearing;
}
} // namespace

ViewController::ViewController(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    LeavingScreenInputFilter::install();
}

// A screen still presenting first unlinks what it presents, both ways, so that screen no longer
// refers back to it. leaveContainer then hides that screen and deletes it or detaches it, without
// running appearance calls.
ViewController::~ViewController()
{
    if (m_presented) {
        ViewController* presented = m_presented;
        m_presented = nullptr;
        presented->m_presenting = nullptr;
        presented->leaveContainer();
    }
}

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // The flag is set before loadView runs, so a loadView or viewDidLoad that calls view() again
    // does not load twice.
    m_viewLoaded = true;
    loadView();
    viewDidLoad();
}

QWidget* ViewController::view()
{
    loadViewIfNeeded();
    // The controller is its own view widget.
    return this;
}

void ViewController::setTitle(const QString& title)
{
    // An equal title emits nothing, but a null title always emits, even when the current title is
    // already null.
    if (m_title == title && !title.isNull())
        return;
    m_title = title;
    emit titleChanged(title);
}

NavigationItem* ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

NavigationController* ViewController::navigationController() const
{
    // Only a screen added as a child, and with no navigation controller of its own, asks its
    // parent, and that parent may ask further up.
    if (!m_navigationController && m_parentViewController && m_isChild)
        return m_parentViewController->navigationController();
    return m_navigationController;
}

void ViewController::addChildViewController(ViewController* child)
{
    // Null and self are ignored; adding the same child again just sets the same links. Nothing
    // checks for longer cycles.
    if (!child || child == this)
        return;
    child->m_parentViewController = this;
    child->m_isChild = true;
}

ViewController* ViewController::containerRoot()
{
    ViewController* root = this;
    // Walks parent links to the topmost screen, which holds the presentation state for the whole
    // tree.
    while (root->m_parentViewController)
        root = root->m_parentViewController;
    return root;
}

const ViewController* ViewController::containerRoot() const
{
    // The walk changes nothing, so the const version reuses it.
    return const_cast<ViewController*>(this)->containerRoot();
}

ViewController* ViewController::presentingViewController() const
{
    return containerRoot()->m_presenting;
}

ViewController* ViewController::presentedViewController() const
{
    return containerRoot()->m_presented;
}

void ViewController::setOwner(QObject* owner)
{
    // Disconnects the previous owner's destroyed signal, so only the current owner's death can
    // delete this screen.
    if (m_owner)
        disconnect(m_owner, &QObject::destroyed, this, nullptr);
    m_owner = owner;
    if (!owner)
        return;
    connect(owner, &QObject::destroyed, this, [this] {
        // A contained screen is not deleted here; once the owner pointer has cleared,
        // leaveContainer deletes it when it leaves.
        if (!m_contained)
            deleteLater();
    });
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // Repeated calls return early. Because the child call comes after this screen's own
        // callback, the parent's viewWillAppear runs before the child's.
        if (onScreen(m_appearance))
            return;
        loadViewIfNeeded();
        m_appearance = Appearance::Appearing;
        // Stored so that endAppearanceTransition passes the same flag to viewDidAppear or
        // viewDidDisappear.
        m_lastAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (!onScreen(m_appearance))
            return;
        m_appearance = Appearance::Disappearing;
        m_lastAnimated = animated;
        // A screen going out of view keeps no focus: the keys typed while it slides go to the screen in front.
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
        viewWillDisappear(animated);
    }
    if (ViewController* child = childViewControllerForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // Only a pending transition ends. In any other state the method returns before reaching the
    // child, so a second end does nothing.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_lastAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_lastAnimated);
    } else {
        return;
    }
    if (ViewController* child = childViewControllerForAppearance())
        child->endAppearanceTransition();
}

void ViewController::showEvent(QShowEvent* event)
{
    // A screen shown directly by Qt still gets loadView and viewDidLoad before its first show.
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

void ViewController::completePendingTransition()
{
    if (m_transition)
        m_transition->complete();
}

void ViewController::presentViewController(ViewController* controller, bool animated, Completion completion)
{
    // A screen that is already contained is refused. The presenter is the last screen in the
    // root's chain: when the root presents A and A presents B, presenting C from the root makes B
    // present C.
    if (!controller || controller == this || controller->m_contained) {
        qWarning("platform::ViewController: cannot present a screen that is already shown");
        return;
    }
    ViewController* presenter = containerRoot();
    while (presenter->m_presented)
        presenter = presenter->m_presented;
    // Any slide still running is finished first, so its hiding and appearance ends happen before
    // the chain changes.
    presenter->completePendingTransition();

    // The presented screen lies over the presenter, in the same parent (the window's screen layer).
    QWidget* host = presenter->parentWidget() ? presenter->parentWidget() : presenter;
    // The frame is in the host's coordinates: the presenter's own rect when the presenter is the
    // host, otherwise its geometry inside its parent.
    const QRect frame = host == presenter ? presenter->rect() : presenter->geometry();
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    controller->m_contained = true;
    controller->m_left = false;
    controller->setParent(host);
    controller->setGeometry(frame);
    controller->loadViewIfNeeded();

    // Only a FullScreen presentation makes the presenter disappear and gets a slide. An
    // OverFullScreen presentation runs with duration 0.
    const bool covers = controller->m_modalStyle == ModalPresentationStyle::FullScreen;
    // Appearance calls happen only when the presenter is on screen. Otherwise both screens keep
    // their current states.
    const bool visible = onScreen(presenter->m_appearance);
    if (visible) {
        if (covers)
            presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    controller->show();
    controller->raise();

    QPointer<ViewController> from(presenter);
    QPointer<ViewController> to(controller);
    const int duration = animated && covers ? Animation::duration(kModalMs) : 0;
    presenter->m_transition = Transition::run(
        presenter, duration,
        [to, frame](qreal t) {
            if (to)
                to->move(frame.x(), frame.y() + qRound((1.0 - t) * frame.height()));
        },
        [from, to, host, covers, visible, completion] {
            // The presenter's viewDidDisappear comes before the presented screen's viewDidAppear.
            // A covered presenter is hidden unless it is the host, because hiding the host would
            // also hide the screen laid inside it.
            if (visible && covers && from)
                from->endAppearanceTransition();
            if (covers && from && host != from.data())
                from->hide();
            if (visible && to)
                to->endAppearanceTransition();
            if (completion)
                completion();
        });
    // Called after m_transition is set, so the gate can follow the running transition.
    if (from)
        from->holdInputWhileMoving(animated);
}

void ViewController::dismissViewController(bool animated, Completion completion)
{
    ViewController* root = containerRoot();
    // When the root presents something, that screen is dismissed; otherwise the root dismisses
    // itself. A screen that nobody presents makes this call do nothing.
    ViewController* target = root->m_presented ? root->m_presented.data() : root;
    ViewController* presenter = target->m_presenting;
    if (!presenter)
        return;
    presenter->completePendingTransition();
    // Whatever the target presents goes first, at once.
    if (target->m_presented)
        target->dismissViewController(false);

    // The links are cut before the slide starts, so a presentation made during the slide sees the
    // chain without the target.
    presenter->m_presented = nullptr;
    target->m_presenting = nullptr;
    const bool covers = target->m_modalStyle == ModalPresentationStyle::FullScreen;
    const bool visible = onScreen(target->m_appearance);
    // A presenter hidden by a covering presentation is shown again underneath, and the target is
    // raised so it stays on top while it slides away.
    if (presenter->isHidden())
        presenter->show();
    target->raise();
    if (visible) {
        target->beginAppearanceTransition(false, animated);
        if (covers)
            presenter->beginAppearanceTransition(true, animated);
    }

    QPointer<ViewController> from(target);
    QPointer<ViewController> to(presenter);
    const QRect frame = target->geometry();
    const int duration = animated && covers ? Animation::duration(kModalMs) : 0;
    presenter->m_transition = Transition::run(
        presenter, duration,
        [from, frame](qreal t) {
            if (from)
                from->move(frame.x(), frame.y() + qRound(t * frame.height()));
        },
        [from, to, covers, visible, completion] {
            if (visible && from)
                from->endAppearanceTransition();
            if (visible && covers && to)
                to->endAppearanceTransition();
            // Leaving comes after both appearance ends, so the target reports viewDidDisappear
            // before it is hidden and deleted or detached.
            if (from)
                from->leaveContainer();
            if (completion)
                completion();
        });
    if (to)
        to->holdInputWhileMoving(animated);
}

void ViewController::holdInputWhileMoving(bool animated)
{
    // A screen that slides holds the gate while it moves; an alert, a sheet or a popup, which come and go
    // at once, hold it for as long as a slide would take, so that the clicks that follow the one that
    // opened or closed it reach nothing.
    if (m_transition)
        m_transition->holdInput();
    else if (animated)
        InputGate::holdFor(Animation::duration(kModalMs));
    else
        InputGate::screensChanged();
}

void ViewController::leaveContainer()
{
    // Each screen in the presented chain gets an immediate, unanimated disappear (both the will
    // and the did callbacks) before leaving too, recursively.
    completePendingTransition();
    if (m_presented) {
        ViewController* presented = m_presented;
        m_presented = nullptr;
        presented->m_presenting = nullptr;
        presented->beginAppearanceTransition(false, false);
        presented->endAppearanceTransition();
        presented->leaveContainer();
    }
    m_parentViewController = nullptr;
    m_navigationController = nullptr;
    m_contained = false;
    // m_left makes isLeaving true until another container takes the screen.
    m_left = true;
    hide();
    // The owner pointer is already null once the owner has died, so a screen whose owner is gone
    // is deleted here.
    if (m_owner)
        setParent(nullptr);
    else
        deleteLater();
}

} // namespace platform
