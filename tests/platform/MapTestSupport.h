/*
 * png encodes an image to PNG bytes in memory. plainTile uses it to build one-colour 256-pixel
 * tiles for scripted servers, and markerImage makes solid pixmaps. RecordingDelegate answers the
 * map's view requests from its reuse queue and logs selections, deselections, long presses and
 * user-position updates in arrival order for later checks.
 */
#pragma once

// Helpers of the map tests: tiles drawn on the spot and a delegate that records what it hears.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <memory>
#include <vector>

#include "platform/MapAnnotation.h"
#include "platform/MapAnnotationView.h"
#include "platform/MapUserLocation.h"
#include "platform/MapView.h"
#include "platform/MapViewDelegate.h"

namespace maptest {

inline QByteArray png(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so once save returns they hold the whole PNG.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray plainTile(const QColor& colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    return png(image);
}

inline QPixmap markerImage(const QSize& size, const QColor& colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Gives lot markers a square image view from the reuse queue; the user's marker gets none.
struct RecordingDelegate : platform::MapViewDelegate
{
    static inline const QString kReuse = QStringLiteral("TestMarker");

    // Setting this to false makes every request return nullptr, which leaves the map to use its
    // own views.
    bool giveViews = true;
    // This counts every call, including those that return nullptr. viewsReused counts only the
    // calls served from the reuse queue.
    int viewsAsked = 0;
    int viewsReused = 0;
    std::vector<std::shared_ptr<platform::MapAnnotation>> selected;
    std::vector<std::shared_ptr<platform::MapAnnotation>> deselected;
    std::vector<platform::Coordinate> longPresses;
    std::vector<platform::Coordinate> userUpdates;
    std::vector<bool> updatingFlags;

    std::unique_ptr<platform::MapAnnotationView>
    viewForAnnotation(platform::MapView* map, const std::shared_ptr<platform::MapAnnotation>& annotation) override
    {
        ++viewsAsked;
        // The user's position marker never gets a view from this delegate.
        if (!giveViews || std::dynamic_pointer_cast<platform::MapUserLocation>(annotation))
            return nullptr;
        auto view = map->dequeueReusableAnnotationView(kReuse);
        if (view)
            ++viewsReused;
        else
            view = std::make_unique<platform::MapAnnotationView>(annotation, kReuse);
        // Reused views keep their last annotation, so it is always set. The 20 by 30 image fixes
        // the view size that the tests check.
        view->setAnnotation(annotation);
        view->setImage(markerImage(QSize(20, 30), QColor(230, 90, 40)));
        return view;
    }
    void didSelectAnnotationView(platform::MapView*, platform::MapAnnotationView* view) override
    {
        selected.push_back(view->annotation());
    }
    void didDeselectAnnotationView(platform::MapView*, platform::MapAnnotationView* view) override
    {
        deselected.push_back(view->annotation());
    }
    void didLongPressedAtCoordinate(platform::MapView*, const platform::Coordinate& coordinate) override
    {
        longPresses.push_back(coordinate);
    }
    void didUpdateUserLocation(platform::MapView*, const platform::MapUserLocation& user, bool updating) override
    {
        userUpdates.push_back(user.coordinate());
        updatingFlags.push_back(updating);
    }
};

} // namespace maptest
