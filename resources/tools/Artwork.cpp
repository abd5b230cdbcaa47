/*
 * Paints the app's artwork with QPainter: three guide pages, the menu and login backgrounds, the
 * logo and the app icon, plus allTexts(), which joins every string these drawings write. The
 * public draw functions build each picture from helpers in the unnamed namespace that draw small
 * figures in fixed unit boxes; callers size them by translating and scaling the painter, or by
 * passing a radius or scale. Every text goes through text() with a font from uiFont(), so all the
 * lettering shares one family.
 */
#include "Artwork.h"

#include "MenuLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>

namespace artwork {

namespace {

const QColor blue(0x2d, 0xa6, 0xec);
const QColor deepBlue(0x17, 0x67, 0xa3);
const QColor green(0x03, 0xbf, 0x70);
const QColor orange(0xff, 0x66, 0x00);
const QColor ink(0x33, 0x41, 0x4f);
const QColor road(0xe1, 0xe8, 0xee);

// The colour is taken by value, so the shared constants stay opaque; alpha runs from 0 (clear) to
// 1 (solid).
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// NoFontMerging stops Qt from taking glyphs the family lacks from another font.
QFont uiFont(double size, bool bold = false)
{
    QFont font(QString::fromLatin1(fontFamily));
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// Pen and font are set on every call and left on the painter, so a following shape drawn with a
// pen must set its own.
void text(QPainter& p, const QRectF& box, const QString& line, const QFont& font, const QColor& color,
          Qt::Alignment align = Qt::AlignCenter)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, int(align), line);
}

// A road-sign "P" built from a stem and a bowl, filling the box's height.
void letterP(QPainter& p, const QRectF& box, const QColor& color)
{
    // The pen is centred on the path with flat caps, so the stem runs from t/2 below the top to
    // t/2 above the bottom and its stroke ends on the box edges. For h = 100: t = 20, the stem
    // spans y 10 to 90 from the top, the arc's circle has diameter 38 at y 10 to 48, and the
    // bowl's outer edge reaches y 58 (bowl). The arc starts at 90° (the circle's top, at x +
    // 0.22h, where the top bar ends) and sweeps -180° over the right side down to the circle's
    // bottom, from where a line returns to the stem.
    const double h = box.height();
    const double t = h * 0.2;
    const double bowl = h * 0.58;
    const double x = box.center().x() - h * 0.26;
    QPainterPath path;
    path.moveTo(x, box.bottom() - t / 2);
    path.lineTo(x, box.top() + t / 2);
    path.lineTo(x + h * 0.22, box.top() + t / 2);
    path.arcTo(QRectF(x + h * 0.22 - (bowl - t) / 2, box.top() + t / 2, bowl - t, bowl - t), 90, -180);
    path.lineTo(x, box.top() + bowl - t / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, t, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(path);
}

// A blue tile with the "P", the app's mark.
void markTile(QPainter& p, const QRectF& box)
{
    // The gradient runs top to bottom, from a lighter to a darker blue; corners are rounded by 22%
    // of each side, and the P is inset 24% on the sides and 20% top and bottom, so it is 60% of
    // the tile's height.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(0x3c, 0xb4, 0xf5));
    fill.setColorAt(1, QColor(0x1f, 0x8c, 0xd4));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.width() * 0.22, box.height() * 0.22);
    letterP(p, box.adjusted(box.width() * 0.24, box.height() * 0.2, -box.width() * 0.24, -box.height() * 0.2),
            Qt::white);
}

// A map pin whose tip is at the given point.
void pin(QPainter& p, const QPointF& tip, double height, const QColor& color, bool withP = false)
{
    // The head's centre lies height - r above the tip, so the head's top is exactly height above
    // it: for height 30, r = 10.8 and the centre sits 19.2 above the tip.
    const double r = height * 0.36;
    const QPointF head(tip.x(), tip.y() - height + r);
    QPainterPath path;
    path.moveTo(tip);
    // Left flank from the tip to the head's left point, then an arc from 180° sweeping -180° over
    // the top to its right point, then the right flank back to the tip.
    path.cubicTo(tip.x() - r * 0.3, tip.y() - r * 0.5, head.x() - r, head.y() + r * 0.6, head.x() - r, head.y());
    path.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), 180, -180);
    path.cubicTo(head.x() + r, head.y() + r * 0.6, tip.x() + r * 0.3, tip.y() - r * 0.5, tip.x(), tip.y());
    p.setPen(Qt::NoPen);
    // The flat shadow under the tip is drawn first so the pin body covers its upper half.
    p.setBrush(withAlpha(Qt::black, 0.12));
    p.drawEllipse(QPointF(tip.x(), tip.y()), r * 0.6, r * 0.2);
    p.setBrush(color);
    p.drawPath(path);
    if (withP) {
        p.setBrush(Qt::white);
        p.drawEllipse(head, r * 0.7, r * 0.7);
        letterP(p, QRectF(head.x() - r * 0.45, head.y() - r * 0.45, r * 0.9, r * 0.9), color);
    } else {
        p.setBrush(Qt::white);
        p.drawEllipse(head, r * 0.4, r * 0.4);
    }
}

