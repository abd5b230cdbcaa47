#pragma once

#include <QImage>
#include <QString>

namespace quickpng {

// Writes `image` as an 8-bit RGBA PNG whose rows are filtered only with None, Sub or Up (chosen per row).
// Decoding such rows costs little next to the Average and Paeth filters a general writer also uses: the
// app's first screens wait for their full-screen pictures, so the bundle is written for a quick read.
// The file is read back and compared pixel for pixel; false (with `error` set) when anything differs.
bool write(const QImage& image, const QString& path, QString* error);

} // namespace quickpng
