#include "SheetHost.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include "platform/Animation.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/SoftKeyboard.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "ui/LMInputPass.h"
#include "ui/WSPaymentView.h"
#include "ui/WXInputView.h"

namespace {

int shownDots(LMInputPass* panel)
{
    int shown = 0;
    for (const QWidget* dot : panel->inputView()->symbolArr())
        shown += dot->isVisibleTo(panel) ? 1 : 0;
    return shown;
}

QStringList confirmed(const QStringList& log)
{
    return log.filter(QStringLiteral("confirm"));
}

class PasswordTest : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        sheet = WSPaymentView::initWithInfo(WSPaymentViewModePassword, host, 1);
        sheet->setDelegate(host);
    }

    WSPaymentView* sheet = nullptr;
};

} // namespace

TEST_F(PasswordTest, ThePanelComesUpOnTheKeyWindowWithTheNumberPad)
{
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    LMInputPass* panel = sheet->paymentPasswordView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &window);
    // Once it has come up.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return panel->geometry() == QRect(0, 200, window.width(), window.height() - 200); }));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), QStringLiteral("请输入支付密码"));
    auto* close = panel->findChild<QPushButton*>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->icon().isNull());
    EXPECT_EQ(close->geometry(), QRect(10, 5, 31, 31)); // a 16-point image plus 15, centred on y 20
    WXInputView* entry = panel->inputView();
    EXPECT_EQ(entry->geometry(), QRect(40, 62, window.width() - 80, 40));
    EXPECT_EQ(entry->places(), 6);
    EXPECT_EQ(shownDots(panel), 0);
    // The hidden field holds the focus: the desktop keyboard types into it.
    EXPECT_EQ(QApplication::focusWidget(), entry->textField());
    // Over everything the window shows, the status strip included.
    QWidget* touched = window.childAt(window.width() / 2, 300);
    EXPECT_TRUE(touched == panel || panel->isAncestorOf(touched));
}

TEST_F(PasswordTest, TheSixthDigitReportsOnceInTypingOrderAndASeventhIsCut)
{
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    LMInputPass* panel = sheet->paymentPasswordView();
    type(QStringLiteral("93710"));
    EXPECT_EQ(shownDots(panel), 5);
    EXPECT_TRUE(log.isEmpty());
    testsupport::Screenshots::save(&window, QStringLiteral("ui_sheet_password"));

    type(QStringLiteral("4"));
    EXPECT_EQ(log, QStringList{QStringLiteral("confirm 937104")});
    EXPECT_EQ(shownDots(panel), 6);

    type(QStringLiteral("8"));
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(panel->inputView()->textField()->text(), QStringLiteral("937104"));

    // Deleting hides the last dot; the sixth digit again reports again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(shownDots(panel), 5);
    type(QStringLiteral("2"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("confirm 937104"), QStringLiteral("confirm 937102")}));
}

TEST_F(PasswordTest, TheEntryTakesDigitsOnly)
{
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    const struct
    {
        const char* typed;
        const char* held;
    } rows[] = {
        {"12ab3", "123"}, {"x", "123"}, {"4 5-", "12345"}, {"\xef\xbc\x96", "12345"} /* a full-width 6 */,
        {"6", "123456"},
    };
    for (const auto& row : rows) {
        // Key by key as the keyboard would send them, texts the test library cannot spell included.
        for (const QChar c : QString::fromUtf8(row.typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        EXPECT_EQ(sheet->paymentPasswordView()->inputView()->textField()->text(), QString::fromLatin1(row.held))
            << row.typed;
    }
    EXPECT_EQ(log, QStringList{QStringLiteral("confirm 123456")});
}

TEST_F(PasswordTest, ClosingReportsOnlyTheCloseAndTheNextShowStartsEmpty)
{
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    QPointer<LMInputPass> panel = sheet->paymentPasswordView();
    type(QStringLiteral("123"));
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_EQ(log, QStringList{QStringLiteral("close")});
    EXPECT_FALSE(sheet->isShowing());
    EXPECT_TRUE(testsupport::waitUntil([&] { return panel.isNull(); }));

    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    ASSERT_NE(sheet->paymentPasswordView(), nullptr);
    EXPECT_TRUE(sheet->paymentPasswordView()->inputView()->textField()->text().isEmpty());
    EXPECT_EQ(shownDots(sheet->paymentPasswordView()), 0);

    // A screen without a close handler gets nothing, and the sheet shows again.
    SilentDelegate silent;
    sheet->setDelegate(&silent);
    panel = sheet->paymentPasswordView();
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return panel.isNull(); }));
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    EXPECT_NE(sheet->paymentPasswordView(), nullptr);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(PasswordTest, TypingIntoOtherFieldsNeverReports)
{
    platform::Animation::setEnabled(true);
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    QPointer<LMInputPass> first = sheet->paymentPasswordView();
    // An earlier panel still sliding out while the next one comes up.
    sheet->dismiss();
    sheet->show();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    LMInputPass* second = sheet->paymentPasswordView();
    ASSERT_NE(second, first.data());

    host->field->setFocus();
    type(QStringLiteral("123456"));
    EXPECT_EQ(host->field->text(), QStringLiteral("123456"));
    EXPECT_TRUE(log.isEmpty());

    second->inputView()->beginInput();
    type(QStringLiteral("654321"));
    EXPECT_EQ(log, QStringList{QStringLiteral("confirm 654321")});
    EXPECT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }));
}

