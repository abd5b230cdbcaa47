/*
 * Makes, shows and tears down the driving view and manager. makeView leaves the view hidden,
 * attach feeds it from a manager and shows it over the screen, and the release helpers undo both.
 */
#include "map/LMDriveParts.h"

#include "platform/MapDriveBackdrop.h"

platform::DriveView* LMDriveParts::makeView(QWidget* screen, platform::DriveViewDelegate* delegate)
{
    auto* view = new platform::DriveView(screen);
    view->setGeometry(screen->rect());
    view->setDelegate(delegate);
    view->setBackdrop(std::make_unique<platform::MapDriveBackdrop>(view));
    view->hide();
    return view;
}

void LMDriveParts::attach(platform::DriveManager& manager, platform::DriveView* view, QWidget* screen)
{
    manager.attachView(view);
    view->setGeometry(screen->rect());
    view->show();
    view->raise();
}

void LMDriveParts::releaseManager(std::unique_ptr<platform::DriveManager>& manager, platform::DriveView* view)
{
    if (!manager)
        return;
    manager->stopNavi();
    if (view)
        manager->detachView(view);
    manager->setDelegate(nullptr);
    manager.reset();
}

void LMDriveParts::releaseView(QPointer<platform::DriveView>& view)
{
    if (!view)
        return;
    view->setDelegate(nullptr);
    view->hide();
    // deleteLater rather than delete, since the view may still be inside its own close-button
    // handler; the QPointer is cleared so the caller sees no view afterwards.
    view->deleteLater();
    view = nullptr;
}
