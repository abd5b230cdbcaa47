/*
 * Implements the plain backdrop: a flat projection around a centre at a fixed scale, painted as
 * one ground colour.
 */
#include "platform/DriveBackdrop.h"

#include <QPainter>

#include <cmath>

namespace platform {

namespace {
// Metres per degree of arc on a sphere of radius 6371008.8 m, about 111195 m.
constexpr double kMetresPerDegree = 6371008.8 * M_PI / 180.0;
}

void PlainDriveBackdrop::aim(const DriveCoordinate& centre, double metresPerPixel, const QSize& size)
{
    m_centre = centre;
    m_metresPerPixel = metresPerPixel > 0 ? metresPerPixel : 1;
    m_size = size;
}

QPointF PlainDriveBackdrop::toPoint(const DriveCoordinate& coordinate) const
{
    // East distance shrinks with the cosine of the centre's latitude. Screen y grows downward, so
    // north is subtracted from the middle.
    const double east =
        (coordinate.longitude - m_centre.longitude) * kMetresPerDegree * std::cos(m_centre.latitude * M_PI / 180.0);
    const double north = (coordinate.latitude - m_centre.latitude) * kMetresPerDegree;
    return {m_size.width() / 2.0 + east / m_metresPerPixel, m_size.height() / 2.0 - north / m_metresPerPixel};
}

void PlainDriveBackdrop::paint(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, QColor(0xee, 0xec, 0xe6));
}

} // namespace platform
