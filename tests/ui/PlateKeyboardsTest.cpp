/*
 * Drives the plate-entry sheet's two on-screen keyboards through the SheetTest fixture, whose host
 * screen logs each delegate report as a line of text. Each test builds a sheet with
 * initWithInfo(mode, host, tag) and shows it. It then clicks keys, calls showOther, dismisses the
 * sheet or sends desktop key events, and checks key layout, keyboard geometry, the log and which
 * PlateKeyboard children remain under the host. The helpers below find keys by consecutive view
 * tags and group them into rows by their top edge. Geometry is read only after waitUntil sees the
 * slides end, so keyboards are never measured mid-move.
 */
#include "SheetHost.h"

#include <QPointer>

#include "platform/Animation.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "ui/PlateAbView.h"
#include "ui/PlateNumberView.h"
#include "ui/WSPaymentView.h"

namespace {

// Gives one string per key from a space-separated list, read as UTF-8 so the province characters
// survive; "0 1 2" gives three entries, and an empty string gives a single empty entry.
QStringList split(const char* keys)
{
    return QString::fromUtf8(keys).split(QLatin1Char(' '));
}

// The keyboard's keys in tag order, and the number of keys on each row (by their top edge).
QList<QPushButton*> keysOf(PlateKeyboard* keyboard)
{
    QList<QPushButton*> keys;
    // Counts up from firstKeyTag and stops at the first tag that holds no push button, so keys
    // must carry consecutive tags; a gap would hide every key after it.
    for (int tag = PlateKeyboard::firstKeyTag;; ++tag) {
        auto* key = qobject_cast<QPushButton*>(platform::viewWithTag(keyboard, tag));
        if (!key)
            return keys;
        keys.append(key);
    }
}

// Starts a new row whenever a key's top edge differs from the previous key's, so keys must arrive
// row by row. Tops 10, 10, 60 give {2, 1}. Because top starts at -1, the first key always opens a
// row; no keys give an empty list.
QList<int> rowLengths(const QList<QPushButton*>& keys)
{
    QList<int> rows;
    int top = -1;
    for (const QPushButton* key : keys) {
        if (key->y() != top) {
            rows.append(0);
            top = key->y();
        }
        ++rows.last();
    }
    return rows;
}

// The sheet and both keyboards are 300 points tall, scaled by the device factor and rounded; the
// geometry checks below all compare against this.
int sheetHeight()
{
    return qRound(300 * LMDevice::screenBLWithHeight());
}

} // namespace

TEST_F(SheetTest, EveryKeyOfBothKeyboardsReachesTheDelegateWithTheCurrentFieldTag)
{
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeProvince, host, 2000);
    sheet->setDelegate(host);
    sheet->show();
    testsupport::Screenshots::save(&window, QStringLiteral("ui_sheet_province"));

    // The province board has 34 keys in rows of 10, 10, 10 and 4, is on screen as soon as Province
    // mode shows, and takes tag 2000. The letter-and-digit board has 36 keys in rows of 10, 10, 10
    // and 6, needs showOther(true), and takes tag 2003.
    const struct
    {
        PlateKeyboard* keyboard;
        QStringList texts;
        QList<int> rows;
        bool showOther; // the argument that brings this keyboard on screen
        int tag;
    } boards[] = {
        {sheet->plateNumberView(),
         split("京 沪 澜 浙 津 渝 黑 吉 辽 蒙 冀 新 甘 青 陕 宁 豫 鲁 晋 皖 湘 苏 川 贵 黔 滇 桂 藏 赣 粤 闽 台 琼 港"),
         {10, 10, 10, 4},
         false,
         2000},
        {sheet->plateAbView(),
         split("0 1 2 3 4 5 6 7 8 9 Q W E R T Y U I O P A S D F G H J K L Z X C V B N M"),
         {10, 10, 10, 6},
         true,
         2003},
    };
    for (const auto& board : boards) {
        ASSERT_NE(board.keyboard, nullptr);
        // areaArray must match the expected list exactly, order included.
        EXPECT_EQ(board.keyboard->areaArray(), board.texts);
        const QList<QPushButton*> keys = keysOf(board.keyboard);
        // Stops here on a count mismatch so the index loop below never reads past either list.
        ASSERT_EQ(keys.size(), board.texts.size());
        EXPECT_EQ(rowLengths(keys), board.rows);
        if (board.showOther)
            sheet->showOther(true);
        // Set before any click, so every report from this board carries this board's tag.
        sheet->setButtonTag(board.tag);
        // Clicks are sent only once the board has reached x 0, so each one lands on an on-screen
        // keyboard.
        EXPECT_TRUE(testsupport::waitUntil([&] { return board.keyboard->x() == 0; })); // slid into place
        // Cleared so the comparison below sees only this board's clicks.
        log.clear();
        QStringList expected;
        for (int i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i]->text(), board.texts[i]);
            QTest::mouseClick(keys[i], Qt::LeftButton);
            // Same form as SheetHost::didTapButton writes: "key <text> <tag>".
            expected.append(QStringLiteral("key %1 %2").arg(board.texts[i]).arg(board.tag));
        }
        EXPECT_EQ(log, expected);
    }
    testsupport::Screenshots::save(&window, QStringLiteral("ui_sheet_letters"));

    // A new field tag applies to the very next key.
    log.clear();
    // No re-show is needed: the very next key reports 2001 instead of the 2003 set in the loop.
    sheet->setButtonTag(2001);
    EXPECT_EQ(sheet->buttonTag(), 2001);
    QTest::mouseClick(keysOf(sheet->plateAbView()).at(0), Qt::LeftButton);
    EXPECT_EQ(log, QStringList{QStringLiteral("key 0 2001")});
}

