#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "support/Wait.h"

namespace testsupport {

// A click, a key or typed text as a user gives them: once no screen, sheet or alert moves any more (the
// window takes none while one does). Otherwise as QTest's own.
inline void clickAtRest(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {},
                        QPoint at = QPoint())
{
    EXPECT_TRUE(screensSettled());
    QTest::mouseClick(widget, button, modifiers, at);
}
inline void keyClickAtRest(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    EXPECT_TRUE(screensSettled());
    QTest::keyClick(widget, key, modifiers);
}
inline void keyClickAtRest(QWidget* widget, char key, Qt::KeyboardModifiers modifiers = {})
{
    EXPECT_TRUE(screensSettled());
    QTest::keyClick(widget, key, modifiers);
}
inline void keyClicksAtRest(QWidget* widget, const QString& text)
{
    EXPECT_TRUE(screensSettled());
    QTest::keyClicks(widget, text);
}

} // namespace testsupport
