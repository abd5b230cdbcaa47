#include "ui/BundlePictureAhead.h"

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "platform/Config.h"

namespace {

constexpr qreal kBundleScale = 2.0; // the bundle is drawn at twice the point size

QString bundlePath(const QString& name)
{
    return QStringLiteral("%1/%2.png").arg(platform::Config::shared().bundlePath(), name);
}

// The first screens' pictures (and the large ones the list marks) are also drawn at one pixel a point; a screen
// of that density decodes the smaller copy, when it is as large as the screen wants, and scales nothing.
QString onePixelAPointPath(const QString& name)
{
    return QStringLiteral("%1/1x/%2.png").arg(platform::Config::shared().bundlePath(), name);
}

// A PNG's size from its header alone (invalid when missing or unreadable).
QSize headerSize(const QString& path)
{
    QImageReader header(path, "png");
    header.setAutoDetectImageFormat(false);
    return header.size();
}

bool atLeast(const QString& path, const QSize& pixels)
{
    const QSize size = headerSize(path);
    return size.isValid() && size.width() >= pixels.width() && size.height() >= pixels.height();
}

// Whether every pixel of a premultiplied picture is opaque.
bool opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

QImage read(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false); // no image plugin is loaded to guess
    return reader.read();
}

} // namespace

BundlePictureAhead::BundlePictureAhead(const QString& name)
    : BundlePictureAhead(name, QSize(), kBundleScale)
{}

QSizeF BundlePictureAhead::pointSize(const QString& name)
{
    const QSize pixels = headerSize(bundlePath(name));
    return pixels.isValid() ? QSizeF(pixels) / kBundleScale : QSizeF();
}

BundlePictureAhead::BundlePictureAhead(const QString& name, const QSize& points, qreal devicePixelRatio)
    : m_ratio(points.isEmpty() ? kBundleScale : devicePixelRatio)
{
    const QString path = bundlePath(name);
    const QString smaller = !points.isEmpty() && devicePixelRatio <= 1.0 ? onePixelAPointPath(name) : QString();
    const QSize pixels = points.isEmpty() ? QSize() : (QSizeF(points) * devicePixelRatio).toSize();
    m_future = QtConcurrent::run([path, smaller, pixels] {
        QImage image = smaller.isEmpty() || !atLeast(smaller, pixels) ? QImage() : read(smaller);
        if (image.isNull())
            image = read(path);
        if (!image.isNull() && pixels.isValid() && image.size() != pixels)
            image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The form a pixmap keeps, so that handing it over on the main thread copies nothing; an opaque picture
        // without its alpha channel, which the pixmap would otherwise drop there after a look at every pixel.
        if (!image.isNull() && image.hasAlphaChannel()) {
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
            if (opaque(image))
                image.reinterpretAsFormat(QImage::Format_RGB32);
        }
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
    picture.setDevicePixelRatio(m_ratio);
    return picture;
}
