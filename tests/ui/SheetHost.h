#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "platform/ViewController.h"
#include "platform/Window.h"
#include "support/Wait.h"
#include "ui/PlateAbView.h"
#include "ui/PlateNumberView.h"
#include "ui/WSPaymentView.h"
#include "ui/WSPaymentViewDelegate.h"

// A bare screen that is the sheet's delegate and writes each report into its log: "key <text> <tag>",
// "confirm <digits>" (with "+button" if a button came along), "close", "keys closed".
class SheetHost : public platform::ViewController, public WSPaymentViewDelegate
{
public:
    explicit SheetHost(QStringList* log)
        : m_log(log)
    {
        // Controls near the top, above any sheet: a field and a button of the screen's own.
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("hostField"));
        field->setGeometry(20, 80, 200, 30);
        button = new QPushButton(QStringLiteral("host"), this);
        button->setGeometry(20, 120, 200, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonTaps; });
    }

    void didTapButton(const QString& text, int tag) override
    {
        m_log->append(QStringLiteral("key %1 %2").arg(text).arg(tag));
    }
    void didTappedConfirmButton(QAbstractButton* sender, const QString& paymentPassword) override
    {
        m_log->append(QStringLiteral("confirm ") + paymentPassword + (sender ? QStringLiteral("+button") : QString()));
        // A copy: the handler may delete this screen.
        if (const std::function<void()> handler = onConfirm)
            handler();
    }
    void didTappedColseButton(QAbstractButton* sender) override
    {
        m_log->append(sender ? QStringLiteral("close") : QStringLiteral("close without button"));
    }
    void didCloseKeyboards() override { m_log->append(QStringLiteral("keys closed")); }

    QLineEdit* field;
    QPushButton* button;
    int buttonTaps = 0;
    std::function<void()> onConfirm;

private:
    QStringList* m_log;
};

// A delegate that implements nothing.
class SilentDelegate : public WSPaymentViewDelegate
{
};

// A phone window, shown and active, with a bare host screen as its root.
class SheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = new SheetHost(&log);
        window.setRootViewController(host);
        window.makeKeyAndVisible();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Keys as the desktop keyboard sends them, to whatever holds the focus.
    static void type(const QString& keys)
    {
        ASSERT_TRUE(testsupport::screensSettled()); // a user types once the panel has slid up
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, keys);
    }

    // The sheet's keyboards in place, their slides ended: both at the bottom of the window, each one on
    // screen or a whole width aside. What a user's eye waits for before tapping.
    [[nodiscard]] bool settled(const WSPaymentView* sheet) const
    {
        return testsupport::waitUntil([&] {
            for (const QWidget* board : {static_cast<const QWidget*>(sheet->plateNumberView()),
                                         static_cast<const QWidget*>(sheet->plateAbView())}) {
                if (!board || board->geometry().bottom() != window.height() - 1 || board->x() % window.width() != 0)
                    return false;
            }
            return true;
        });
    }

    QStringList log;
    platform::Window window;
    SheetHost* host = nullptr;
};
