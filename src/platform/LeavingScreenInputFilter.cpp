#include "platform/LeavingScreenInputFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ViewController.h"

namespace platform {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

void LeavingScreenInputFilter::install()
{
    static QPointer<LeavingScreenInputFilter> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    installed = new LeavingScreenInputFilter(app);
    app->installEventFilter(installed);
}

bool LeavingScreenInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!isUserInput(event->type()) || !watched->isWidgetType())
        return false;
    for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
        if (const auto* screen = qobject_cast<const ViewController*>(widget); screen && screen->isLeaving())
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

} // namespace platform
