/*
 * Shows one-off toasts. showText creates a Toast, places and raises it, and records its text in a
 * bounded, mutex-guarded list of recent texts. It then either deletes the toast on the next
 * event-loop turn or fades an opacity effect to zero and deletes the toast when the fade finishes.
 * paintEvent and textSize both use layOut, so the size callers measure matches the lines that get
 * drawn. While animations are on, each toast is reported to the input gate.
 */
#include "platform/Toast.h"

#include "platform/Animation.h"
#include "platform/InputGate.h"

#include <QGraphicsOpacityEffect>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// Only the newest 50 texts are kept; the 51st append drops the oldest.
constexpr int kRecentLimit = 50;

struct Recent
{
    QMutex mutex;
    QStringList texts;
};

Recent& recent()
{
    // Constructed on first use and shared by every toast; its mutex guards each read and write of
    // texts.
    static Recent instance;
    return instance;
}

// Lays the text out in lines of the width, each centred; the height of all of them.
qreal layOut(QTextLayout& layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignHCenter);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // Each line gets the full width and sits directly below the previous one. createLine returns
    // an invalid line once the text is used up, so an empty text gives no lines and a height of 0.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

Toast::Toast(QWidget* parent, const QString& text)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("toast"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(text);
}

QSizeF Toast::textSize(const QFont& font, const QString& text, qreal width)
{
    QTextLayout layout(text, font);
    const qreal height = layOut(layout, width);
    qreal widest = 0;
    // The width is that of the widest line, not the width given, so a short text measures narrower
    // than the toast.
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return QSizeF(widest, height);
}

void Toast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(background, Qt::black);
    // The text keeps half the toast's padding from either side.
    const qreal inset = 10;
    QTextLayout layout(text(), font());
    // The width is at least 1, so a toast narrower than 20 px still lays out. The block is centred
    // vertically: 36 px of text in a 60 px toast is drawn from y = 12.
    const qreal height = layOut(layout, std::max<qreal>(1, width() - 2 * inset));
    painter.setPen(Qt::white);
    layout.draw(&painter, QPointF(inset, (this->height() - height) / 2));
}

Toast* Toast::showText(QWidget* parent, const QString& text, const QRect& rect, const QFont& font, int fadeMs)
{
    auto* toast = new Toast(parent, text);
    toast->setFont(font);
    toast->setGeometry(rect);
    toast->raise();
    toast->show();
    // With animations off nothing holds the input gate, a toast no more than a slide.
    if (Animation::enabled())
        InputGate::toastShown();
    {
        Recent& r = recent();
        QMutexLocker lock(&r.mutex);
        r.texts.append(text);
        // This limit works together with kRecentLimit, so the list never grows past 50.
        while (r.texts.size() > kRecentLimit)
            r.texts.removeFirst();
    }

    // A result of zero or less means no fade.
    const int duration = Animation::duration(fadeMs);
    if (duration <= 0) {
        // From a timer, so that the deletion also happens when the caller runs outside any event loop.
        QTimer::singleShot(0, toast, &QObject::deleteLater);
        return toast;
    }
    auto* effect = new QGraphicsOpacityEffect(toast);
    effect->setOpacity(1.0);
    toast->setGraphicsEffect(effect);
    // Both the effect and the animation are children of the toast and go with it. The finished
    // signal deletes the toast once opacity reaches 0.
    auto* fade = new QPropertyAnimation(effect, "opacity", toast);
    fade->setDuration(duration);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, toast, &QObject::deleteLater);
    fade->start();
    return toast;
}

QStringList Toast::recentTexts()
{
    Recent& r = recent();
    QMutexLocker lock(&r.mutex);
    return r.texts;
}

void Toast::clearRecentTexts()
{
    Recent& r = recent();
    QMutexLocker lock(&r.mutex);
    r.texts.clear();
}

} // namespace platform