TEST_F(SheetTest, KeysAreLaidOutTenToARowOnTheGreyBoard)
{
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeProvince, host, 2000);
    sheet->show();
    // 320 x 568 points: w = 1, h = 568 / 518.
    const qreal h = 568.0 / 518.0;
    const QList<QPushButton*> keys = keysOf(sheet->plateNumberView());
    ASSERT_EQ(keys.size(), 34);
    // 320 points, less 3-point margins on both sides (6), less nine 5-point gaps (45), over 10
    // keys gives 26.9. The second key then starts at 3 + 26.9 + 5 = 34.9, which rounds to 35.
    const qreal keyWidth = (320 - 6 - 45) / 10.0;
    EXPECT_EQ(keys[0]->geometry(), QRectF(3, 10 * h, keyWidth, 40 * h).toRect());
    EXPECT_EQ(keys[1]->x(), qRound(3 + keyWidth + 5));
    // Second row top: first row top 10h plus key height 40h plus a 10-point gap, about 10.97 +
    // 43.86 + 10 = 64.8, so 65.
    EXPECT_EQ(keys[10]->y(), qRound(10 * h + 40 * h + 10));
    // Key 33 is on the fourth row, three row pitches of 40h + 10 below the first.
    EXPECT_EQ(keys[33]->y(), qRound(10 * h + 3 * (40 * h + 10)));
    // No key may take keyboard focus when it is clicked.
    for (QPushButton* key : keys)
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
    const QImage board = sheet->plateNumberView()->grab().toImage();
    // Sampled 3 pixels down at the middle, above the first row (which starts near 11), so it reads
    // the board's own grey.
    EXPECT_EQ(board.pixelColor(board.width() / 2, 3), QColor(209, 211, 215));
    // White keys that turn blue while pressed.
    QPushButton* key = keys[0];
    // 3 pixels in from the key's left edge at half height, inside the key's face.
    const QPoint beside(3, key->height() / 2);
    EXPECT_EQ(key->grab().toImage().pixelColor(beside), QColor(Qt::white));
    // Pressed without release so the pressed colour can be read; the release after it leaves the
    // key in its normal state.
    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(key->grab().toImage().pixelColor(beside), QColor(45, 166, 236));
    QTest::mouseRelease(key, Qt::LeftButton);
}

TEST_F(SheetTest, ShowOtherSlidesBothKeyboardsOneScreenWidth)
{
    const int W = window.width();
    // Top edge shared by the sheet and both keyboards: window bottom less the sheet height.
    const int top = window.height() - sheetHeight();
    // mode, calls of showOther, then the x of the province keyboard and of the letter-and-digit keyboard
    const struct
    {
        WSPaymentViewMode mode;
        QList<bool> calls;
        int provinceX;
        int lettersX;
    } rows[] = {
        {WSPaymentViewModeProvince, {}, 0, W},
        {WSPaymentViewModeProvince, {true}, -W, 0},
        {WSPaymentViewModeProvince, {true, false}, 0, W},
        {WSPaymentViewModeLetters, {}, W, 0},
        {WSPaymentViewModeLetters, {false}, 0, -W},
        {WSPaymentViewModeLetters, {false, true}, W, 0},
        // Each call moves the pair, whatever is on screen.
        {WSPaymentViewModeProvince, {true, true}, -2 * W, -W},
    };
    // Each call moves both boards by one window width whatever is on screen. In Province mode,
    // {true} takes province from 0 to -W and letters from W to 0, while {true, true} goes on to
    // -2W and -W.
    for (const auto& row : rows) {
        WSPaymentView* sheet = WSPaymentView::initWithInfo(row.mode, host, 2000);
        sheet->show();
        EXPECT_EQ(sheet->geometry(), QRect(0, top, W, sheetHeight()));
        for (bool other : row.calls)
            sheet->showOther(other);
        // Where the slide ends.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return sheet->plateNumberView()->geometry() == QRect(row.provinceX, top, W, sheetHeight()) &&
                   sheet->plateAbView()->geometry() == QRect(row.lettersX, top, W, sheetHeight());
        }));
        // Checked again outside the wait so a failure prints the actual rectangles.
        EXPECT_EQ(sheet->plateNumberView()->geometry(), QRect(row.provinceX, top, W, sheetHeight()));
        EXPECT_EQ(sheet->plateAbView()->geometry(), QRect(row.lettersX, top, W, sheetHeight()));
        // The keyboards are children of the host, not of the sheet.
        EXPECT_EQ(sheet->plateNumberView()->parentWidget(), host);
        // Deleting the sheet must also remove its keyboards from the host; the wait after the loop
        // allows that to finish later.
        delete sheet;
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return host->findChildren<PlateKeyboard*>().isEmpty(); }));
}

