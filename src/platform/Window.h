#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ViewController.h"

namespace platform {

class StatusBar;

// The phone: a window of the configured screen size (points) holding the root screen, the status
// strip over it, and above both the key window's overlay layer: every other child of the window
// (toasts, the input sheet, the progress HUD, notice banners) lies over every screen.
//
// Keys go to the screen in front (what is presented on top, else the top of its navigation) when no
// widget has the focus or the focus was left on a widget that is hidden now (a screen pushed over it),
// by way of the window, whose watchers hear them first; and when the focus lies in a screen under a
// presented alert, sheet or popup. Widgets of the overlay layer keep the keys they have the focus for,
// and Tab keeps the focus in the overlay, or the presented alert or sheet, that has it.
class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The app's key window: the last one made key, else the first one made; null when none is left.
    static Window* keyWindow();
    static QList<Window*> windows();
    void makeKeyAndVisible();

    ViewController* rootViewController() const { return m_root; }
    // The old root (with whatever it presents) leaves and is deleted later unless owned.
    void setRootViewController(ViewController* controller);

    StatusBar* statusBar() const { return m_statusBar; }
    // The layer that holds the root screen and what it presents.
    QWidget* screenLayer() const { return m_screens; }
    // Where the played keyboard is drawn while it is up; null when no keyboard is played.
    QWidget* keyboardArea() const { return m_keyboardArea; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutLayers();
    // Tab or Backtab in a widget of the overlay layer, or of the screen presented last, moves the focus round
    // that overlay or screen; true when it did.
    bool tabWithinOverlay(QWidget* target, const QKeyEvent* key);
    // What is presented last over the root, null when nothing is.
    ViewController* lastPresented() const;
    // What is presented last, else the top of the root's navigation (a popup or an alert, not its content).
    ViewController* frontScreen() const;

    void showKeyboardArea(bool shown);

    QWidget* m_screens;
    StatusBar* m_statusBar;
    QWidget* m_keyboardArea = nullptr; // the played keyboard's area, when one is configured
    QPointer<ViewController> m_root;
    bool m_minimized = false;
    bool m_redirectingKey = false; // a key this window sends on: its watcher and its own handler let it pass
};

} // namespace platform
