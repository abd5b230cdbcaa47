#pragma once

#include <QPointer>

#include <functional>

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// Sets a new login screen or main menu, each in a new navigation controller, as the root of the
// application's first window. Main thread only.
//
// The screens themselves come from factories the app installs at start (AppDelegate::installPages), so
// that a screen can go back to the login page or on to the main menu without knowing the app above it.
class UIManager
{
public:
    using PageFactory = std::function<platform::ViewController*()>;

    static UIManager& sharedInstance();

    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    void setPageFactories(PageFactory loginPage, PageFactory mainPage);

    // A new login screen or main menu from the installed factory; null while none is installed.
    platform::ViewController* newLoginPage() const;
    platform::ViewController* newMainPage() const;

    void showLoginPage();
    void showMainPage();

    // The navigation controllers last set as root (null once the window let them go).
    platform::NavigationController* mainNavigationController() const { return m_mainNavigationController; }
    platform::NavigationController* loginNavigationController() const { return m_loginNavigationController; }

private:
    UIManager() = default;

    PageFactory m_loginPage;
    PageFactory m_mainPage;
    // The window owns its root; the old one goes when the root is replaced.
    QPointer<platform::NavigationController> m_mainNavigationController;
    QPointer<platform::NavigationController> m_loginNavigationController;
};
