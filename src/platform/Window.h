#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ViewController.h"

namespace platform {

class StatusBar;

// The phone: a window of the configured screen size (points) holding the root screen, the status
// strip over it, and above both the key window's overlay layer: every other child of the window
// (toasts, the input sheet, the progress HUD, notice banners) lies over every screen.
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

private:
    void layoutLayers();

    void showKeyboardArea(bool shown);

    QWidget* m_screens;
    StatusBar* m_statusBar;
    QWidget* m_keyboardArea = nullptr; // the played keyboard's area, when one is configured
    QPointer<ViewController> m_root;
    bool m_minimized = false;
};

} // namespace platform