TEST_F(SheetTest, DismissRemovesEverythingAndTheNextShowBuildsFreshKeyboards)
{
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeLetters, host, 2001);
    // Dismiss on a sheet that was never shown must do nothing.
    sheet->dismiss(); // not shown: nothing
    sheet->show();
    sheet->showOther(false);
    // QPointer turns null once the keyboard object is destroyed, which is what the waits below
    // check.
    QPointer<PlateKeyboard> oldProvince = sheet->plateNumberView();
    QPointer<PlateKeyboard> oldLetters = sheet->plateAbView();
    sheet->dismiss();
    // A second dismiss must do no harm.
    sheet->dismiss();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !sheet->isVisible(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return oldProvince.isNull() && oldLetters.isNull(); }));
    EXPECT_TRUE(host->findChildren<PlateKeyboard*>().isEmpty());

    sheet->show();
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_NE(sheet->plateAbView(), nullptr);
    ASSERT_TRUE(settled(sheet));
    // The mode passed to initWithInfo decides the start again, not the showOther(false) of the
    // earlier show.
    EXPECT_EQ(sheet->plateAbView()->x(), 0); // mode 1 again: letters on screen
    EXPECT_EQ(host->findChildren<PlateKeyboard*>().size(), 2);
    // The tag given at creation reaches the rebuilt keyboard.
    EXPECT_EQ(sheet->plateAbView()->buttonTag(), 2001);
}

TEST_F(SheetTest, AnimatedShowAndDismissEndWhereTheyShould)
{
    // With animation on, show and showOther take time, so positions below are read mid-slide.
    platform::Animation::setEnabled(true);
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeProvince, host, 2000);
    sheet->show();
    QPointer<PlateKeyboard> province = sheet->plateNumberView();
    // Right after show the keyboard is still below its final top.
    EXPECT_GT(province->y(), window.height() - sheetHeight()); // still coming up
    const int top = window.height() - sheetHeight();
    EXPECT_TRUE(testsupport::waitUntil([&] { return province->y() == top; }));
    // showOther, dismiss and show are all called before the slide ends.
    sheet->showOther(true);
    // A dismissal and a new show before the slide ends: the slide completes first, the old keyboards
    // go, the new ones come.
    sheet->dismiss();
    sheet->show();
    // The keyboard from the first show must be destroyed, not reused.
    EXPECT_TRUE(testsupport::waitUntil([&] { return province.isNull(); }));
    ASSERT_NE(sheet->plateNumberView(), nullptr);
    EXPECT_TRUE(testsupport::waitUntil([&] { return sheet->plateNumberView()->y() == top; }));
    // Province mode again, so the new province board is on screen.
    EXPECT_EQ(sheet->plateNumberView()->x(), 0);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(host->findChildren<PlateKeyboard*>().size(), 2);
}

TEST_F(SheetTest, TheHostAboveTheKeyboardsStaysUsable)
{
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeProvince, host, 2000);
    sheet->setDelegate(host);
    sheet->show();
    ASSERT_TRUE(settled(sheet));
    // Through the window system, as a finger would.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, host->button->geometry().center());
    EXPECT_EQ(host->buttonTaps, 1);
    EXPECT_TRUE(sheet->plateNumberView()->isVisible());
    // 10, 20 from the keyboard's top-left lies inside the first key (x from 3, y from about 11),
    // so the report is its first key with the creation tag.
    const QPoint onKey = sheet->plateNumberView()->geometry().topLeft() + QPoint(10, 20);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onKey);
    EXPECT_EQ(log, QStringList{QStringLiteral("key 京 2000")});
}

