#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace platform {

// Writes a file whole or not at all: the bytes go to a temporary file beside it (in a folder that must
// exist), every write is checked and the buffer flushed before the temporary file takes the old one's
// place, so that a full disk or a failed write leaves the previous file as it was. A library of its own on
// Qt Core alone, so that the devserver (which links no widgets) writes its files with it too.
class WholeFile
{
public:
    // Empty when the file was written; otherwise what went wrong, with the path. Permissions, when
    // given, are set before the first byte is written.
    static QString write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});
};

} // namespace platform
