#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

// Images of one colour, for button backgrounds.
class ImageGenerator
{
public:
    // A 1 by 1 image of the colour.
    static QPixmap imageWithColor(const QColor& color);
    // An image of the size (at scale 1) filled wholly with the colour, its transparency kept; a null
    // image for an empty size.
    static QPixmap imageWithColor(const QColor& color, const QSize& size);

    ImageGenerator() = delete;
};
