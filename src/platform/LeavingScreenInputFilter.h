#pragma once

#include <QObject>

namespace platform {

// Drops what the user does (taps, keys, the wheel, touches) to a screen that is going out of view: one
// covered by a push or a full-screen presentation, popped or dismissed, while its slide runs, and one that
// has left its container but still lives. Its action has run or was left behind; a second tap must not run
// it again. Installed on the application once, by the first screen made.
class LeavingScreenInputFilter : public QObject
{
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace platform
