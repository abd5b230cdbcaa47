/*
 * Checks that the shared soft keyboard follows the focus. Giving the focus to an editable field
 * announces a show. Moving it to a button, clearing it or deleting the focused field announces a
 * hide, and a read-only field changes nothing. Each announcement is logged as "show" or "hide"
 * with its height and its end frame's top, and the willShow signal is counted alongside.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "platform/NotificationCenter.h"
#include "platform/SoftKeyboard.h"
#include "platform/Window.h"

using platform::NotificationCenter;
using platform::SoftKeyboard;

TEST(SoftKeyboard, AnnouncesShowAndHideAsTextFieldsTakeAndLoseTheFocus)
{
    platform::Window window;
    auto* first = new QLineEdit(&window);
    auto* second = new QTextEdit(&window);
    auto* readOnly = new QLineEdit(&window);
    readOnly->setReadOnly(true);
    auto* button = new QPushButton(&window);
    button->setFocusPolicy(Qt::StrongFocus);
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus given before any observer exists already raises the keyboard; the button then lowers
    // it, so the steps start from hidden.
    first->setFocus(); // a field holds the focus before anyone asks for the keyboard
    EXPECT_EQ(SoftKeyboard::shared().height(), SoftKeyboard::keyboardHeight);
    button->setFocus();

    QStringList log;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(
        &observer, SoftKeyboard::willShowNotification(), [&](const platform::Notification& n) {
            // The end frame's top is 352 when shown and 568 when hidden (352 + 216), so the frame
            // moves down by its height while the reported height stays 216.
            log.append(QStringLiteral("show %1 %2")
                           .arg(n.userInfo.value(SoftKeyboard::heightKey()).toInt())
                           .arg(n.userInfo.value(SoftKeyboard::endFrameKey()).toRect().y()));
        });
    NotificationCenter::defaultCenter().addObserver(
        &observer, SoftKeyboard::willHideNotification(), [&](const platform::Notification& n) {
            log.append(QStringLiteral("hide %1 %2")
                           .arg(n.userInfo.value(SoftKeyboard::heightKey()).toInt())
                           .arg(n.userInfo.value(SoftKeyboard::endFrameKey()).toRect().y()));
        });
    int signalled = 0;
    QObject::connect(&SoftKeyboard::shared(), &SoftKeyboard::willShow, &observer, [&](int height) {
        EXPECT_EQ(height, SoftKeyboard::keyboardHeight);
        ++signalled;
    });

    const struct
    {
        QWidget* focus; // null: the focus is cleared
        QStringList expected;
        int height;
    } steps[] = {
        {first, {QStringLiteral("show 216 352")}, 216},
        {second, {QStringLiteral("show 216 352")}, 216}, // another field: announced again
        {button, {QStringLiteral("hide 216 568")}, 0},
        {readOnly, {}, 0},
        {first, {QStringLiteral("show 216 352")}, 216},
        {nullptr, {QStringLiteral("hide 216 568")}, 0},
    };
    for (const auto& step : steps) {
        log.clear();
        // The null step needs some widget in focus; the step before it gives the focus to first.
        if (step.focus)
            step.focus->setFocus();
        else
            QApplication::focusWidget()->clearFocus();
        EXPECT_EQ(log, step.expected);
        EXPECT_EQ(SoftKeyboard::shared().height(), step.height);
    }
    // One for each of the three steps that focus an editable field.
    EXPECT_EQ(signalled, 3);

    // A focused field that goes away takes the keyboard down with it.
    first->setFocus();
    log.clear();
    // Deleting the focused field hides the keyboard without any explicit focus change.
    delete first;
    EXPECT_EQ(log, QStringList{QStringLiteral("hide 216 568")});
}
