#pragma once

#include <QPointF>
#include <QRect>

#include "platform/DriveRoute.h"

class QPainter;

namespace platform {

// What the driving view draws the route and the car on: it aims a camera and places coordinates
// on the view. The plain backdrop below is a flat projection over a plain ground; one that shows
// the map under the route can take its place (DriveView::setBackdrop).
class DriveBackdrop
{
public:
    virtual ~DriveBackdrop() = default;
    // Centres the view on `centre` at `metresPerPixel`, for a view of `size`.
    virtual void aim(const DriveCoordinate& centre, double metresPerPixel, const QSize& size) = 0;
    virtual QPointF toPoint(const DriveCoordinate& coordinate) const = 0;
    virtual void paint(QPainter& painter, const QRect& rect) = 0;
};

class PlainDriveBackdrop : public DriveBackdrop
{
public:
    void aim(const DriveCoordinate& centre, double metresPerPixel, const QSize& size) override;
    QPointF toPoint(const DriveCoordinate& coordinate) const override;
    void paint(QPainter& painter, const QRect& rect) override;

private:
    DriveCoordinate m_centre;
    double m_metresPerPixel = 1;
    QSize m_size;
};

} // namespace platform
