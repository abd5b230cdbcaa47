/*
 * Tests tags on widgets: setTag stores an integer per widget and tag reads it, giving 0 when the
 * widget is untagged or null. viewWithTag checks the view itself, then its descendants depth first
 * in child order, and returns the first match or null.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "platform/ViewTag.h"

TEST(ViewTag, FindsTheViewItselfOrTheFirstTaggedDescendant)
{
    QWidget root;
    auto* panel = new QWidget(&root);
    auto* first = new QPushButton(panel);
    auto* second = new QPushButton(&root);
    platform::setTag(first, 1001);
    platform::setTag(second, 1001);
    platform::setTag(panel, 7);

    EXPECT_EQ(platform::tag(first), 1001);
    // Untagged widgets read 0, which is why asking root for tag 0 returns root itself.
    EXPECT_EQ(platform::tag(&root), 0);
    EXPECT_EQ(platform::tag(nullptr), 0);
    // Depth first, in child order: the button inside the panel comes before the later sibling.
    EXPECT_EQ(platform::viewWithTag(&root, 1001), first);
    EXPECT_EQ(platform::viewWithTag(&root, 7), panel);
    EXPECT_EQ(platform::viewWithTag(panel, 7), panel);
    EXPECT_EQ(platform::viewWithTag(&root, 0), &root);
    EXPECT_EQ(platform::viewWithTag(&root, 1005), nullptr);
    EXPECT_EQ(platform::viewWithTag(nullptr, 1), nullptr);

    // Once the first match is deleted, the search goes on to the later sibling rather than
    // returning the deleted widget.
    delete first;
    EXPECT_EQ(platform::viewWithTag(&root, 1001), second);
}
