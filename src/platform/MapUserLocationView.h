#pragma once

#include "platform/MapAnnotationView.h"

namespace platform {

// The map's own mark of the user's position: a blue dot in a white rim, with a pointer towards the
// heading while the map follows it with heading. The accuracy ring is drawn by the map beneath.
class MapUserLocationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static QString identifier();
    explicit MapUserLocationView(std::shared_ptr<MapAnnotation> annotation = {});
    void setHeading(double degrees); // negative: none
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double m_heading = -1;
};

} // namespace platform
