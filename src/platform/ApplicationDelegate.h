#pragma once

#include <QUrl>
#include <QVariantMap>

namespace platform {

// What the application tells its delegate: the launch, the moves between foreground and background,
// and a URL opened into the app (a payment app returning, for one). Every call is optional.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunching(const QVariantMap& launchOptions)
    {
        Q_UNUSED(launchOptions);
        return true;
    }
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
    // options may carry "sourceApplication" (text) and "annotation".
    virtual bool applicationOpenURL(const QUrl& url, const QVariantMap& options)
    {
        Q_UNUSED(url);
        Q_UNUSED(options);
        return false;
    }
};

} // namespace platform
