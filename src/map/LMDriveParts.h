#pragma once

#include <QPointer>

#include <memory>

#include "platform/DriveManager.h"
#include "platform/DriveView.h"

// The driving manager and view as the guidance and the route preview make and let them go.
class LMDriveParts
{
public:
    // A hidden driving view over the whole screen, with the map under the route.
    static platform::DriveView* makeView(QWidget* screen, platform::DriveViewDelegate* delegate);
    // Shows the view over the screen, fed by the manager.
    static void attach(platform::DriveManager& manager, platform::DriveView* view, QWidget* screen);
    // Guidance stopped, the view detached and the manager let go.
    static void releaseManager(std::unique_ptr<platform::DriveManager>& manager, platform::DriveView* view);
    // The view hidden and let go (it may be inside its own button's handler).
    static void releaseView(QPointer<platform::DriveView>& view);
};
