#pragma once

#include <QImage>
#include <QString>

namespace quickpng {

// Writes `image` as an 8-bit RGBA PNG whose rows are not filtered. Undoing the Average and Paeth filters,
// which a general writer picks for smooth artwork, is most of the cost of decoding it; the app's first screens
// wait for their full-screen pictures, so the bundle is written for a quick read. The file is read back and
// compared pixel for pixel: false (with `error` set) when it cannot be written or anything differs.
bool write(const QImage& image, const QString& path, QString* error);

} // namespace quickpng
