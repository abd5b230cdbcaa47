#pragma once

#include <QList>
#include <QPointer>

#include "platform/ViewController.h"

namespace platform {

class NavigationBar;

// A stack of screens under one navigation bar. The top screen fills the space between the bar and
// the toolbar (each only while shown). Pushes slide in from the right, pops back out; with
// animations off (or animated false) a change completes before the call returns. A change made while
// a slide runs ends that slide first. Screens that leave the stack leave at once (what slides out is
// their picture) and are deleted later unless an owner keeps them.
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 44;

    explicit NavigationController(ViewController* rootViewController = nullptr, QWidget* parent = nullptr);
    ~NavigationController() override;

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;

    void pushViewController(ViewController* controller, bool animated);
    // Each returns what left the stack (valid until the event loop runs, unless owned).
    ViewController* popViewController(bool animated);
    QList<ViewController*> popToRootViewController(bool animated);
    QList<ViewController*> popToViewController(ViewController* controller, bool animated);
    void setViewControllers(const QList<ViewController*>& controllers, bool animated = false);
    // A pop's slide still runs: the screen coming back into view is not settled yet, and a back meant
    // for the screen that went must not take this one too.
    bool isSlidingBack() const;

    NavigationBar* navigationBar() const { return m_bar; }
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

    QWidget* toolbar() const { return m_toolbar; }
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;
    ViewController* childViewControllerForAppearance() const override;

private:
    enum class Direction { Push, Pop };

    void changeStack(QList<ViewController*> stack, bool animated, Direction direction);
    void adopt(ViewController* controller);
    void release(ViewController* controller);
    void completeStackTransition();
    void layoutContent();
    void slideStrip(QPointer<Transition>& transition, bool& hiddenFlag, qreal& shown, bool hidden, bool animated);
    void updateBar();
    QList<ViewController*> alive() const;

    QWidget* m_content;
    QWidget* m_toolbar;
    NavigationBar* m_bar;
    QList<QPointer<ViewController>> m_stack;
    bool m_barHidden = false;
    bool m_toolbarHidden = true;
    qreal m_barShown = 1.0;
    qreal m_toolbarShown = 0.0;
    QPointer<Transition> m_stackTransition;
    bool m_slidingBack = false;
    QPointer<Transition> m_barTransition;
    QPointer<Transition> m_toolbarTransition;
};

} // namespace platform
