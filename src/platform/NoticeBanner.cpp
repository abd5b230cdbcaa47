/*
 * Keeps one banner at a time behind a function-local guarded pointer. show replaces any current
 * banner, builds an opaque frame on the key window, slides it down from above and arms a timer;
 * dismiss clears the pointer first, then slides the frame up and deletes it. A release anywhere on
 * the frame dismisses it.
 */
#include "platform/NoticeBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Transition.h"
#include "platform/Window.h"

namespace platform {

namespace {

constexpr int kSlideMs = 250;
constexpr int kContentHeight = 54;
// Read by every later show; setDisplayDuration clamps it at 0.
int g_displayMs = 3000;

class BannerFrame : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        NoticeBanner::dismiss();
    }
};

QPointer<QFrame>& banner()
{
    static QPointer<QFrame> current;
    return current;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, bool bold)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setTextFormat(Qt::PlainText);
    QFont font = result->font();
    font.setPixelSize(bold ? 14 : 13);
    font.setBold(bold);
    result->setFont(font);
    result->setWordWrap(true);
    return result;
}

} // namespace

void NoticeBanner::show(const QPixmap& image, const QString& title, const QString& message)
{
    Window* window = Window::keyWindow();
    // Without a key window nothing is shown and the current banner stays.
    if (!window)
        return;
    if (banner()) {
        // Deleted without sliding out, and cleared so its pending timer sees it is no longer
        // current.
        banner()->deleteLater();
        banner() = nullptr;
    }
    auto* frame = new BannerFrame(window);
    frame->setObjectName(QStringLiteral("noticeBanner"));
    // Opaque: what lies under the banner does not show through its text.
    frame->setStyleSheet(QStringLiteral("#noticeBanner { background: rgb(20, 20, 20); }"
                                        "QLabel { color: white; background: transparent; }"));
    const int top = Application::shared().statusBarHeight();
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, top + 6, 10, 6);
    row->setSpacing(10);
    auto* icon = new QLabel(frame);
    icon->setObjectName(QStringLiteral("noticeBannerImage"));
    icon->setFixedSize(30, 30);
    icon->setScaledContents(true);
    icon->setPixmap(image);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(frame, QStringLiteral("noticeBannerTitle"), title, true));
    texts->addWidget(label(frame, QStringLiteral("noticeBannerMessage"), message, false));
    row->addLayout(texts, 1);

    // As tall as the whole text needs at the window's width, the usual height at least.
    const int height = std::max(top + kContentHeight, row->totalHeightForWidth(window->width()));
    frame->setGeometry(0, -height, window->width(), height);
    frame->show();
    frame->raise();
    banner() = frame;

    QPointer<QFrame> guard(frame);
    Transition::run(frame, Animation::duration(kSlideMs),
                    [guard, height](qreal t) {
                        if (guard)
                            guard->move(0, -qRound((1.0 - t) * height));
                    },
                    {});
    // The timer dies with the frame; the check makes a timer of a replaced or already dismissed
    // banner do nothing.
    QTimer::singleShot(g_displayMs, frame, [guard] {
        if (guard && banner() == guard)
            dismiss();
    });
}

void NoticeBanner::dismiss()
{
    QPointer<QFrame> frame = banner();
    if (!frame)
        return;
    // Cleared before the slide, so isVisible turns false at once and a second dismiss finds
    // nothing to do.
    banner() = nullptr;
    const int height = frame->height();
    Transition::run(
        frame, Animation::duration(kSlideMs),
        [frame, height](qreal t) {
            if (frame)
                frame->move(0, -qRound(t * height));
        },
        [frame] {
            if (frame)
                frame->deleteLater();
        });
}

bool NoticeBanner::isVisible()
{
    return banner() && banner()->isVisible();
}

QWidget* NoticeBanner::view()
{
    return banner();
}

int NoticeBanner::displayDuration()
{
    return g_displayMs;
}

void NoticeBanner::setDisplayDuration(int ms)
{
    g_displayMs = qMax(0, ms);
}

} // namespace platform
