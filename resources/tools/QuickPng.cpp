#include "QuickPng.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include <array>

namespace quickpng {

namespace {

quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<quint8>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xff));
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBigEndian(out, static_cast<quint32>(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    appendBigEndian(out, crc32(typed));
}

// The scanlines of a straight (not premultiplied) ARGB32 image as R, G, B, A bytes, each row unfiltered
// (filter type None): decoding them costs only the inflating. The bundle's pictures are drawn artwork, whose
// flat and repeating runs deflate well without a filter (smaller, here, than with a general writer's filters).
QByteArray unfilteredRows(const QImage& straight)
{
    QByteArray out;
    out.reserve((qsizetype(straight.width()) * 4 + 1) * straight.height());
    for (int y = 0; y < straight.height(); ++y) {
        out.append('\0');
        const auto* pixels = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const char rgba[4] = {char(qRed(pixels[x])), char(qGreen(pixels[x])), char(qBlue(pixels[x])),
                                  char(qAlpha(pixels[x]))};
            out.append(rgba, 4);
        }
    }
    return out;
}

} // namespace

bool write(const QImage& image, const QString& path, QString* error)
{
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32); // what a PNG holds: no premultiplying

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, static_cast<quint32>(image.width()));
    appendBigEndian(header, static_cast<quint32>(image.height()));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, adaptive filtering, not interlaced
    appendChunk(png, "IHDR", header);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        QByteArray physical;
        appendBigEndian(physical, static_cast<quint32>(image.dotsPerMeterX()));
        appendBigEndian(physical, static_cast<quint32>(image.dotsPerMeterY()));
        physical.append('\x01'); // per metre
        appendChunk(png, "pHYs", physical);
    }
    // qCompress gives a zlib stream after four bytes of its own (the length before compression).
    appendChunk(png, "IDAT", qCompress(unfilteredRows(straight), 9).mid(4));
    appendChunk(png, "IEND", QByteArray());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    QImageReader reader(path, "png");
    const QImage back = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (back != straight) {
        *error = QStringLiteral("%1 does not read back as drawn: %2").arg(path, reader.errorString());
        return false;
    }
    return true;
}

} // namespace quickpng
