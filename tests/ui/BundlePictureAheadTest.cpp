#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "platform/Config.h"
#include "ui/BundlePictureAhead.h"

// A picture decoded ahead is handed over as the reader gives it: the same pixels at the bundle's scale, an
// opaque one stored with an alpha channel without it (as a pixmap keeps it), a see-through one with it.
TEST(BundlePictureAheadTest, HandsOverThePicturesPixelsWithAnAlphaChannelOnlyWhereSeeThrough)
{
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("t")));
    const QString previous = platform::Config::shared().bundlePath();
    platform::Config::shared().setBundlePath(bundle.path());

    struct Case
    {
        const char* name;
        QPoint at; // the one pixel that may be see-through
        QRgb pixel;
        bool seeThrough;
    };
    for (const Case& c :
         {Case{"opaque", {0, 0}, qRgba(10, 20, 30, 255), false}, Case{"firstPixel", {0, 0}, qRgba(0, 0, 0, 0), true},
          Case{"lastPixel", {5, 3}, qRgba(40, 50, 60, 128), true}}) {
        QImage drawn(6, 4, QImage::Format_ARGB32);
        drawn.fill(qRgba(200, 100, 50, 255));
        drawn.setPixel(c.at, c.pixel);
        ASSERT_TRUE(drawn.save(bundle.filePath(QStringLiteral("t/%1.png").arg(QLatin1String(c.name))), "PNG"));

        QPixmap picture = BundlePictureAhead(QStringLiteral("t/") + QLatin1String(c.name)).take();
        ASSERT_FALSE(picture.isNull()) << c.name;
        EXPECT_EQ(picture.hasAlphaChannel(), c.seeThrough) << c.name;
        EXPECT_EQ(picture.devicePixelRatio(), 2.0) << c.name;
        EXPECT_EQ(picture.toImage().convertToFormat(QImage::Format_ARGB32), drawn) << c.name;
    }
    platform::Config::shared().setBundlePath(previous);
}
