#pragma once

#include <QSizeF>

class QPainter;

// The composed pictures of the bundle, drawn in points onto a painter already scaled to pixels.
namespace artwork {

inline constexpr auto fontFamily = "WenQuanYi Micro Hei";

void drawGuidePage(QPainter& p, const QSizeF& size, int page);
void drawMenuBackground(QPainter& p, const QSizeF& size);
void drawLoginBackground(QPainter& p, const QSizeF& size);
void drawLogo(QPainter& p, const QSizeF& size);
void drawAppIcon(QPainter& p, const QSizeF& size);

// Every text the pictures carry, so that the tool can check the font covers it before drawing.
QString allTexts();

} // namespace artwork
