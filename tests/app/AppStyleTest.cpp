#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include "app/AppStyle.h"

// The clear button of the text fields: drawn at whatever size a field asks for, disabled ones greyed.
TEST(AppStyleTest, TheClearIconIsADiscWithACrossAtEverySizeAsked)
{
    AppStyle style;
    QLineEdit field;
    const QIcon icon = style.standardIcon(QStyle::SP_LineEditClearButton, nullptr, &field);
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 24, 32, 48, 64}) {
        const QImage normal = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(normal.size(), QSize(side, side)) << side;
        EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0) << side;                                // outside the disc
        EXPECT_GT(qGray(normal.pixel(side / 2, side / 2)), 0xe0) << side;                // the cross's middle
        EXPECT_EQ(normal.pixel(side / 2, side / 5 + 1), qRgb(0xb4, 0xb4, 0xb4)) << side; // the disc, off the cross
        const QImage disabled =
            icon.pixmap(QSize(side, side), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(disabled.size(), normal.size()) << side;
        EXPECT_NE(disabled, normal) << side;
    }
}
