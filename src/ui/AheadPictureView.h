#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/BundlePictureAhead.h"

// A full-screen picture behind a first screen: decoded on a worker from the moment the view is made,
// and taken only when the view is first painted, so that the decoding overlaps everything the screen
// and the window do before their first frame. A picture with transparent parts (a logo) clears
// Qt::WA_OpaquePaintEvent: then what lies behind shows through, and a missing picture draws nothing.
class AheadPictureView : public QWidget
{
    Q_OBJECT
public:
    // The bundle picture ("folder/name") filling `frame` of the parent.
    AheadPictureView(const QString& name, const QRect& frame, QWidget* parent);
    // A decoding started earlier (for `frame`'s size, see BundlePictureAhead).
    AheadPictureView(BundlePictureAhead ahead, const QRect& frame, QWidget* parent);

    QPixmap picture(); // waits for the decoding when it has not been taken yet

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BundlePictureAhead m_ahead;
    QPixmap m_picture;
    bool m_taken = false;
};
