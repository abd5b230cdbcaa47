#pragma once

#include <QPointF>
#include <QSizeF>

// Where the main menu puts its controls on a screen of the given size (points). The background
// picture is drawn around these places, so the menu screen must compute them the same way:
//   wbl = width / 320, hbl = height / 518, ref = the personal-centre button's size (44 x 44)
//   centerX = width - ref.width - 16 * wbl          centerY = (height - ref.height) / 2
//   parkDefX = 14 * wbl, parkHeight = 150 * wbl, quick-park circle top = centerY - 160 + ref.height
//   wallet / more services: x = centerX - 8 * wbl, y = centerY -/+ 1.8 * ref.height
//   nearby / value-added:   x = centerX - 30 * wbl, y = centerY -/+ 3.6 * ref.height
struct MenuLayout
{
    explicit MenuLayout(const QSizeF& screen, const QSizeF& reference = QSizeF(44, 44))
    {
        const double wbl = screen.width() / 320.0;
        ref = reference;
        centerX = screen.width() - ref.width() - 16 * wbl;
        centerY = (screen.height() - ref.height()) / 2;
        parkDefX = 14 * wbl;
        parkHeight = 150 * wbl;
        parkTop = centerY - 160 + ref.height();
        nearShift = 8 * wbl;
        farShift = 30 * wbl;
    }

    // Top-left corners of the five buttons, top to bottom.
    QPointF button(int row) const
    {
        const double gaps[] = {-3.6, -1.8, 0, 1.8, 3.6};
        const double shifts[] = {farShift, nearShift, 0, nearShift, farShift};
        return {centerX - shifts[row], centerY + gaps[row] * ref.height()};
    }
    QPointF buttonCentre(int row) const { return button(row) + QPointF(ref.width() / 2, ref.height() / 2); }

    QSizeF ref;
    double centerX = 0;
    double centerY = 0;
    double parkDefX = 0;
    double parkHeight = 0;
    double parkTop = 0;
    double nearShift = 0;
    double farShift = 0;
};
