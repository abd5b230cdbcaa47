#pragma once

#include <QPointer>
#include <QSize>

#include "platform/ViewController.h"

namespace platform {

class NavigationController;

// A small screen shown over the current one: its root screen in a navigation stack of its own (so it has
// a title bar) on a card in the middle of the window, over a dimmed screen. The content size is the root
// screen's, below the bar; the card is narrowed to fit the window. A tap on the dimmed area, or Escape,
// closes it; the presenter stays in view.
class PopupController : public ViewController
{
    Q_OBJECT
public:
    explicit PopupController(ViewController* rootViewController, QWidget* parent = nullptr);
    ~PopupController() override;

    NavigationController* containerNavigation() const { return m_navigation; }
    QWidget* card() const { return m_card; }

    // The size the root screen asks for, upright and in landscape.
    static void setContentSizeInPopup(ViewController* controller, const QSize& upright, const QSize& landscape);
    static QSize contentSizeInPopup(const ViewController* controller, bool landscape = false);

    void dismiss();

protected:
    void loadView() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    ViewController* childViewControllerForAppearance() const override;

private:
    void placeCard();

    QPointer<ViewController> m_root;
    QPointer<NavigationController> m_navigation;
    QWidget* m_card = nullptr;
    bool m_dismissing = false;
};

} // namespace platform