// A car seen from the side, in a box of 140 x 62 units.
void car(QPainter& p, const QPointF& at, double scale, const QColor& body)
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, 0.1));
    p.drawEllipse(QRectF(6, 56, 128, 10));
    QPainterPath cabin;
    cabin.moveTo(22, 30);
    cabin.lineTo(40, 7);
    cabin.quadTo(42, 5, 46, 5);
    cabin.lineTo(92, 5);
    cabin.quadTo(96, 5, 98, 7);
    cabin.lineTo(118, 30);
    cabin.closeSubpath();
    p.setBrush(body);
    p.drawPath(cabin);
    p.drawRoundedRect(QRectF(0, 26, 140, 28), 11, 11);
    p.setBrush(QColor(0xcf, 0xec, 0xfc));
    p.drawPolygon(QPolygonF({QPointF(33, 27), QPointF(46, 11), QPointF(66, 11), QPointF(66, 27)}));
    p.drawPolygon(QPolygonF({QPointF(72, 27), QPointF(72, 11), QPointF(92, 11), QPointF(106, 27)}));
    p.setBrush(QColor(0xff, 0xd7, 0x5e));
    p.drawRoundedRect(QRectF(132, 33, 7, 6), 2, 2);
    p.setBrush(QColor(0xff, 0x6b, 0x5e));
    p.drawRoundedRect(QRectF(1, 33, 5, 6), 2, 2);
    for (const double x : {33.0, 107.0}) {
        p.setBrush(ink);
        p.drawEllipse(QPointF(x, 53), 12, 12);
        p.setBrush(QColor(0xd5, 0xdd, 0xe4));
        p.drawEllipse(QPointF(x, 53), 5, 5);
    }
    p.restore();
}

// A wallet in a box of 80 x 60 units.
void wallet(QPainter& p, const QPointF& at, double scale)
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8f, 0xd0, 0xf5));
    // The flap is drawn first so the body, starting at y 12, hides its lower edge; the white clasp
    // tab sits over the body's right side.
    p.drawPolygon(QPolygonF({QPointF(6, 14), QPointF(54, 0), QPointF(60, 14)}));
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(0, 12, 80, 48), 9, 9);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(52, 27, 32, 18), 6, 6);
    p.setBrush(blue);
    p.drawEllipse(QPointF(63, 36), 4, 4);
    p.restore();
}

void coin(QPainter& p, const QPointF& centre, double r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0x9a, 0x1a));
    // A darker disc 12% of r lower, drawn first, shows below the face as the coin's edge.
    p.drawEllipse(centre + QPointF(0, r * 0.12), r, r);
    p.setBrush(QColor(0xff, 0xbe, 0x3b));
    p.drawEllipse(centre, r, r);
    text(p, QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), QStringLiteral("¥"), uiFont(r * 1.1, true),
         Qt::white);
}

void clock(QPainter& p, const QPointF& centre, double r)
{
    p.setBrush(Qt::white);
    p.setPen(QPen(blue, r * 0.16));
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(ink, r * 0.13, Qt::SolidLine, Qt::RoundCap));
    // Hands from the centre: one straight up (0.6r), one to the lower right; the orange pivot is
    // drawn after them so it covers where they meet.
    p.drawLine(centre, centre + QPointF(0, -r * 0.6));
    p.drawLine(centre, centre + QPointF(r * 0.45, r * 0.2));
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(centre, r * 0.1, r * 0.1);
}

