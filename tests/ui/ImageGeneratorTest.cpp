/*
 * Checks that imageWithColor gives a 1x1 pixmap by default and fills each pixel of a given size
 * with the colour, alpha kept. An empty size gives a null pixmap.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ui/ImageGenerator.h"

TEST(ImageGenerator, FillsTheImageWithTheColourAndKeepsItsTransparency)
{
    const QColor halfRed(255, 0, 0, 128);
    const QPixmap one = ImageGenerator::imageWithColor(halfRed);
    ASSERT_EQ(one.size(), QSize(1, 1));
    EXPECT_EQ(one.devicePixelRatio(), 1.0);
    EXPECT_TRUE(one.hasAlphaChannel());
    EXPECT_EQ(one.toImage().pixelColor(0, 0), halfRed);

    const QColor blue(0x2d, 0xa6, 0xec);
    const QImage sized = ImageGenerator::imageWithColor(blue, QSize(3, 2)).toImage();
    ASSERT_EQ(sized.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(sized.pixelColor(x, y), blue) << x << "," << y;
    }
    EXPECT_EQ(ImageGenerator::imageWithColor(Qt::transparent).toImage().pixelColor(0, 0).alpha(), 0);
    // Zero width with height 4 is still an empty size.
    EXPECT_TRUE(ImageGenerator::imageWithColor(blue, QSize(0, 4)).isNull());
}
