#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

// Text as the desktop sends it, key by key to the window, which hands each key to its focus: at once, with no
// wait for the screens (a user types on while they move).
inline void typeAtWindow(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace testsupport
