/*
 * A single UIManager keeps two page factories. showLoginPage and showMainPage each build a page,
 * wrap it in a new navigation controller, make that the root of the first window, and keep a
 * guarded pointer to it.
 */
#include "ui/UIManager.h"

#include <QDebug>

#include "platform/NavigationController.h"
#include "platform/ViewController.h"
#include "platform/Window.h"

namespace {

platform::NavigationController* setRoot(platform::ViewController* screen)
{
    if (!screen) {
        // Only before the app installed its pages; the window keeps what it shows.
        qWarning("UIManager: no page installed, the root stays as it is");
        return nullptr;
    }
    auto* navigation = new platform::NavigationController(screen);
    const auto windows = platform::Window::windows();
    // With no window, the new controller is deleted and null is returned.
    if (windows.isEmpty()) {
        delete navigation;
        return nullptr;
    }
    windows.first()->setRootViewController(navigation);
    return navigation;
}

} // namespace

UIManager& UIManager::sharedInstance()
{
    // A function-local static is initialised once, even when first used from several threads.
    static UIManager instance; // made once, also under concurrent first use
    return instance;
}

void UIManager::setPageFactories(PageFactory loginPage, PageFactory mainPage)
{
    m_loginPage = std::move(loginPage);
    m_mainPage = std::move(mainPage);
}

platform::ViewController* UIManager::newLoginPage() const
{
    return m_loginPage ? m_loginPage() : nullptr;
}

platform::ViewController* UIManager::newMainPage() const
{
    return m_mainPage ? m_mainPage() : nullptr;
}

void UIManager::showLoginPage()
{
    // A failed setRoot stores null here and leaves the main controller pointer untouched.
    m_loginNavigationController = setRoot(newLoginPage());
}

void UIManager::showMainPage()
{
    m_mainNavigationController = setRoot(newMainPage());
}
