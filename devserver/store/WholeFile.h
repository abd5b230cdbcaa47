#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The server's own files (its keys in the data folder) are written whole or not at all: the bytes go to a
// temporary file beside the target with the rights asked, every write is checked and flushed, and only then
// does it take the target's place. The app has a writer of the same contract in its platform layer; that
// library brings Qt Widgets, which this server does not link.
namespace WholeFile {

// Empty when the file was written; otherwise what went wrong, with the path.
QString write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions);

} // namespace WholeFile
