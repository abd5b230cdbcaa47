#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testsupport {

// A key as the desktop sends it: to the widget that holds the focus, else to the active window.
inline void pressKey(Qt::Key key)
{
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
