#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>

#include "platform/MapAnnotationView.h"

class QVariantAnimation;

// A lot marker's view: the image the map screen gives it by free berths, a drawn disc until then, and
// a bounce each time it is put on the map or taken off it.
class ClusterAnnotationView : public platform::MapAnnotationView
{
    Q_OBJECT
public:
    static constexpr int bounceMs = 600;

    ClusterAnnotationView(std::shared_ptr<platform::MapAnnotation> annotation, const QString& reuseIdentifier);
    static std::unique_ptr<ClusterAnnotationView>
    initWithAnnotation(std::shared_ptr<platform::MapAnnotation> annotation, const QString& reuseIdentifier);

    unsigned count() const { return m_count; }
    // The view becomes a square sized by the count around its centre.
    void setCount(unsigned count);
    static int sideForCount(unsigned count);

    // The count label: laid out with the view, never shown.
    QRectF countLabelFrame() const { return m_countLabelFrame; }
    QString countLabelText() const { return m_countLabelText; }
    bool isCountLabelHidden() const { return true; }

    // Whether the bounce (scale 0.05, 1.1, 0.9, 1 over 0.6 s) is running.
    bool isBouncing() const;

    void paint(QPainter& painter, const QRectF& rect) const override;
    // Strictly inside the bounds.
    bool pointInside(const QPointF& point) const override;

protected:
    void willMoveToMap(platform::MapView* map) override;

private:
    void bounce();

    unsigned m_count = 1;
    QRectF m_countLabelFrame;
    QString m_countLabelText;
    QPointer<QVariantAnimation> m_bounce;
};
