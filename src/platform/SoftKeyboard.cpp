/*
 * Announces a played on-screen keyboard to the screens, driven by the application's focus changes.
 * shared() makes one instance, parented to the application object. Its constructor hooks
 * QApplication::focusChanged. Each change goes through focusChanged(), which picks show or hide,
 * and then announce(), which records m_shown, posts the notification with its userInfo and finally
 * emits the matching signal.
 */
#include "platform/SoftKeyboard.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariantMap>

#include "platform/Animation.h"
#include "platform/Config.h"
#include "platform/NotificationCenter.h"

namespace platform {

namespace {
// A QPointer turns null when the keyboard is destroyed with the application object, so shared()
// then makes a fresh one rather than handing out a dangling reference.
QPointer<SoftKeyboard>& instance()
{
    static QPointer<SoftKeyboard> keyboard;
    return keyboard;
}
} // namespace

SoftKeyboard& SoftKeyboard::shared()
{
    QPointer<SoftKeyboard>& keyboard = instance();
    if (!keyboard)
        keyboard = new SoftKeyboard(QCoreApplication::instance());
    return *keyboard;
}

SoftKeyboard::SoftKeyboard(QObject* parent)
    : QObject(parent)
{
    // A field may hold the focus already; its keyboard counts as up.
    m_shown = Config::shared().softKeyboard() && isTextInput(QApplication::focusWidget());
    // Only a widget application reports focus changes; under a bare QCoreApplication the keyboard
    // is made but never announces.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            Q_UNUSED(old); // may be half destroyed: the state says what was up
            focusChanged(now);
        });
    }
}

QString SoftKeyboard::willShowNotification()
{
    // Called for its effect only: the name returned is fixed.
    shared();
    return QStringLiteral("SoftKeyboardWillShowNotification");
}

QString SoftKeyboard::willHideNotification()
{
    shared();
    return QStringLiteral("SoftKeyboardWillHideNotification");
}

QString SoftKeyboard::heightKey()
{
    return QStringLiteral("height");
}

QString SoftKeyboard::endFrameKey()
{
    return QStringLiteral("endFrame");
}

QString SoftKeyboard::durationKey()
{
    return QStringLiteral("duration");
}

bool SoftKeyboard::isTextInput(const QWidget* widget)
{
    // A null widget fails every cast and counts as not a text input.
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

// A hide goes out only after a show, so focus moving between non-text widgets stays quiet. While
// m_shown is true the setting check passes, so a keyboard already announced can still be taken
// down.
void SoftKeyboard::focusChanged(QWidget* now)
{
    // Without a played keyboard the desktop one types, and nothing on the screens makes room for it.
    if (!Config::shared().softKeyboard() && !m_shown)
        return;
    // Every field that takes the focus announces the keyboard again, as the phone does.
    if (isTextInput(now))
        announce(true, now);
    else if (m_shown)
        announce(false, now);
}

void SoftKeyboard::announce(bool show, QWidget* field)
{
    m_shown = show;
    // The configured screen size serves when the focus left every widget and now is null;
    // otherwise the field's window decides.
    QSize screen = Config::shared().screenSize();
    if (field && field->window())
        screen = field->window()->size();
    // Example with a 375×667 window: shown, the end frame is (0, 451, 375, 216); hidden, it is (0,
    // 667, 375, 216), just below the window.
    const QRect endFrame(0, show ? screen.height() - keyboardHeight : screen.height(), screen.width(), keyboardHeight);
    const QVariantMap info{
        {heightKey(), keyboardHeight}, {endFrameKey(), endFrame}, {durationKey(), Animation::duration(slideMs)}};
    // The notification goes out before the signal, so a screen listening to both sees them in that
    // order.
    NotificationCenter::defaultCenter().postNotificationName(show ? willShowNotification() : willHideNotification(), {},
                                                             info);
    if (show)
        emit willShow(keyboardHeight);
    else
        emit willHide(keyboardHeight);
}

} // namespace platform