void checkBadge(QPainter& p, const QPointF& centre, double r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(Qt::white, r * 0.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A tick of three points with round caps and joins, in a stroke 20% of the radius.
    p.drawPolyline(QPolygonF(
        {centre + QPointF(-r * 0.45, 0), centre + QPointF(-r * 0.1, r * 0.35), centre + QPointF(r * 0.5, -r * 0.35)}));
}

// Guide illustrations, each in a box of 240 x 200 units.
void mapScene(QPainter& p)
{
    const QRectF card(20, 18, 200, 164);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(deepBlue, 0.12));
    p.drawRoundedRect(card.translated(0, 6), 18, 18);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 18, 18);
    // The park, the lake and the roads are clipped to the card's rounded shape, so they end on its
    // corners; restore() lifts the clip before the pins, which may stand over the edge.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(card, 18, 18);
    p.setClipPath(clip);
    p.setBrush(QColor(0xdf, 0xf4, 0xe6));
    p.drawRoundedRect(QRectF(96, 86, 52, 32), 6, 6);
    p.setBrush(QColor(0xd8, 0xee, 0xfb));
    p.drawEllipse(QRectF(150, 128, 90, 70));
    p.setPen(QPen(road, 11, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(20, 70), QPointF(220, 70));
    p.drawLine(QPointF(20, 134), QPointF(220, 134));
    p.drawLine(QPointF(78, 18), QPointF(78, 182));
    p.drawLine(QPointF(168, 18), QPointF(168, 182));
    p.setPen(QPen(road, 7, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(20, 176), QPointF(130, 18));
    p.restore();
    // Small pins first, then the driver's dot, and the large pin with a P last, so it lies over
    // everything else.
    pin(p, QPointF(54, 64), 30, green);
    pin(p, QPointF(196, 62), 30, blue);
    pin(p, QPointF(192, 160), 30, orange);
    // Where the driver stands.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(blue, 0.2));
    p.drawEllipse(QPointF(60, 150), 14, 14);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(60, 150), 7, 7);
    p.setBrush(blue);
    p.drawEllipse(QPointF(60, 150), 5, 5);
    pin(p, QPointF(122, 110), 64, blue, true);
}

void parkScene(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(road);
    p.drawRoundedRect(QRectF(4, 160, 232, 30), 10, 10);
    p.setPen(QPen(Qt::white, 3, Qt::DashLine, Qt::FlatCap));
    p.drawLine(QPointF(16, 175), QPointF(224, 175));
    // The berth the car stands in.
    p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
    // The berth's lines at x 72 and 232 frame the car: drawn at x 84 at scale 1, it is 140 units
    // wide and ends at x 224.
    p.drawLine(QPointF(72, 160), QPointF(72, 120));
    p.drawLine(QPointF(232, 160), QPointF(232, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0xa8, 0xb5));
    // The pole's centre (34 + 3 = 37) is the centre of the tile above it (12 + 50 / 2 = 37), so
    // the sign stands on the pole.
    p.drawRoundedRect(QRectF(34, 58, 6, 104), 3, 3);
    markTile(p, QRectF(12, 14, 50, 50));
    car(p, QPointF(84, 100), 1.0, blue);
    clock(p, QPointF(196, 48), 28);
}

