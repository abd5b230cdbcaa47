/*
 * Builds each screen's navigation controller and makes it the root of the first window,
 * remembering it in a guarded pointer. The pointer is null if there was no window, or once the
 * window has dropped that root.
 */
#include "app/UIManager.h"

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"

namespace {

// Wraps the screen in a new navigation controller. With no window open, the controller is deleted
// at once and null is returned, so the caller's pointer stays empty and no root changes.
platform::NavigationController* setRoot(platform::ViewController* screen)
{
    auto* navigation = new platform::NavigationController(screen);
    const auto windows = platform::Window::windows();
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
    static UIManager instance; // made once, also under concurrent first use
    return instance;
}

void UIManager::showLoginPage()
{
    m_loginNavigationController = setRoot(new LMLoginViewController);
}

void UIManager::showMainPage()
{
    m_mainNavigationController = setRoot(new LMMainViewController);
}
