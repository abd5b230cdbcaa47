#pragma once

#include <QUrl>

#include <functional>

namespace platform {

// The app's open-URL entry as other apps reach it: a payment app returns its result by opening a URL
// of the app's scheme. The app installs its handler at start-up.
class OpenUrl
{
public:
    using Handler = std::function<bool(const QUrl& url)>;
    static void setHandler(Handler handler);
    // Hands the URL to the app on the next turn of the event loop; false when no app is listening.
    static bool open(const QUrl& url);
};

} // namespace platform