void payScene(QPainter& p)
{
    const QRectF phone(78, 4, 96, 184);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(deepBlue, 0.12));
    p.drawRoundedRect(phone.translated(0, 6), 16, 16);
    p.setBrush(ink);
    p.drawRoundedRect(phone, 16, 16);
    // The screen is the phone's face less a 7-unit side bezel, 20 units above (where the speaker
    // slot is drawn) and 22 below: 82 x 142 units from (85, 24).
    const QRectF screen = phone.adjusted(7, 20, -7, -22);
    p.setBrush(Qt::white);
    p.drawRoundedRect(screen, 4, 4);
    p.setBrush(QColor(0x55, 0x65, 0x74));
    p.drawRoundedRect(QRectF(phone.center().x() - 12, phone.top() + 8, 24, 4), 2, 2);
    checkBadge(p, QPointF(screen.center().x(), screen.top() + 36), 20);
    p.setBrush(road);
    p.drawRoundedRect(QRectF(screen.left() + 12, screen.top() + 70, screen.width() - 24, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(screen.left() + 20, screen.top() + 84, screen.width() - 40, 7), 3.5, 3.5);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(screen.left() + 12, screen.bottom() - 30, screen.width() - 24, 16), 8, 8);
    wallet(p, QPointF(14, 112), 0.95);
    coin(p, QPointF(196, 150), 17);
    coin(p, QPointF(214, 122), 13);
}

struct GuideText
{
    const char* title;
    const char* line1;
    const char* line2;
};

// Indexed by page - 1; the strings are UTF-8 and are read with QString::fromUtf8 wherever they are
// drawn.
const std::array<GuideText, 3> guideTexts = {{
    {"附近车位 一目了然", "地图上查看周边停车场", "空余泊位数量实时更新"},
    {"快速泊车 即停即走", "输入泊位编号，预买停车时长", "时间不够，随时在线续费"},
    {"手机缴费 省时省心", "余额、微信、支付宝均可支付", "欠费补交、停车清单一手掌握"},
}};

const char* const brandName = "澄岚停车";
const char* const quickParkTitle = "快速泊车";
const char* const quickParkLine = "一键预买 即停即走";

// A faint row of buildings along the bottom edge.
void skyline(QPainter& p, const QSizeF& size, double height, const QColor& color)
{
    const double w = size.width();
    const double base = size.height();
    // Each block is {left, width} as fractions of the width and a height as a fraction of
    // `height`; every block stands on the bottom edge. With w = 320 and height 70, the second
    // block is drawn from x 28.8, 22.4 wide and 59.5 tall.
    const std::array<std::array<double, 3>, 12> blocks = {{{0.00, 0.10, 0.55},
                                                           {0.09, 0.07, 0.85},
                                                           {0.15, 0.11, 0.45},
                                                           {0.25, 0.06, 1.00},
                                                           {0.30, 0.12, 0.62},
                                                           {0.41, 0.08, 0.40},
                                                           {0.48, 0.09, 0.78},
                                                           {0.56, 0.13, 0.50},
                                                           {0.68, 0.07, 0.92},
                                                           {0.74, 0.10, 0.58},
                                                           {0.83, 0.08, 0.74},
                                                           {0.90, 0.10, 0.48}}};
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const auto& b : blocks)
        p.drawRect(QRectF(b[0] * w, base - b[2] * height, b[1] * w, b[2] * height));
}

// A pale page with two faint blue bubbles.
void paleBackdrop(QPainter& p, const QSizeF& size, double s)
{
    const double w = size.width();
    const double h = size.height();
    QLinearGradient paper(0, 0, 0, h);
    paper.setColorAt(0, QColor(0xf7, 0xfb, 0xfe));
    paper.setColorAt(1, QColor(0xe6, 0xf0, 0xf7));
    p.fillRect(QRectF(0, 0, w, h), paper);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(blue, 0.07));
    // Bubble radii scale with s; their centres lie near the edges, so the bubbles run off the
    // page.
    p.drawEllipse(QPointF(w * 0.95, h * 0.06), 120 * s, 120 * s);
    p.drawEllipse(QPointF(w * 0.02, h * 0.38), 64 * s, 64 * s);
}

// The blue lower part, from a gently waving top edge to the bottom; white text reads on it.
void blueWave(QPainter& p, const QSizeF& size, double top, double s)
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath wave;
    // The edge starts 14s below `top` at the left and ends 2s above it at the right, with the two
    // control points pulling it up, then down, in between.
    wave.moveTo(0, top + 14 * s);
    wave.cubicTo(w * 0.3, top - 16 * s, w * 0.62, top + 28 * s, w, top - 2 * s);
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    QLinearGradient sea(0, top, 0, h);
    sea.setColorAt(0, QColor(0x2b, 0x9f, 0xe6));
    sea.setColorAt(1, deepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawPath(wave);
}

} // namespace

