/*
 * Keeps one process-wide URL handler and hands each opened URL to it from a zero-delay timer, so
 * open() returns before the handler runs.
 */
#include "platform/OpenUrl.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

namespace {
OpenUrl::Handler& handler()
{
    static OpenUrl::Handler instance;
    return instance;
}
} // namespace

void OpenUrl::setHandler(Handler value)
{
    handler() = std::move(value);
}

bool OpenUrl::open(const QUrl& url)
{
    if (!handler())
        return false;
    QTimer::singleShot(0, QCoreApplication::instance(), [url] {
        // Checked again at delivery, since the handler may be cleared or replaced after open()
        // returned.
        if (handler())
            handler()(url);
    });
    return true;
}

} // namespace platform
