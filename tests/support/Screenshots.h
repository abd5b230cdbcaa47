#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Saves what a widget (a whole window, a screen) shows as DIR/<name>.png when CHENGLAN_SCREENSHOTS=DIR
// is set; nothing otherwise. For people reviewing the screens, never asserted.
class Screenshots
{
public:
    static bool enabled();
    // True when the file was written.
    static bool save(QWidget* widget, const QString& name);
};

} // namespace testsupport
