/*
 * Holds at most one left button and whether it is set; setting always emits changed, removing
 * emits only when one was set.
 */
#include "platform/NavigationItem.h"

namespace platform {

NavigationItem::NavigationItem(QObject* parent)
    : QObject(parent)
{}

void NavigationItem::setLeftBarButtonItem(const BarButtonItem& item)
{
    m_left = item;
    m_hasLeft = true;
    emit changed();
}

void NavigationItem::removeLeftBarButtonItem()
{
    if (!m_hasLeft)
        return;
    m_left = {};
    m_hasLeft = false;
    emit changed();
}

} // namespace platform
