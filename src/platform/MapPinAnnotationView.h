#pragma once

#include "platform/MapAnnotationView.h"

namespace platform {

// The map's own marker, drawn when the delegate gives no view: a red pin whose tip is the point.
class MapPinAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static QString identifier();
    explicit MapPinAnnotationView(std::shared_ptr<MapAnnotation> annotation = {},
                                  const QString& reuseIdentifier = identifier());
    void paint(QPainter& painter, const QRectF& rect) const override;
};

} // namespace platform
