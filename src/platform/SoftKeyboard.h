#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace platform {

// The phone's on-screen keyboard, as the screens see it. The desktop keyboard does the typing. When the
// played keyboard is configured (Config::softKeyboard: tests, or CHENGLAN_SOFT_KEYBOARD=1, where the
// window also draws its area) this announces the keyboard that the phone would show: "will show" whenever an editable
// text field (QLineEdit, QTextEdit, QPlainTextEdit that is not read-only) takes the focus, "will hide" when the focus
// leaves the text fields. Otherwise it announces nothing. Main thread only.
//
// Screens observe it through the notification centre:
//
//     NotificationCenter::defaultCenter().addObserver(this, SoftKeyboard::willShowNotification(),
//         [this](const Notification& n) { m_keyboardHeight = n.userInfo.value(SoftKeyboard::heightKey()).toInt(); });
//     NotificationCenter::defaultCenter().addObserver(this, SoftKeyboard::willHideNotification(), ...);
//
// userInfo of both: heightKey() -> int, the keyboard's height in points (the hiding keyboard's on will
// hide); endFrameKey() -> QRect, where the keyboard ends in window points (below the window on will
// hide); durationKey() -> int, the slide in milliseconds (Animation::duration applied). Reading either
// notification name starts the watch, so an observer never misses the first announcement; the signals
// carry the same height for Qt-style connections.
class SoftKeyboard : public QObject
{
    Q_OBJECT
public:
    static constexpr int keyboardHeight = 216; // the keyboard and the number pad of the phone, in points
    static constexpr int slideMs = 250;

    // Made (and watching the focus) on first use; lives as long as the application object.
    static SoftKeyboard& shared();

    static QString willShowNotification(); // "SoftKeyboardWillShowNotification"
    static QString willHideNotification(); // "SoftKeyboardWillHideNotification"
    static QString heightKey();            // "height"
    static QString endFrameKey();          // "endFrame"
    static QString durationKey();          // "duration"

    // True between a will-show and the next will-hide.
    bool isShown() const { return m_shown; }
    // The shown keyboard's height, 0 while hidden.
    int height() const { return m_shown ? keyboardHeight : 0; }

    // True for the widgets that bring the keyboard up when focused.
    static bool isTextInput(const QWidget* widget);

signals:
    void willShow(int height);
    void willHide(int height);

private:
    explicit SoftKeyboard(QObject* parent);
    void focusChanged(QWidget* now);
    void announce(bool show, QWidget* field);

    bool m_shown = false;
};

} // namespace platform
