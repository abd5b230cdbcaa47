#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

namespace testsupport {

// A PNG of a square of random colours, the same for the same side: noise does not compress, so the file
// takes about three bytes a pixel (a side of 710 makes about 1.5 MB).
inline QByteArray noisePng(int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y)
        noise.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.bytesPerLine() / 4);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace testsupport