TEST_F(SheetTest, ADelegateThatImplementsNothingOrIsGoneReceivesNothing)
{
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeProvince, host, 2000);
    sheet->show();
    QPushButton* key = keysOf(sheet->plateNumberView()).at(2);
    // With no delegate set, the click must neither crash nor log.
    QTest::mouseClick(key, Qt::LeftButton); // no delegate
    {
        // SilentDelegate overrides none of the callbacks.
        SilentDelegate silent;
        sheet->setDelegate(&silent);
        QTest::mouseClick(key, Qt::LeftButton);
        EXPECT_EQ(sheet->delegate(), &silent);
    }
    // Once silent goes out of scope the sheet reads its delegate as null.
    EXPECT_EQ(sheet->delegate(), nullptr); // gone with its object
    QTest::mouseClick(key, Qt::LeftButton);
    // The host was never the delegate here, so nothing may reach the log.
    EXPECT_TRUE(log.isEmpty());
    sheet->dismiss();
}

TEST_F(SheetTest, ASheetDroppedFromItsOwnKeyCallbackTakesItsKeyboardsAlong)
{
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeProvince, host, 2000);
    // The delegate deletes the sheet from inside its own key callback.
    struct Dropper : WSPaymentViewDelegate
    {
        WSPaymentView* sheet = nullptr;
        QString got;
        void didTapButton(const QString& text, int) override
        {
            got = text;
            delete sheet; // the screen forgets its sheet at once
        }
    } dropper;
    dropper.sheet = sheet;
    sheet->setDelegate(&dropper);
    sheet->show();
    QPointer<PlateKeyboard> province = sheet->plateNumberView();
    QTest::mouseClick(keysOf(province).at(0), Qt::LeftButton);
    EXPECT_EQ(dropper.got, QStringLiteral("京"));
    // The keyboards must leave the host even though their sheet died mid-callback.
    EXPECT_TRUE(testsupport::waitUntil([&] { return host->findChildren<PlateKeyboard*>().isEmpty(); }));
}

// On the desktop: the keyboard's letters and digits type as the keys do, Escape closes the keyboards, and so
// does a click on the screen beside them (not one between their keys); the delegate hears that they closed.
TEST_F(SheetTest, DesktopKeysTypeAndEscapeOrAClickBesideClose)
{
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeLetters, host, 2000);
    sheet->setDelegate(host);
    sheet->show();
    // With no widget holding focus, the key presses below go to the window and from there to the
    // sheet.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QTest::keyClick(&window, Qt::Key_A);
    QTest::keyClick(&window, Qt::Key_7);
    // The letters board has no comma key, so this press adds nothing to the log.
    QTest::keyClick(&window, Qt::Key_Comma);
    EXPECT_EQ(log, (QStringList{QStringLiteral("key A 2000"), QStringLiteral("key 7 2000")}));
    // Escape hides the keyboards and the delegate hears "keys closed".
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isShowing());
    EXPECT_EQ(log.last(), QStringLiteral("keys closed"));

    sheet->show();
    ASSERT_TRUE(sheet->isShowing());
    PlateAbView* letters = sheet->plateAbView();
    // x 1 lies left of the first key, which starts at 3, but still on the keyboard.
    QTest::mouseClick(letters, Qt::LeftButton, {}, QPoint(1, 1)); // the keyboard's edge, beside its first key
    EXPECT_TRUE(sheet->isShowing()) << "a click between the keys is on the keyboard";
    log.clear();
    // Near the top right of the host, clear of its field and button, so the click is beside the
    // keyboards and no host button tap is counted.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(host->width() - 10, 30));
    EXPECT_FALSE(sheet->isShowing());
    EXPECT_EQ(host->buttonTaps, 0);
    EXPECT_EQ(log, QStringList{QStringLiteral("keys closed")});
}

// Keys reach keyboards whose host is a page inside the screen in front, with the focus on nothing; a host out
// of view takes none, and the screen in front keeps its Escape.
TEST_F(SheetTest, DesktopKeysReachAPageAndNotACoveredOne)
{
    QStringList pageLog;
    auto* page = new SheetHost(&pageLog);
    page->setParent(host);
    // The page sits 40 points below the host's top edge.
    page->setGeometry(0, 40, host->width(), host->height() - 40);
    page->show();
    WSPaymentView* sheet = WSPaymentView::initWithInfo(WSPaymentViewModeLetters, page, 2003);
    sheet->setDelegate(page);
    sheet->show();
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // The page's sheet gets the key with its own tag, 2003.
    QTest::keyClick(&window, Qt::Key_B);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(pageLog, (QStringList{QStringLiteral("key B 2003"), QStringLiteral("keys closed")}));
    EXPECT_FALSE(sheet->isShowing());

    sheet->show();
    pageLog.clear();
    // Moved a whole width to the right, out of view, so C must not reach it.
    page->move(host->width(), 40); // scrolled aside, as a pager's other page
    QTest::keyClick(&window, Qt::Key_C);
    page->move(0, 40);
    // Back in place but hidden, so D must not reach it either.
    page->hide();
    QTest::keyClick(&window, Qt::Key_D);
    EXPECT_TRUE(pageLog.isEmpty());
    EXPECT_TRUE(sheet->isShowing());
}