void drawGuidePage(QPainter& p, const QSizeF& size, int page)
{
    const double w = size.width();
    const double h = size.height();
    // The design is 320 x 568 units; taking the smaller ratio makes it fit both ways: at 640 x
    // 1136 s is 2, at 750 x 1334 s is min(2.344, 2.349) = 2.344.
    const double s = std::min(w / 320.0, h / 568.0);

    paleBackdrop(p, size, s);

    // The app's mark and name at the top.
    const QFont brandFont = uiFont(15 * s, true);
    const double tile = 22 * s;
    // Measured on the painter's device, so the width matches the resolution the name is painted
    // at; tile, an 8s gap and the name are then centred as one row.
    const double nameWidth = QFontMetricsF(brandFont, p.device()).horizontalAdvance(QString::fromUtf8(brandName));
    const double left = (w - tile - 8 * s - nameWidth) / 2;
    const double top = h * 0.06;
    markTile(p, QRectF(left, top, tile, tile));
    text(p, QRectF(left + tile + 8 * s, top, nameWidth + 4, tile), QString::fromUtf8(brandName), brandFont, blue,
         Qt::AlignLeft | Qt::AlignVCenter);

    p.save();
    // The scene's 240 x 200 unit box, scaled by s, is centred across the page, with its middle at
    // 34% of the height.
    p.translate(w / 2 - 120 * s, h * 0.34 - 100 * s);
    p.scale(s, s);
    switch (page) {
    case 1:
        mapScene(p);
        break;
    case 2:
        parkScene(p);
        break;
    // Page 1 is the map, page 2 parking, and any other value the payment scene.
    default:
        payScene(p);
        break;
    }
    p.restore();

    // The lower part carries the caption; the page dots and the enter button sit on it too.
    const double waveTop = h * 0.6;
    blueWave(p, size, waveTop, s);

    // The page is clamped to 1 to 3 so at() never throws; pages above 3 take the third caption, as
    // they take the payment scene.
    const GuideText& caption = guideTexts.at(std::clamp(page, 1, 3) - 1);
    text(p, QRectF(0, waveTop + 26 * s, w, 36 * s), QString::fromUtf8(caption.title), uiFont(23 * s, true), Qt::white);
    const QFont small = uiFont(14 * s);
    const QColor soft = withAlpha(Qt::white, 0.88);
    text(p, QRectF(0, waveTop + 68 * s, w, 22 * s), QString::fromUtf8(caption.line1), small, soft);
    text(p, QRectF(0, waveTop + 90 * s, w, 22 * s), QString::fromUtf8(caption.line2), small, soft);
}

