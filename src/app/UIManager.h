#pragma once

#include <QPointer>

namespace platform {
class NavigationController;
}

// Sets a new login screen or main menu, each in a new navigation controller, as the root of the
// application's first window. Main thread only.
class UIManager
{
public:
    static UIManager& sharedInstance();

    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    void showLoginPage();
    void showMainPage();

    // The navigation controllers last set as root (null once the window let them go).
    platform::NavigationController* mainNavigationController() const { return m_mainNavigationController; }
    platform::NavigationController* loginNavigationController() const { return m_loginNavigationController; }

private:
    UIManager() = default;

    // The window owns its root; the old one goes when the root is replaced.
    QPointer<platform::NavigationController> m_mainNavigationController;
    QPointer<platform::NavigationController> m_loginNavigationController;
};
