#pragma once

#include <QString>

#include "platform/NavigationController.h"
#include "platform/Window.h"

namespace apptest {

// The screen on top of the window's root navigation stack.
inline platform::ViewController* topScreen(platform::Window& window)
{
    auto* navigation = qobject_cast<platform::NavigationController*>(window.rootViewController());
    return navigation ? navigation->topViewController() : nullptr;
}

template<typename Screen> Screen* topAs(platform::Window& window)
{
    return qobject_cast<Screen*>(topScreen(window));
}

// Logged-in state as a login leaves it.
void logIn(const QString& account, const QString& token);

} // namespace apptest
