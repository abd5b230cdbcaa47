/*
 * A hidden child of its host that, when started, stretches over the host, comes to the top, takes
 * the focus and swallows input while its centred busy overlay turns. A filter on the host also
 * stops keys sent straight to the host while the cover shows.
 */
#include "ui/ModalWaitView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

ModalWaitView::ModalWaitView(QWidget* host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("modalWaitView"));
    // The cover paints no background, so the host stays visible under it.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_waitView = new LMWaitActivityView(QRect(0, 0, 120, 120), this);
    m_waitView->setObjectName(QStringLiteral("waitView"));
    auto* opacity = new QGraphicsOpacityEffect(m_waitView);
    opacity->setOpacity(0.8);
    m_waitView->setGraphicsEffect(opacity);
    hide();
    if (host)
        host->installEventFilter(this);
}

void ModalWaitView::startWaiting(const QString& title)
{
    if (QWidget* host = parentWidget()) {
        // Fitted at each start, so a host resized between waits is covered whole; for a 320 by 480
        // host the overlay lands at 100, 180.
        setGeometry(host->rect());
        m_waitView->move((width() - m_waitView->width()) / 2, (height() - m_waitView->height()) / 2);
    }
    show();
    raise();
    // Keys go to the cover, not to a field under it.
    setFocus(Qt::OtherFocusReason);
    m_waitView->startWaitAnimation();
    m_waitView->setWaitTitle(title);
}

void ModalWaitView::stopWaiting()
{
    m_waitView->stopWaitAnimation();
    hide();
}

bool ModalWaitView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        event->accept();
        // Returning true keeps these events from passing on to the host beneath.
        return true;
    default:
        return QWidget::event(event);
    }
}

bool ModalWaitView::eventFilter(QObject* watched, QEvent* event)
{
    // Keys sent to the host itself while waiting stop here too.
    if (watched == parentWidget() && isVisible() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return true;
    return QWidget::eventFilter(watched, event);
}