TEST_F(PasswordTest, TheScreenDismissesInItsConfirmAndShowsAgain)
{
    host->onConfirm = [this] { sheet->dismiss(); };
    for (const QString& digits : {QStringLiteral("111111"), QStringLiteral("222222")}) {
        sheet->show();
        ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
        QPointer<LMInputPass> panel = sheet->paymentPasswordView();
        type(digits);
        EXPECT_TRUE(testsupport::waitUntil([&] { return panel.isNull(); }));
    }
    EXPECT_EQ(confirmed(log), (QStringList{QStringLiteral("confirm 111111"), QStringLiteral("confirm 222222")}));
    EXPECT_TRUE(window.findChildren<LMInputPass*>().isEmpty());
}

TEST_F(PasswordTest, AHostClosedWhileThePanelIsUpLeavesNothingBehind)
{
    // The host inside a navigation stack, popped while the panel is up.
    auto* navigation = new platform::NavigationController(new platform::ViewController);
    window.setRootViewController(navigation);
    QStringList pushedLog;
    QPointer<SheetHost> pushed = new SheetHost(&pushedLog);
    navigation->pushViewController(pushed, false);
    WSPaymentView* pushedSheet = WSPaymentView::initWithInfo(WSPaymentViewModePassword, pushed, 1);
    pushedSheet->setDelegate(pushed);
    pushedSheet->show();
    QPointer<LMInputPass> panel = pushedSheet->paymentPasswordView();
    ASSERT_TRUE(panel && panel->isVisible());
    type(QStringLiteral("12"));

    navigation->popViewController(false);
    EXPECT_FALSE(panel && panel->isVisible()); // out of view with its screen at once
    ASSERT_TRUE(testsupport::waitUntil([&] { return pushed.isNull() && panel.isNull(); }));
    EXPECT_TRUE(window.findChildren<LMInputPass*>().isEmpty());
    EXPECT_TRUE(pushedLog.isEmpty());
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClicks(focused, QStringLiteral("3456"));
}

TEST_F(PasswordTest, AHostDeletedMidSlideOrFromItsOwnConfirmLeavesNothingBehind)
{
    platform::Animation::setEnabled(true);
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    QPointer<LMInputPass> panel = sheet->paymentPasswordView();
    delete host;
    host = nullptr;
    EXPECT_TRUE(panel.isNull() || !panel->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel.isNull(); }));
    testsupport::spin(300); // the slide that was under way has nothing left to move

    // A screen that goes away in its own confirm (its sheet with it), inside the panel's key handling.
    platform::Animation::setEnabled(false);
    QStringList secondLog;
    auto* second = new SheetHost(&secondLog);
    window.setRootViewController(second);
    WSPaymentView* secondSheet = WSPaymentView::initWithInfo(WSPaymentViewModePassword, second, 1);
    secondSheet->setDelegate(second);
    second->onConfirm = [second] { delete second; };
    secondSheet->show();
    panel = secondSheet->paymentPasswordView();
    type(QStringLiteral("123456"));
    EXPECT_EQ(secondLog, QStringList{QStringLiteral("confirm 123456")});
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel.isNull(); }));
    EXPECT_TRUE(window.findChildren<LMInputPass*>().isEmpty());
}

TEST_F(PasswordTest, ADroppedSheetTakesItsPanelAlong)
{
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    QPointer<LMInputPass> panel = sheet->paymentPasswordView();
    sheet->deleteLater(); // quick park drops its sheet and makes a new one for the next payment
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel.isNull(); }));
    EXPECT_TRUE(window.findChildren<LMInputPass*>().isEmpty());
    auto* next = WSPaymentView::initWithInfo(WSPaymentViewModePassword, host, 1);
    next->setDelegate(host);
    next->show();
    type(QStringLiteral("000000"));
    EXPECT_EQ(log, QStringList{QStringLiteral("confirm 000000")});
}

TEST_F(PasswordTest, ThePanelFollowsItsHostOutOfViewAndBack)
{
    auto* screen = new SheetHost(&log);
    auto* navigation = new platform::NavigationController(screen);
    window.setRootViewController(navigation);
    WSPaymentView* screenSheet = WSPaymentView::initWithInfo(WSPaymentViewModePassword, screen, 1);
    screenSheet->setDelegate(screen);
    screenSheet->show();
    QPointer<LMInputPass> panel = screenSheet->paymentPasswordView();
    navigation->pushViewController(new platform::ViewController, false);
    EXPECT_FALSE(panel->isVisible());
    navigation->popViewController(false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), panel->inputView()->textField());
    type(QStringLiteral("246810"));
    EXPECT_EQ(log, QStringList{QStringLiteral("confirm 246810")});
}

TEST_F(PasswordTest, TheNumberPadComesUpWithThePanelAndGoesDownWithIt)
{
    QStringList keyboard;
    QObject observer;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(&observer, platform::SoftKeyboard::willShowNotification(),
                       [&](const platform::Notification&) { keyboard.append(QStringLiteral("show")); });
    center.addObserver(&observer, platform::SoftKeyboard::willHideNotification(),
                       [&](const platform::Notification&) { keyboard.append(QStringLiteral("hide")); });
    sheet->show();
    ASSERT_TRUE(testsupport::screensSettled()); // the panel has slid up
    EXPECT_EQ(keyboard, QStringList{QStringLiteral("show")});
    sheet->dismiss();
    EXPECT_EQ(keyboard, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
    // The focus does not wander to the screen's own field.
    EXPECT_NE(QApplication::focusWidget(), host->field);
}
