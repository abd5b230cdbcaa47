#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace platform {

// The in-app notice banner: an icon, a title and a text sliding down over the top of the key window,
// hiding itself after a while or when tapped. A new notice takes the place of the one shown.
class NoticeBanner
{
public:
    static void show(const QPixmap& image, const QString& title, const QString& message);
    static void dismiss();
    static bool isVisible();
    // The shown banner, null when none (objectName "noticeBanner"; its labels "noticeBannerTitle"
    // and "noticeBannerMessage").
    static QWidget* view();

    static int displayDuration(); // ms, 3000 unless set
    static void setDisplayDuration(int ms);

    NoticeBanner() = delete;
};

} // namespace platform
