/*
 * Shows the held widget on the screen's navigation bar, or on its view when there is no navigation
 * controller, and deletes it with the holder.
 */
#include "map/LMNearbyTitleBox.h"

#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"

LMNearbyTitleBox::~LMNearbyTitleBox()
{
    delete m_box.data();
}

void LMNearbyTitleBox::show(platform::ViewController* screen, const QRect& frame)
{
    if (!m_box)
        return;
    platform::NavigationController* navigation = screen->navigationController();
    QWidget* holder = navigation ? static_cast<QWidget*>(navigation->navigationBar()) : screen->view();
    if (m_box->parentWidget() != holder)
        m_box->setParent(holder);
    m_box->setGeometry(frame);
    m_box->show();
    // Raised so it sits above whatever the bar already shows.
    m_box->raise();
}

void LMNearbyTitleBox::hide()
{
    if (m_box)
        m_box->hide();
}
