#pragma once

#include <QPointer>

#include <memory>

#include "platform/DriveBackdrop.h"

class QWidget;

namespace platform {

class MapView;

// The map under the route: an off-screen map view aimed where the driving view looks, drawn from the
// same tiles as every map of the app (the place server's, through the shared caches). Tiles that
// arrive later repaint the driving view.
class MapDriveBackdrop : public DriveBackdrop
{
public:
    explicit MapDriveBackdrop(QWidget* repaintTarget);
    ~MapDriveBackdrop() override;

    void aim(const DriveCoordinate& centre, double metresPerPixel, const QSize& size) override;
    QPointF toPoint(const DriveCoordinate& coordinate) const override;
    void paint(QPainter& painter, const QRect& rect) override;

    MapView& map() const { return *m_map; }
    // The zoom that shows `metresPerPixel` at a latitude, within the map's zooms.
    static double zoomFor(double latitude, double metresPerPixel);

private:
    std::unique_ptr<MapView> m_map;
};

} // namespace platform
