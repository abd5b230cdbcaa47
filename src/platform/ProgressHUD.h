#pragma once

#include <QString>

class QWidget;

namespace platform {

// The app's one progress indicator: a dark box with a spinner (and a status text) in the middle of
// the key window, over every screen. Touches go through it. Dismissing it when it is not shown does
// nothing.
class ProgressHUD
{
public:
    static void show();
    static void showWithStatus(const QString& status);
    // Takes it down now, whoever holds it: the holds taken before count no more.
    static void dismiss();
    // Several pieces of work may share the indicator: each holds it up, and it goes down when the last
    // hold is released (or at a dismiss). Releasing a hold taken before a dismiss does nothing.
    using Hold = quint64;
    static Hold hold();
    static void release(Hold hold);
    static bool isVisible();
    static QWidget* view(); // the shown box, null when none (objectName "progressHUD")

    ProgressHUD() = delete;
};

} // namespace platform
