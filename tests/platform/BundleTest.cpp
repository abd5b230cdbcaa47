// The image bundle drawn at build time: every listed image is there, decodes at twice its point size
// (the first screens' pictures at their point size too) and shows something.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QSizeF>
#include <QStringList>

#include "platform/Config.h"

namespace {

struct ListedImage
{
    QString name;
    QSizeF points;
    QString kind;
    bool alsoAtOnePixelAPoint = false; // the line ends in "1x"
};

QList<ListedImage> listedImages()
{
    QList<ListedImage> images;
    QFile file(QStringLiteral(CHENGLAN_SOURCE_DIR "/resources/images.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return images;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        const QStringList size = fields.value(1).split(u'x');
        images.append({fields.value(0), QSizeF(size.value(0).toDouble(), size.value(1).toDouble()), fields.value(2),
                       fields.size() > 3 && fields.last() == QLatin1String("1x")});
    }
    return images;
}

TEST(BundleTest, EveryListedImageIsDrawnAtTwiceItsPointSize)
{
    const QList<ListedImage> images = listedImages();
    ASSERT_FALSE(images.isEmpty());
    const QString bundle = platform::Config::shared().bundlePath();
    QSet<QString> seen;
    for (const ListedImage& listed : images) {
        SCOPED_TRACE(listed.name.toStdString());
        EXPECT_FALSE(seen.contains(listed.name)) << "listed twice";
        seen.insert(listed.name);

        const QImage image(bundle + u'/' + listed.name + QStringLiteral(".png"));
        if (image.isNull()) {
            ADD_FAILURE() << "missing or not a PNG";
            continue;
        }
        EXPECT_EQ(image.size(), (listed.points * 2).toSize());
        // The first screens' pictures and those marked "1x" come at one pixel a point too, for screens of that
        // density.
        const bool firstScreens = listed.kind == QLatin1String("guide") || listed.kind == QLatin1String("menu") ||
                                  listed.kind == QLatin1String("login") || listed.kind == QLatin1String("logo");
        if (firstScreens || listed.alsoAtOnePixelAPoint) {
            EXPECT_EQ(QImage(bundle + QStringLiteral("/1x/") + listed.name + QStringLiteral(".png")).size(),
                      listed.points.toSize());
        }

        // Not blank: something visible, and more than one colour.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> colours;
        bool visible = false;
        bool opaque = true;
        for (int y = 0; y < argb.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                visible = visible || qAlpha(row[x]) > 0;
                opaque = opaque && qAlpha(row[x]) == 255;
                if (colours.size() < 2)
                    colours.insert(row[x]);
            }
        }
        EXPECT_TRUE(visible);
        EXPECT_GE(colours.size(), 2);
        // Full-screen pictures lie under everything else: no hole may show through.
        const bool fullScreen = listed.kind == QLatin1String("guide") || listed.kind == QLatin1String("menu") ||
                                listed.kind == QLatin1String("login");
        EXPECT_TRUE(opaque || !fullScreen);
    }
}

} // namespace