void drawMenuBackground(QPainter& p, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    // Menu parts scale by the width alone, against a 320-unit design.
    const double wbl = w / 320.0;
    const MenuLayout layout(size);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x34, 0xae, 0xf0));
    sky.setColorAt(1, QColor(0x18, 0x6c, 0xab));
    p.fillRect(QRectF(0, 0, w, h), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.05));
    p.drawEllipse(QPointF(w * 0.1, h * 0.05), 150 * wbl, 150 * wbl);
    p.drawEllipse(QPointF(w * 0.9, h * 0.98), 120 * wbl, 120 * wbl);
    skyline(p, size, 70 * wbl, withAlpha(Qt::white, 0.08));

    // A dotted track through the five buttons.
    QPainterPath track;
    // The track begins one button height above the first button and 4wbl to its left, then bends
    // into each button centre in turn.
    track.moveTo(layout.buttonCentre(0) + QPointF(-4 * wbl, -layout.ref.height()));
    for (int row = 0; row < 5; ++row) {
        const QPointF from = row == 0 ? track.currentPosition() : layout.buttonCentre(row - 1);
        const QPointF to = layout.buttonCentre(row);
        // The control point is the midpoint of each hop moved 5wbl right, so every hop bows to the
        // right.
        const QPointF bend((from.x() + to.x()) / 2 + 5 * wbl, (from.y() + to.y()) / 2);
        track.quadTo(bend, to);
    }
    track.quadTo(layout.buttonCentre(4) + QPointF(0, layout.ref.height() * 0.6),
                 layout.buttonCentre(4) + QPointF(-4 * wbl, layout.ref.height()));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::white, 0.35), 1.5, Qt::DotLine, Qt::RoundCap));
    p.drawPath(track);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.18));
    for (int row = 0; row < 5; ++row)
        p.drawEllipse(layout.buttonCentre(row), layout.ref.width() / 2 + 4, layout.ref.height() / 2 + 4);

    // The quick-park circle: the menu lays a transparent round target of the same size over it.
    const double d = layout.parkHeight;
    const QPointF c(layout.parkDefX + d / 2, layout.parkTop + d / 2);
    p.setBrush(withAlpha(Qt::white, 0.12));
    // Two pale rings, 12wbl and 5wbl beyond the disc, drawn larger first so the smaller one lies
    // over it.
    p.drawEllipse(c, d / 2 + 12 * wbl, d / 2 + 12 * wbl);
    p.setBrush(withAlpha(Qt::white, 0.2));
    p.drawEllipse(c, d / 2 + 5 * wbl, d / 2 + 5 * wbl);
    // The gradient's centre is moved up and left of the disc's, so the highlight sits on its upper
    // left.
    QRadialGradient disk(c - QPointF(d * 0.15, d * 0.2), d * 0.7);
    disk.setColorAt(0, Qt::white);
    disk.setColorAt(1, QColor(0xe3, 0xf3, 0xfd));
    p.setBrush(disk);
    p.drawEllipse(c, d / 2, d / 2);
    // The contents are designed for a 150-unit circle; k scales them with d. The car is 140 x 0.6k
    // = 84k wide, so starting at c.x - 42k centres it; its 62 x 0.6k = 37.2k height ends 10.8k
    // above c.y, clear of the title that starts 2k below it.
    const double k = d / 150.0;
    car(p, QPointF(c.x() - 42 * k, c.y() - 48 * k), 0.6 * k, blue);
    text(p, QRectF(c.x() - d / 2, c.y() + 2 * k, d, 28 * k), QString::fromUtf8(quickParkTitle), uiFont(20 * k, true),
         blue);
    text(p, QRectF(c.x() - d / 2, c.y() + 30 * k, d, 18 * k), QString::fromUtf8(quickParkLine), uiFont(10.5 * k),
         QColor(0x7d, 0x8a, 0x96));
}

void drawLoginBackground(QPainter& p, const QSizeF& size)
{
    // The login backdrop is not scaled: scale 1.0 for bubbles and wave, and a skyline 60 units
    // tall in the painter's units.
    paleBackdrop(p, size, 1.0);

    // The registration link sits on the blue lower part, in white.
    blueWave(p, size, size.height() * 0.7, 1.0);
    skyline(p, size, 60, withAlpha(Qt::white, 0.07));
}

void drawLogo(QPainter& p, const QSizeF& size)
{
    const double w = size.width();
    const double h = size.height();
    // The tile takes the top 60% of the height, centred across; the name fills what is left below
    // it after a 2-unit gap: at h = 100 the tile is 60 square and the name's box runs from y 62 to
    // 100.
    const double tile = h * 0.6;
    markTile(p, QRectF((w - tile) / 2, 0, tile, tile));
    text(p, QRectF(0, tile + 2, w, h - tile - 2), QString::fromUtf8(brandName), uiFont(h * 0.22, true), blue);
}

void drawAppIcon(QPainter& p, const QSizeF& size)
{
    // The tile fills the whole size, so the corners are rounded by 22% of each side.
    markTile(p, QRectF(QPointF(0, 0), size));
}

QString allTexts()
{
    // The ¥ is the coin's mark; with the names, the quick-park lines and every caption, this holds
    // every text the drawings write.
    QString all = QString::fromUtf8(brandName) + QString::fromUtf8(quickParkTitle) + QString::fromUtf8(quickParkLine) +
                  QStringLiteral("¥");
    for (const GuideText& t : guideTexts)
        all += QString::fromUtf8(t.title) + QString::fromUtf8(t.line1) + QString::fromUtf8(t.line2);
    return all;
}

} // namespace artwork
