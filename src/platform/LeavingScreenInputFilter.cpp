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

// The keys that act on what has the focus (a button, a form's submit, an alert's default or cancel button)
// wait for the screens as clicks do. Every other key is text, edits it, or moves the focus within the screen
// on top (Tab among them, so that a form can be filled in as it slides in): the gate never holds it back.
bool actsOnKey(const QWidget* target, const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Space:
        // Typed into a text field it is text; on a button it clicks.
        return !target->testAttribute(Qt::WA_InputMethodEnabled);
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
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::SockAct:
    case QEvent::MetaCall:
        // The event loop has moved on from the input: what comes now (an answer, a timer) does not answer it.
        InputGate::inputOver();
        return false;
    default:
        break;
    }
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
    InputGate::inputDelivered();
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
    case QEvent::InputMethod:
        return false; // text: it goes to the field in focus whatever the screens do
    case QEvent::KeyPress:
        if (!actsOnKey(target, static_cast<QKeyEvent*>(event)))
            return false;
        break;
    default:
        break;
    }
    // Only the app's own windows wait for their screens; a desktop dialog does not. A press that goes
    // through has its release go through too, whatever became of an earlier dropped one.
    if (!qobject_cast<Window*>(target->window()))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click comes as the double click alone (a widget takes it for a press
        // by default): it is gated as a press is.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool held = !InputGate::admitPress(
            event->type() == QEvent::MouseButtonDblClick ? InputGate::Press::DoubleClick : InputGate::Press::Single,
            mouse->timestamp());
        m_droppedButtons.setFlag(mouse->button(), held);
        return held;
    }
    case QEvent::KeyPress: {
        const bool held = !InputGate::admitPress(InputGate::Press::Single, static_cast<QKeyEvent*>(event)->timestamp());
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (held)
            m_droppedKeys.insert(key);
        else
            m_droppedKeys.remove(key);
        return held;
    }
    case QEvent::TouchBegin:
        m_droppedTouch =
            !InputGate::admitPress(InputGate::Press::Single, static_cast<QInputEvent*>(event)->timestamp());
        return m_droppedTouch;
    default: // the wheel, a context menu: never a press, but nothing for a screen that moves
        return InputGate::isMoving();
    }
}

} // namespace platform
