#pragma once

#include <QByteArray>
#include <QString>

// The images the file server keeps: PNG, JPEG or GIF, whole (the file ends where its format says it
// ends: no bytes after it) and decoding to a picture of at most kMaxPixels. Decoding takes time in
// proportion to the picture, so callers check before they take the store's lock.
class ImageBytes
{
public:
    static constexpr qint64 kMaxPixels = 4096 * 4096;

    // The MIME type of a whole, valid image; empty for anything else.
    static QString wholeImageType(const QByteArray& bytes);
    // The MIME type the first kStartBytes of bytes kept as a whole image show (nothing else is read, so that
    // the bytes can be sent a part at a time); empty when they open none of the three.
    static constexpr qsizetype kStartBytes = 8;
    static QString typeOfStart(const QByteArray& start);

    // Where the file's own structure ends (its byte count when whole); -1 when the structure is broken.
    static qsizetype pngEnd(const QByteArray& bytes);
    static qsizetype jpegEnd(const QByteArray& bytes);
    static qsizetype gifEnd(const QByteArray& bytes);
};
