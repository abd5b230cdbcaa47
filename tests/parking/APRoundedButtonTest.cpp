// The stepper's button shape: only the corners its style names are rounded.
#include <gtest/gtest.h>

#include "parking/APRoundedButton.h"

TEST(APRoundedButton, StyleRoundsTheNamedCorners)
{
    // Corners in the order top-left, top-right, bottom-left, bottom-right; true: rounded (cut away).
    struct Case
    {
        int style;
        bool rounded[4];
    };
    const Case cases[] = {
        {0, {false, false, true, false}}, {1, {false, false, false, true}}, {2, {true, false, false, false}},
        {3, {false, true, false, false}}, {4, {false, false, true, true}},  {5, {true, true, false, false}},
        {6, {true, false, true, false}},  {7, {false, true, false, true}},  {8, {true, true, false, true}},
        {9, {false, true, true, true}},   {10, {true, true, true, true}},   {-1, {true, true, true, true}},
    };
    const QRectF bounds(0, 0, 80, 50);
    const QPointF corners[4] = {{1, 1}, {79, 1}, {1, 49}, {79, 49}};
    for (const Case& c : cases) {
        const QPainterPath outline = APRoundedButton::outline(bounds, c.style);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(outline.contains(corners[k]), !c.rounded[k]) << "style " << c.style << " corner " << k;
        // The middles of the edges always belong to the button.
        for (const QPointF edge : {QPointF(40, 1), QPointF(40, 49), QPointF(1, 25), QPointF(79, 25)})
            EXPECT_TRUE(outline.contains(edge)) << "style " << c.style;
    }
    // Radii 20 by 30 at most half the size: a 50-high button is rounded over its whole height.
    EXPECT_FALSE(APRoundedButton::outline(bounds, 6).contains(QPointF(2, 10)));
    EXPECT_TRUE(APRoundedButton::outline(bounds, 6).contains(QPointF(21, 1)));
}
