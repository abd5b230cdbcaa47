#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace platform {

class MapAnnotation;
class MapView;

// How one marker looks on the map. Not a widget: the map paints it (paint()) centred on the
// marker's point, shifted by centerOffset, scaled by scale() around its centre. The map owns the
// views it shows and keeps views leaving the screen in a reuse queue by reuseIdentifier.
class MapAnnotationView : public QObject
{
    Q_OBJECT
public:
    explicit MapAnnotationView(std::shared_ptr<MapAnnotation> annotation = {}, const QString& reuseIdentifier = {});
    ~MapAnnotationView() override;

    std::shared_ptr<MapAnnotation> annotation() const;
    void setAnnotation(std::shared_ptr<MapAnnotation> annotation);
    QString reuseIdentifier() const;

    // The image becomes the content and its size the view's size.
    QPixmap image() const;
    void setImage(const QPixmap& image);

    QSizeF size() const; // in points
    void setSize(const QSizeF& size);
    QPointF centerOffset() const;
    void setCenterOffset(const QPointF& offset);
    qreal scale() const; // for animations; 1 when still
    void setScale(qreal scale);

    // Whether the map shows its own callout (title and subtitle) for the selected marker.
    bool canShowCallout() const;
    void setCanShowCallout(bool shows);

    bool isSelected() const;

    // The map showing the view now, if any.
    MapView* mapView() const;
    // Where the map draws the view, in the map's coordinates (unscaled); empty when not shown.
    QRectF frame() const;

    void setNeedsDisplay();

    // Draws the view into rect (its frame on the map). The default draws the image.
    virtual void paint(QPainter& painter, const QRectF& rect) const;
    // Whether a point in the view's own coordinates (0,0 at its top left) hits it.
    virtual bool pointInside(const QPointF& point) const;

protected:
    // Just before the view is put on a map (map set) or taken off it (map null).
    virtual void willMoveToMap(MapView* map);
    // Just before the view is handed out again by the reuse queue (it still holds its last marker).
    virtual void prepareForReuse();

private:
    friend class MapView;
    void moveToMap(MapView* map);

    std::shared_ptr<MapAnnotation> m_annotation;
    QString m_reuseIdentifier;
    QPixmap m_image;
    QSizeF m_size;
    QPointF m_centerOffset;
    qreal m_scale = 1;
    bool m_canShowCallout = false;
    bool m_selected = false;
    QPointer<MapView> m_map;
    QRectF m_frame;
};

} // namespace platform
