// Draws the image bundle "tavl": every image of the list, at twice its point size, as
// <out>/<folder>/<name>.png; the first screens' pictures also at one pixel a point, as
// <out>/1x/<folder>/<name>.png. Fails (exit 1) rather than write a picture with missing glyphs.
//   draw_bundle <images.txt> <svg folder> <out folder>
#include "Artwork.h"
#include "QuickPng.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

struct Entry
{
    QString name;
    QSizeF points;
    QString kind;
    QString argument;
    bool alsoAtOnePixelAPoint = false; // the line ends in "1x"
};

bool fail(const QString& message)
{
    std::fprintf(stderr, "draw_bundle: %s\n", qPrintable(message));
    return false;
}

bool readList(const QString& path, QList<Entry>& entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(path));
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        const bool alsoAtOnePixelAPoint = fields.size() > 3 && fields.last() == QLatin1String("1x");
        if (alsoAtOnePixelAPoint)
            fields.removeLast();
        const QStringList size = fields.value(1).split(u'x');
        bool wOk = false;
        bool hOk = false;
        Entry entry{fields.value(0), QSizeF(size.value(0).toDouble(&wOk), size.value(1).toDouble(&hOk)),
                    fields.value(2), fields.value(3), alsoAtOnePixelAPoint};
        if (fields.size() < 3 || !wOk || !hOk || entry.points.isEmpty())
            return fail(
                QStringLiteral("%1:%2: expected <folder>/<name> <w>x<h> <kind> [argument] [1x]").arg(path).arg(number));
        entries.append(entry);
    }
    return true;
}

// The captions are hanzi; without the font every one of them would be drawn as a box.
bool checkFont()
{
    const QString file = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    if (QFile::exists(file))
        QFontDatabase::addApplicationFont(file);
    const QString family = QString::fromLatin1(artwork::fontFamily);
    if (!QFontDatabase::families().contains(family))
        return fail(QStringLiteral("the font %1 is missing (Debian package fonts-wqy-microhei)").arg(family));
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QChar c : artwork::allTexts()) {
        if (!raw.supportsCharacter(c))
            return fail(QStringLiteral("the font %1 has no glyph for %2").arg(family, c));
    }
    return true;
}

// The pictures of the first screens, and the large ones marked "1x": a screen of one pixel a point shows them
// from a copy drawn for it, as decoding the larger picture and scaling it down would hold up the first frame
// and, for a moment, hold four times the memory.
bool drawnAlsoAtOnePixelAPoint(const Entry& entry)
{
    static const QStringList kinds = {QStringLiteral("guide"), QStringLiteral("menu"), QStringLiteral("login"),
                                      QStringLiteral("logo")};
    return entry.alsoAtOnePixelAPoint || kinds.contains(entry.kind);
}

bool draw(const Entry& entry, const QString& svgFolder, double pixelsPerPoint, QImage& image)
{
    const QSize pixels = (entry.points * pixelsPerPoint).toSize();
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // 72 dots per inch: one font point is one unit of the painter before it is scaled to pixels.
    const int dotsPerMeter = qRound(72.0 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (entry.kind == QLatin1String("svg")) {
        QSvgRenderer svg(svgFolder + u'/' + entry.argument);
        if (!svg.isValid())
            return fail(QStringLiteral("%1: cannot read the drawing %2").arg(entry.name, entry.argument));
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        return true;
    }
    p.scale(pixelsPerPoint, pixelsPerPoint);
    if (entry.kind == QLatin1String("guide"))
        artwork::drawGuidePage(p, entry.points, entry.argument.toInt());
    else if (entry.kind == QLatin1String("menu"))
        artwork::drawMenuBackground(p, entry.points);
    else if (entry.kind == QLatin1String("login"))
        artwork::drawLoginBackground(p, entry.points);
    else if (entry.kind == QLatin1String("logo"))
        artwork::drawLogo(p, entry.points);
    else if (entry.kind == QLatin1String("appicon"))
        artwork::drawAppIcon(p, entry.points);
    else
        return fail(QStringLiteral("%1: unknown kind %2").arg(entry.name, entry.kind));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        fail(QStringLiteral("usage: draw_bundle <images.txt> <svg folder> <out folder>"));
        return 2;
    }
    QList<Entry> entries;
    if (!readList(args.at(1), entries) || !checkFont())
        return 1;
    const QDir out(args.at(3));
    const auto drawAndWrite = [&](const Entry& entry, double pixelsPerPoint, const QString& path) {
        QImage image;
        if (!draw(entry, args.at(2), pixelsPerPoint, image))
            return false;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return fail(QStringLiteral("cannot make the folder of %1").arg(path));
        QString error;
        return quickpng::write(image, path, &error) || fail(error);
    };
    for (const Entry& entry : entries) {
        if (!drawAndWrite(entry, 2.0, out.filePath(entry.name + QStringLiteral(".png"))))
            return 1;
        if (drawnAlsoAtOnePixelAPoint(entry) &&
            !drawAndWrite(entry, 1.0, out.filePath(QStringLiteral("1x/") + entry.name + QStringLiteral(".png"))))
            return 1;
    }
    return 0;
}
