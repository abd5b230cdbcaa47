#include "platform/LeavingScreenInputFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/InputGate.h"
#include "platform/ViewController.h"
#include "platform/Window.h"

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
    if (heldAtGate(static_cast<QWidget*>(watched), event))
        return true;
    for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
        if (const auto* screen = qobject_cast<const ViewController*>(widget); screen && screen->isLeaving())
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

bool LeavingScreenInputFilter::heldAtGate(QWidget* target, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (!(m_droppedButtons & button))
            return false;
        m_droppedButtons &= ~Qt::MouseButtons(button);
        return true;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!m_droppedKeys.contains(key->key()))
            return false;
        if (!key->isAutoRepeat())
            m_droppedKeys.remove(key->key());
        return true;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        const bool dropped = m_droppedTouch;
        if (event->type() == QEvent::TouchEnd)
            m_droppedTouch = false;
        return dropped;
    }
    default:
        break;
    }
    // Only the app's own windows wait for their screens; a desktop dialog does not. A press that goes
    // through has its release go through too, whatever became of an earlier dropped one.
    const bool held = InputGate::isHeld() && qobject_cast<Window*>(target->window());
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        m_droppedButtons.setFlag(button, held);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (held)
            m_droppedKeys.insert(key);
        else
            m_droppedKeys.remove(key);
    } else if (event->type() == QEvent::TouchBegin) {
        m_droppedTouch = held;
    }
    return held;
}

} // namespace platform
