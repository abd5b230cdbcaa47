#pragma once

#include <QLabel>
#include <QStringList>

namespace platform {

// A short message over a view: a black rounded label with white centred text that fades out and removes
// itself at the end of the fade. A text wider than the toast wraps onto more lines (at word boundaries, or
// anywhere in a word longer than a line). Toasts do not queue: a second one is laid over the first.
class Toast : public QLabel
{
    Q_OBJECT
public:
    // Shows text on top of parent at rect, fading out over fadeMs milliseconds (Animation::duration applies;
    // with no fade the toast goes on the next turn of the event loop). It takes no clicks. A refusal (shown
    // while the press it refuses is handled) holds none back; an answer that comes during a burst holds the
    // rest of the burst, as the screen under it changed. Main thread only.
    static Toast* showText(QWidget* parent, const QString& text, const QRect& rect, const QFont& font, int fadeMs);

    // The texts of the latest toasts, oldest first, so that tests can read a toast that has already gone.
    static QStringList recentTexts();
    static void clearRecentTexts();

    // The size of the text's lines within width, as the toast draws them.
    static QSizeF textSize(const QFont& font, const QString& text, qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Toast(QWidget* parent, const QString& text);
};

} // namespace platform
