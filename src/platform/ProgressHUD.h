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
    static void dismiss();
    static bool isVisible();
    static QWidget* view(); // the shown box, null when none (objectName "progressHUD")

    ProgressHUD() = delete;
};

} // namespace platform
