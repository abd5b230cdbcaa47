#include "ui/ImageGenerator.h"

#include <QImage>

QPixmap ImageGenerator::imageWithColor(const QColor& color)
{
    return imageWithColor(color, QSize(1, 1));
}

QPixmap ImageGenerator::imageWithColor(const QColor& color, const QSize& size)
{
    if (size.isEmpty())
        return QPixmap();
    // Filled through an image with an alpha channel, so a half-transparent colour stays so.
    QImage image(size, QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    image.fill(color);
    return QPixmap::fromImage(image);
}
