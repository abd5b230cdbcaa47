#pragma once

#include <QObject>
#include <QSet>

namespace platform {

// Drops what the user does (taps, keys, the wheel, touches) to a screen that is going out of view: one
// covered by a push or a full-screen presentation, popped or dismissed, while its slide runs, and one that
// has left its container but still lives. Its action has run or was left behind; a second tap must not run
// it again. It asks the input gate about every press meant for the app's windows (a click, the second press
// of a double click, a touch, a key that acts: Return, Enter, Escape, Space outside a text field) and drops
// those it holds back, the wheel while screens move, and the release of each press it dropped; the release of a press
// that was delivered passes, so no button stays down. Text (every other key, input-method text) is never held at the
// gate: it goes to the field in focus on the screen on top, even while that screen moves in. Installed on the
// application once, by the first screen made.
class LeavingScreenInputFilter : public QObject
{
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    // True when the event goes no further because the gate is closed, or because its press did not go.
    bool heldAtGate(QWidget* target, QEvent* event);

    Qt::MouseButtons m_droppedButtons;
    QSet<int> m_droppedKeys;
    bool m_droppedTouch = false;
};

} // namespace platform
