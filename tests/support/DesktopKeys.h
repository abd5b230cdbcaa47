#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "support/Wait.h"

namespace testsupport {

// A key as the desktop sends it: to the widget that holds the focus, else to the active window.
inline void pressKey(Qt::Key key)
{
    // A user presses once the screens are at rest: while one moves the window takes no key.
    EXPECT_TRUE(screensSettled());
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target) {
        ADD_FAILURE() << "no window is active to take the key";
        return;
    }
    QTest::keyClick(target, key);
}

} // namespace testsupport
