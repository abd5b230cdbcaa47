#include "app/BundlePictureAhead.h"

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/Config.h"

BundlePictureAhead::BundlePictureAhead(const QString& name)
{
    const QString path = QStringLiteral("%1/%2.png").arg(platform::Config::shared().bundlePath(), name);
    m_future = QtConcurrent::run([path] {
        QImageReader reader(path, "PNG");
        QImage image = reader.read();
        // The form a pixmap keeps, so that handing it over on the main thread copies nothing.
        if (!image.isNull() && image.hasAlphaChannel())
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        return image;
    });
}

QPixmap BundlePictureAhead::take()
{
    if (!m_future.isValid())
        return QPixmap();
    QImage image = m_future.result();
    m_future = QFuture<QImage>();
    if (image.isNull())
        return QPixmap();
    QPixmap picture = QPixmap::fromImage(std::move(image));
    picture.setDevicePixelRatio(2.0); // the bundle is drawn at twice the point size
    return picture;
}
