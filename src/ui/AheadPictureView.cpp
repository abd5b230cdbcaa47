/*
 * Paints a bundle picture that is decoded ahead, fetching the decoded pixmap on the first paint.
 */
#include "ui/AheadPictureView.h"

#include <QGuiApplication>
#include <QPainter>

AheadPictureView::AheadPictureView(const QString& name, const QRect& frame, QWidget* parent)
    : AheadPictureView(BundlePictureAhead(name, frame.size(), qGuiApp->devicePixelRatio()), frame, parent)
{}

AheadPictureView::AheadPictureView(BundlePictureAhead ahead, const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_ahead(std::move(ahead))
{
    setGeometry(frame);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPixmap AheadPictureView::picture()
{
    // take() gives a null pixmap on a second call, so the first result is kept and the flag stops
    // it being asked for again.
    if (!m_taken) {
        m_picture = m_ahead.take();
        m_taken = true;
    }
    return m_picture;
}

void AheadPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap shown = picture();
    if (shown.isNull()) {
        // An opaque widget promises Qt to cover every pixel, so it still fills even without a
        // picture.
        if (testAttribute(Qt::WA_OpaquePaintEvent))
            painter.fillRect(rect(), palette().window());
        return;
    }
    // Drawn as it was decoded, unless the view has been resized since (a logo making room for the keyboard).
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), shown);
}
