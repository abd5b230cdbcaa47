#include "platform/Toast.h"

#include "platform/Animation.h"

#include <QGraphicsOpacityEffect>
#include <QMutex>
#include <QPropertyAnimation>
#include <QTimer>

namespace platform {

namespace {

constexpr int kRecentLimit = 50;

struct Recent
{
    QMutex mutex;
    QStringList texts;
};

Recent& recent()
{
    static Recent instance;
    return instance;
}

} // namespace

Toast::Toast(QWidget* parent, const QString& text)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("toast"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background-color: black; color: white; border-radius: 5px; padding: 0px;"));
    setText(text);
}

Toast* Toast::showText(QWidget* parent, const QString& text, const QRect& rect, const QFont& font, int fadeMs)
{
    auto* toast = new Toast(parent, text);
    toast->setFont(font);
    toast->setGeometry(rect);
    toast->raise();
    toast->show();
    {
        Recent& r = recent();
        QMutexLocker lock(&r.mutex);
        r.texts.append(text);
        while (r.texts.size() > kRecentLimit)
            r.texts.removeFirst();
    }

    const int duration = Animation::duration(fadeMs);
    if (duration <= 0) {
        // From a timer, so that the deletion also happens when the caller runs outside any event loop.
        QTimer::singleShot(0, toast, &QObject::deleteLater);
        return toast;
    }
    auto* effect = new QGraphicsOpacityEffect(toast);
    effect->setOpacity(1.0);
    toast->setGraphicsEffect(effect);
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
