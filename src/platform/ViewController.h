#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform {

class NavigationController;
class NavigationItem;
class Transition;

// A screen: a widget that is its own view, loaded lazily (loadView, then viewDidLoad, once) the first
// time it is needed, and told of every appearance and disappearance by its container in the
// platform's order: the leaving screen's viewWillDisappear, the coming screen's viewWillAppear, then
// (after any animation) viewDidDisappear and viewDidAppear.
//
// Screens are owned by their container (navigation stack, presentation, window root) and deleted
// with deleteLater once they leave it, unless an owner keeps them (setOwner).
class ViewController : public QWidget
{
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // FullScreen covers the presenter, which disappears; OverFullScreen lays the screen over it
    // (alerts), and the presenter stays in view.
    enum class ModalPresentationStyle { FullScreen, OverFullScreen };
    using Completion = std::function<void()>;

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();
    QWidget* view(); // loads the view when needed

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    NavigationItem* navigationItem();

    // A child screen has its parent's navigation controller.
    NavigationController* navigationController() const;
    ViewController* parentViewController() const { return m_parentViewController; }
    // Makes a screen shown inside this one (a page of a pager) its child: it reaches this screen's
    // navigation controller and presents from this screen's container. Its appearance calls are the
    // parent's to forward.
    void addChildViewController(ViewController* child);

    // Presents from the outermost container of this screen (or from what it already presents).
    void presentViewController(ViewController* controller, bool animated, Completion completion = {});
    // Dismisses what this screen's container presents, or else the container itself.
    void dismissViewController(bool animated, Completion completion = {});
    ViewController* presentingViewController() const;
    ViewController* presentedViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return m_modalStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalStyle = style; }

    // Keeps this screen alive across pops and dismissals for as long as owner lives; it is deleted
    // when the owner dies while the screen is in no container (else when it next leaves one).
    void setOwner(QObject* owner);
    QObject* owner() const { return m_owner; }

    Appearance appearance() const { return m_appearance; }
    // Going out of view (its slide still runs), or gone from its container while it still lives: the user
    // has left it, and it takes no input.
    bool isLeaving() const { return m_appearance == Appearance::Disappearing || m_left; }
    // Containers drive the lifecycle calls with these two; repeated calls are ignored.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

signals:
    void titleChanged(const QString& title);

protected:
    virtual void loadView() {}
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    // A container forwards its own appearance calls to this child.
    virtual ViewController* childViewControllerForAppearance() const { return nullptr; }

    void showEvent(QShowEvent* event) override;

private:
    friend class NavigationController;
    friend class Window;

    ViewController* containerRoot();
    const ViewController* containerRoot() const;
    void completePendingTransition();
    // Closes the input gate for the presentation or dismissal this screen (the presenter) just began.
    void holdInputWhileMoving(bool animated);
    // Leaves its container (and takes what it presents along): hidden, then deleted later unless owned.
    void leaveContainer();

    bool m_viewLoaded = false;
    bool m_contained = false;
    bool m_left = false;    // left a container and was not taken into another since
    bool m_isChild = false; // a child screen of m_parentViewController
    bool m_lastAnimated = false;
    Appearance m_appearance = Appearance::Disappeared;
    ModalPresentationStyle m_modalStyle = ModalPresentationStyle::FullScreen;
    QString m_title;
    NavigationItem* m_navigationItem = nullptr;
    QPointer<ViewController> m_parentViewController;
    QPointer<NavigationController> m_navigationController;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    QPointer<QObject> m_owner;
    QPointer<Transition> m_transition;
};

} // namespace platform
