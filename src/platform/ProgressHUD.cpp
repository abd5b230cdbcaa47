/*
 * Keeps at most one HUD frame per process in a function-local QPointer. makeHud builds it lazily
 * on the key window, and place sizes and centres it. hold and release count the holders within a
 * round. dismiss starts a new round and zeroes the count, so Hold values handed out earlier no
 * longer match.
 */
#include "platform/ProgressHUD.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/ActivityIndicatorView.h"
#include "platform/Window.h"

namespace platform {

namespace {

// The QPointer reads null once the frame is deleted, including when its window is deleted.
QPointer<QFrame>& hud()
{
    static QPointer<QFrame> current;
    return current;
}

// The holds on the shown indicator; a dismiss starts a new round, so that older holds no longer count.
struct Holds
{
    ProgressHUD::Hold round = 0;
    int count = 0;
};

Holds& holds()
{
    static Holds current;
    return current;
}

QFrame* makeHud(QWidget* window)
{
    auto* frame = new QFrame(window);
    frame->setObjectName(QStringLiteral("progressHUD"));
    // Mouse events pass through the box to the screens beneath it.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setStyleSheet(QStringLiteral("#progressHUD { background: #333333; border-radius: 10px; }"
                                        "QLabel { color: white; background: transparent; }"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 16, 12, 16);
    layout->setSpacing(10);
    auto* spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::WhiteLarge, frame);
    spinner->setFixedSize(spinner->sizeHint());
    spinner->startAnimating();
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* status = new QLabel(frame);
    status->setObjectName(QStringLiteral("progressHUDStatus"));
    status->setTextFormat(Qt::PlainText);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    // The label stays hidden until text is given; place chooses the width from its visibility.
    status->hide();
    layout->addWidget(status);
    return frame;
}

void place(QFrame* frame)
{
    QWidget* window = frame->parentWidget();
    const auto* status = frame->findChild<QLabel*>(QStringLiteral("progressHUDStatus"));
    // A HUD with status text gets the smaller of 160 and the window width less 80, so a 200-wide
    // window gives 120. Without text it is 100 wide. adjustSize then finds the height for the
    // wrapped text.
    const int width = status->isVisible() ? qMin(window->width() - 80, 160) : 100;
    frame->setFixedWidth(width);
    frame->adjustSize();
    frame->move((window->width() - frame->width()) / 2, (window->height() - frame->height()) / 2);
}

} // namespace

void ProgressHUD::show()
{
    showWithStatus(QString());
}

void ProgressHUD::showWithStatus(const QString& text)
{
    Window* window = Window::keyWindow();
    if (!window)
        return;
    QPointer<QFrame>& current = hud();
    // When the key window has changed, the old frame goes and a new one is built on the new
    // window.
    if (current && current->parentWidget() != window) {
        current->deleteLater();
        current = nullptr;
    }
    if (!current)
        current = makeHud(window);
    auto* status = current->findChild<QLabel*>(QStringLiteral("progressHUDStatus"));
    status->setText(text);
    status->setVisible(!text.isEmpty());
    // The frame must be shown before place, because the label's isVisible is false while its
    // parent is hidden.
    current->show();
    current->raise();
    place(current);
}

ProgressHUD::Hold ProgressHUD::hold()
{
    // A hold shows the HUD without status text, which hides any text shown before.
    show();
    ++holds().count;
    return holds().round;
}

void ProgressHUD::release(Hold hold)
{
    Holds& current = holds();
    // Releases from an older round are ignored, and a zero count guards against going below zero.
    if (hold != current.round || current.count == 0)
        return;
    if (--current.count == 0)
        dismiss();
}

void ProgressHUD::dismiss()
{
    // The round advances even when no box is shown, which invalidates all outstanding holds.
    ++holds().round;
    holds().count = 0;
    QPointer<QFrame>& current = hud();
    if (!current)
        return;
    current->hide();
    current->deleteLater();
    // The pointer is cleared at once, so a show before the deferred deletion builds a fresh frame.
    current = nullptr;
}

bool ProgressHUD::isVisible()
{
    return hud() && hud()->isVisible();
}

QWidget* ProgressHUD::view()
{
    return hud();
}

} // namespace platform
