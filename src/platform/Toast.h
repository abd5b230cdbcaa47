#pragma once

#include <QLabel>
#include <QStringList>

namespace platform {

// A short message over a view: a black rounded label with white centred text that fades out and removes
// itself at the end of the fade. Toasts do not queue: a second one is laid over the first.
class Toast : public QLabel
{
    Q_OBJECT
public:
    // Shows text on top of parent at rect, fading out over fadeMs milliseconds (Animation::duration applies;
    // with no fade the toast goes on the next turn of the event loop). Main thread only.
    static Toast* showText(QWidget* parent, const QString& text, const QRect& rect, const QFont& font, int fadeMs);

    // The texts of the latest toasts, oldest first, so that tests can read a toast that has already gone.
    static QStringList recentTexts();
    static void clearRecentTexts();

private:
    Toast(QWidget* parent, const QString& text);
};

} // namespace platform
