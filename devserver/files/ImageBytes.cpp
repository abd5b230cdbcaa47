#include "files/ImageBytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
           (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

quint8 byteAt(const QByteArray& bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

// GIF data sub-blocks from at: each a size byte and that many bytes, ended by a size of 0. Returns the
// offset after the terminator, -1 when the bytes end first.
qsizetype skipSubBlocks(const QByteArray& bytes, qsizetype at)
{
    while (at < bytes.size()) {
        const quint8 size = byteAt(bytes, at);
        at += 1 + size;
        if (size == 0)
            return at;
    }
    return -1;
}

} // namespace

qsizetype ImageBytes::pngEnd(const QByteArray& bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        return -1;
    qsizetype at = signature.size();
    while (at + 12 <= bytes.size()) {
        const quint32 length = bigEndian32(bytes, at);
        if (length > 0x7fffffffu || qsizetype(length) > bytes.size() - at - 12)
            return -1;
        const bool end = bytes.mid(at + 4, 4) == "IEND";
        at += 12 + qsizetype(length);
        if (end)
            return at;
    }
    return -1;
}

qsizetype ImageBytes::jpegEnd(const QByteArray& bytes)
{
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8)
        return -1;
    qsizetype at = 2;
    while (at < bytes.size()) {
        if (byteAt(bytes, at) != 0xFF)
            return -1;
        while (at < bytes.size() && byteAt(bytes, at) == 0xFF) // fill bytes before a marker
            ++at;
        if (at >= bytes.size())
            return -1;
        const quint8 marker = byteAt(bytes, at++);
        if (marker == 0xD9)
            return at; // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        if (at + 2 > bytes.size())
            return -1;
        const int length = (byteAt(bytes, at) << 8) | byteAt(bytes, at + 1);
        if (length < 2 || at + length > bytes.size())
            return -1;
        at += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data after a start of scan: runs to the next marker other than a stuffed zero or a
        // restart marker.
        for (;;) {
            if (at + 1 >= bytes.size())
                return -1;
            if (byteAt(bytes, at) == 0xFF) {
                const quint8 next = byteAt(bytes, at + 1);
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                    break;
                at += next == 0xFF ? 1 : 2;
                continue;
            }
            ++at;
        }
    }
    return -1;
}

qsizetype ImageBytes::gifEnd(const QByteArray& bytes)
{
    if (bytes.size() < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return -1;
    const quint8 screenFlags = byteAt(bytes, 10);
    qsizetype at = 13;
    if (screenFlags & 0x80)
        at += 3 * (qsizetype(1) << ((screenFlags & 0x07) + 1)); // global colour table
    while (at < bytes.size()) {
        const quint8 block = byteAt(bytes, at);
        if (block == 0x3B)
            return at + 1;   // trailer
        if (block == 0x21) { // extension: label, then sub-blocks
            at = skipSubBlocks(bytes, at + 2);
        } else if (block == 0x2C) { // image: descriptor, local colour table, code size, sub-blocks
            if (at + 10 > bytes.size())
                return -1;
            const quint8 imageFlags = byteAt(bytes, at + 9);
            at += 10;
            if (imageFlags & 0x80)
                at += 3 * (qsizetype(1) << ((imageFlags & 0x07) + 1));
            at = skipSubBlocks(bytes, at + 1);
        } else {
            return -1;
        }
        if (at < 0)
            return -1;
    }
    return -1;
}

namespace {

struct Format
{
    const char* name;
    const char* mime;
    qsizetype (*end)(const QByteArray&);
};
const Format kFormats[] = {{"png", "image/png", &ImageBytes::pngEnd},
                           {"jpeg", "image/jpeg", &ImageBytes::jpegEnd},
                           {"gif", "image/gif", &ImageBytes::gifEnd}};

// The format whose structure ends where the bytes end; none for any other bytes.
const Format* wholeFormat(const QByteArray& bytes)
{
    for (const Format& format : kFormats) {
        if (format.end(bytes) == bytes.size())
            return &format;
    }
    return nullptr;
}

} // namespace

QString ImageBytes::typeOfStart(const QByteArray& start)
{
    // The first bytes of each format, as its end function reads them.
    static const struct
    {
        QByteArray opening;
        const char* mime;
    } openings[] = {{QByteArray("\x89PNG\r\n\x1a\n", 8), "image/png"},
                    {QByteArray("\xff\xd8", 2), "image/jpeg"},
                    {QByteArray("GIF87a"), "image/gif"},
                    {QByteArray("GIF89a"), "image/gif"}};
    for (const auto& format : openings) {
        if (start.startsWith(format.opening))
            return QString::fromLatin1(format.mime);
    }
    return QString();
}

QString ImageBytes::wholeImageType(const QByteArray& bytes)
{
    const Format* format = wholeFormat(bytes);
    if (!format)
        return QString();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format->name);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return QString();
    // Decode it for real: a valid outline over broken data is not an image.
    return reader.read().isNull() ? QString() : QString::fromLatin1(format->mime);
}
