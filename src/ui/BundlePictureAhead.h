#pragma once

#include <QFuture>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>

// A bundle picture ("folder/name", as LMTool reads it) decoded on a worker thread from the moment it is
// asked for, so that decoding a full-screen picture overlaps the making of the window and its first
// screen; take() waits for it and hands it over at the bundle's scale.
class BundlePictureAhead
{
public:
    BundlePictureAhead() = default;
    explicit BundlePictureAhead(const QString& name);
    // The same, scaled on the worker to fill `points` at the screen's device pixel ratio, so that the
    // first paint draws it as it is; a screen of one pixel a point reads the bundle's copy drawn for it.
    BundlePictureAhead(const QString& name, const QSize& points, qreal devicePixelRatio);

    // The size in points of a bundle picture, read from its header alone (empty when missing or unreadable).
    static QSizeF pointSize(const QString& name);

    // The picture (null when missing or unreadable); a second call gives a null pixmap.
    QPixmap take();

private:
    QFuture<QImage> m_future;
    qreal m_ratio = 2.0; // the bundle is drawn at twice the point size
};
