// Plate binding on a scripted server: the list with its dot rule, the seven slots filled from the plate
// keyboards, binding, and removal of the swiped plate.
#include "PersonalScreenTest.h"

#include <QJsonArray>
#include <QPointer>

#include <string_view>

#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/AlertController.h"
#include "platform/ProgressHUD.h"
#include "support/DesktopKeys.h"
#include "support/Screenshots.h"
#include "ui/PlateAbView.h"
#include "ui/PlateNumberView.h"

using namespace personaltest;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

using Screen = LMPersonalPlateBindViewController;

// Builds the list body the scripted server returns: one object per text, each holding only a
// "plate" key, in the given order; an empty text list gives an empty array.
QJsonArray plates(const QStringList& texts)
{
    QJsonArray list;
    for (const QString& text : texts)
        list.append(QJsonObject{{QStringLiteral("plate"), text}});
    return list;
}

// Each test calls openScreen first, since screen and navigation stay null until it runs and every
// helper below reads screen.
class PlateBindTest : public PersonalScreenTest
{
protected:
    // The screen once its first list answer is shown.
    Screen* openScreen(const ScriptedAnswer& list)
    {
        server.setAnswer(appPath("/plate/list"), list);
        screen = new Screen;
        navigation = open(screen);
        // The wait needs at least one request and no visible indicator, so the first list answer
        // has been applied before any test reads the rows; the answer is set before the screen is
        // built because this wait expects a request to have gone out by then.
        EXPECT_TRUE(waitUntil([&] { return server.requestCount() >= 1 && !platform::ProgressHUD::isVisible(); }));
        return screen;
    }
    QStringList shown() const
    {
        QStringList texts;
        // Rows are read from index 0 until plateRow gives null, so the result is every row shown,
        // in order.
        for (int i = 0; screen->plateRow(i); ++i)
            texts.append(screen->plateRow(i)->findChild<QLabel*>(QStringLiteral("plateLabel"))->text());
        return texts;
    }
    QStringList slotTitles() const
    {
        QStringList titles;
        // One title per slot button, in button order; an empty slot gives an empty string, so the
        // list length stays the number of slots.
        for (QPushButton* button : screen->plateButtonArray())
            titles.append(button->text());
        return titles;
    }
    // The slot whose underline is red; -1 when none is.
    int redSlot() const
    {
        // Underlines are paired with slots by index; the first whose style sheet mentions red is
        // taken.
        const QList<QWidget*> lines = screen->plateLabelArray();
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i)->styleSheet().contains(QStringLiteral("red")))
                return i;
        }
        return -1;
    }
    // The province keyboard counts as shown only at x 0; while it slides it sits elsewhere, so
    // tests wait on this rather than check it once.
    bool provinceKeysShown() const { return screen->paymentView()->plateNumberView()->x() == 0; }
    // Taps the key of that text on the keyboard on screen, once that keyboard has slid into place.
    void key(const QString& text)
    {
        // Each poll walks both keyboards and skips any not at x 0, so a key is only taken from the
        // board that has fully slid in; if several keys match, the last one found wins.
        QPushButton* found = nullptr;
        const bool shown = waitUntil([&] {
            if (!screen->paymentView())
                return false;
            for (QWidget* board : {static_cast<QWidget*>(screen->paymentView()->plateNumberView()),
                                   static_cast<QWidget*>(screen->paymentView()->plateAbView())}) {
                if (board->x() != 0)
                    continue;
                for (QPushButton* button : board->findChildren<QPushButton*>()) {
                    if (button->text() == text)
                        found = button;
                }
            }
            return found != nullptr;
        });
        // An ASSERT inside this void helper ends only the helper, not the test, so a missing key
        // is reported and the test goes on.
        ASSERT_TRUE(shown) << "no key " << text.toStdString();
        tap(found);
    }
    void slotTap(int index) { tap(screen->plateButtonArray().at(index)); }
    // "删除" uncovered on the row, then the alert's button.
    platform::AlertController* swipeDelete(int row)
    {
        // The row's right utility buttons are uncovered and the first is tapped; the result is the
        // alert presented in reply, or null if none appears within the wait.
        SwipeRow* swiped = screen->plateRow(row);
        swiped->showRightUtilityButtons();
        tap(swiped->rightUtilityButton(0));
        platform::AlertController* alert = nullptr;
        return waitUntil([&] {
            // The assignment inside the condition keeps the cast result, so once the wait succeeds
            // alert holds the presented alert.
            return (alert = qobject_cast<platform::AlertController*>(screen->presentedViewController()));
        })
                   ? alert
                   : nullptr;
    }

    Screen* screen = nullptr;
    platform::NavigationController* navigation = nullptr;
};

// contentForPlate adds the dot after the first two characters only when there are more than two;
// empty, one- and two-character inputs come back unchanged, e.g. "澜A1" gives "澜A·1".
TEST_F(PlateBindTest, ListShowsPlatesWithTheDotAndSkipsMalformedElements)
{
    const struct
    {
        QString plate;
        QString content;
    } rows[] = {{QString(), QString()},
                {QStringLiteral("澜"), QStringLiteral("澜")},
                {QStringLiteral("澜A"), QStringLiteral("澜A")},
                {QStringLiteral("澜A1"), QStringLiteral("澜A·1")},
                {QStringLiteral("澜A12345"), QStringLiteral("澜A·12345")}};
    for (const auto& row : rows)
        EXPECT_EQ(Screen::contentForPlate(row.plate), row.content) << row.plate.toStdString();

    // Both plates are well formed; "AB" has two characters and so shows with no dot.
    QJsonArray answer = plates({QStringLiteral("澜A12345"), QStringLiteral("AB")});
    answer.insert(1, QJsonValue::Null);
    answer.insert(1, QJsonObject{{QStringLiteral("plate"), QJsonValue::Null}});
    answer.insert(1, QJsonObject{{QStringLiteral("plate"), 5}});
    // Each insert at index 1 goes in front of the previous one, giving 澜A12345, a bare string, a
    // numeric plate, a null plate, a null element, then AB; only the first and last may become
    // rows.
    answer.insert(1, QStringLiteral("澜B00000"));
    openScreen(success(answer));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("澜A·12345"), QStringLiteral("AB")}));
    // The list query carries the phone logged in by SetUp as userCode.
    EXPECT_EQ(queryValue(server.lastRequest(), QStringLiteral("userCode")), kPhone);
    EXPECT_EQ(screen->title(), QStringLiteral("车辆绑定"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_plate_bind"));

    // A failed reload keeps the rows; an answer that is not a list empties them.
    server.setAnswer(appPath("/plate/list"), failure(QStringLiteral("服务器繁忙")));
    screen->requestPlate();
    ASSERT_TRUE(waitForToast(QStringLiteral("服务器繁忙")));
    EXPECT_EQ(shown().size(), 2);
    // An object where a list is expected counts as no plates: the rows go, while the note and the
    // done button stay visible.
    server.setAnswer(appPath("/plate/list"), success(QJsonObject{}));
    screen->requestPlate();
    ASSERT_TRUE(waitUntil([&] { return shown().isEmpty(); }));
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("invoiceNote"))->isVisible());
    EXPECT_TRUE(screen->doneButton()->isVisible());
}

TEST_F(PlateBindTest, SlotsFollowTheSheetAndBindingResetsThem)
{
    // An empty list leaves only the slots to check.
    openScreen(success(QJsonArray{}));
    EXPECT_EQ(slotTitles(), Screen::initialPlateArray());

    // "确定" with five empty slots: refused before any request.
    const int before = server.requestCount();
    tap(screen->doneButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("请正确选择车牌号")));
    EXPECT_EQ(server.requestCount(), before);

    // Slot 3 opens the letters; slot 1 switches to the provinces; its key moves on to slot 2 and the letters.
    slotTap(2);
    ASSERT_NE(screen->paymentView(), nullptr);
    EXPECT_FALSE(provinceKeysShown());
    EXPECT_EQ(redSlot(), 2);
    slotTap(0);
    ASSERT_TRUE(waitUntil([&] { return provinceKeysShown(); }));
    // buttonTag records which slot the sheet fills: kFirstSlotTag for slot 0, plus the index for
    // later slots.
    EXPECT_EQ(screen->paymentView()->buttonTag(), Screen::kFirstSlotTag);
    key(QStringLiteral("澜"));
    ASSERT_TRUE(waitUntil([&] { return !provinceKeysShown(); }));
    EXPECT_EQ(redSlot(), 1);
    EXPECT_EQ(screen->paymentView()->buttonTag(), Screen::kFirstSlotTag + 1);
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_plate_bind_sheet"));
    // With 澜 in slot 0 and the line on slot 1, these five keys fill slots 1 to 5; the sheet stays
    // open while slot 6 is empty.
    for (const QString& text :
         {QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
        key(text);
    EXPECT_NE(screen->paymentView(), nullptr);
    key(QStringLiteral("5")); // the seventh slot closes the sheet
    EXPECT_TRUE(waitUntil([&] { return screen->paymentView() == nullptr; }));
    EXPECT_EQ(redSlot(), -1);
    // plateArray holds the typed characters apart from the button titles, so both are checked
    // across this test.
    EXPECT_EQ(screen->plateArray().join(QString()), QStringLiteral("澜B12345"));

    // Refused: the slots keep what was typed.
    server.setAnswer(appPath("/plate/add"), failure(QStringLiteral("该车牌已被其他用户绑定")));
    tap(screen->doneButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("该车牌已被其他用户绑定")));
    EXPECT_EQ(slotTitles().join(QString()), QStringLiteral("澜B12345"));

    // Bound: the slots start over and the list comes again, with the plate.
    server.setAnswer(appPath("/plate/add"), success(QJsonValue::Null));
    server.setAnswer(appPath("/plate/list"), success(plates({QStringLiteral("澜B12345")})));
    tap(screen->doneButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("车辆绑定成功")));
    // The add body spells the key usercode, unlike the list query's userCode, and sends the joined
    // slots with an empty platecolor.
    EXPECT_EQ(jsonBody(accounttest::requestTo(server, appPath("/plate/add"))),
              (QJsonObject{{QStringLiteral("usercode"), kPhone},
                           {QStringLiteral("plate"), QStringLiteral("澜B12345")},
                           {QStringLiteral("platecolor"), QStringLiteral("")}}));
    // A successful binding resets both the titles and plateArray to initialPlateArray.
    EXPECT_EQ(slotTitles(), Screen::initialPlateArray());
    EXPECT_EQ(screen->plateArray(), Screen::initialPlateArray());
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{QStringLiteral("澜B·12345")}; }));
}

// On the desktop: the keyboard's letters and digits fill the slots as the keys do; Escape or a click beside
// the sheet closes it, no slot stays marked, and the next slot tapped opens it again.
TEST_F(PlateBindTest, DesktopKeysFillTheSlotsAndEscapeOrAClickBesideClosesTheSheet)
{
    openScreen(success(QJsonArray{}));
    slotTap(0);
    ASSERT_TRUE(waitUntil([&] { return screen->paymentView() && provinceKeysShown(); }));
    key(QStringLiteral("澜"));
    if (QWidget* focus = window->focusWidget())
        focus->clearFocus();
    // After 澜 in slot 0, these five keys fill slots 1 to 5 and leave the red line on slot 6, the
    // seventh.
    for (const Qt::Key typed : {Qt::Key_B, Qt::Key_8, Qt::Key_K, Qt::Key_6, Qt::Key_1})
        QTest::keyClick(window.get(), typed);
    EXPECT_EQ(slotTitles().mid(0, 6).join(QString()), QStringLiteral("澜B8K61"));
    EXPECT_EQ(redSlot(), 6);
    QTest::keyClick(window.get(), Qt::Key_8);
    EXPECT_EQ(screen->plateArray().join(QString()), QStringLiteral("澜B8K618"));
    EXPECT_TRUE(waitUntil([&] { return screen->paymentView() == nullptr; })) << "the seventh slot closes the sheet";

    // Closes the sheet either by Escape or by a left click 4 pixels in from the screen's top right
    // corner, mapped into window coordinates so it lands beside the sheet.
    const auto closeBy = [&](const char* how) {
        if (std::string_view(how) == "Escape") {
            QTest::keyClick(window.get(), Qt::Key_Escape);
        } else {
            const QPoint beside = screen->mapTo(window.get(), QPoint(screen->width() - 4, 4));
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, beside);
        }
    };
    // Each way of closing runs twice, from slot 3 and again from slot 4, so a close must leave the
    // sheet unmarked and able to reopen.
    for (const char* how : {"Escape", "click"}) {
        slotTap(3);
        ASSERT_TRUE(waitUntil([&] { return screen->paymentView() && screen->paymentView()->isShowing(); })) << how;
        EXPECT_EQ(redSlot(), 3);
        closeBy(how);
        EXPECT_TRUE(waitUntil([&] { return !screen->paymentView() || !screen->paymentView()->isShowing(); })) << how;
        EXPECT_EQ(redSlot(), -1) << how;
        // The close must take only the sheet; the screen stays on top of the navigation.
        EXPECT_EQ(navigation->topViewController(), screen) << how << " closed the sheet, not the screen";
        slotTap(4);
        EXPECT_TRUE(waitUntil([&] { return screen->paymentView() && screen->paymentView()->isShowing(); })) << how;
        EXPECT_EQ(redSlot(), 4) << how;
        if (std::string_view(how) == "Escape")
            testsupport::Screenshots::save(window.get(), QStringLiteral("personal_plate_bind_sheet_again"));
        closeBy(how);
    }
    // Opening and closing the sheet without typing leaves the seven characters typed earlier.
    EXPECT_EQ(screen->plateArray().join(QString()), QStringLiteral("澜B8K618"));
}

// Backspace as the desktop sends it clears the slot before the red line and takes the line and the sheet
// there, so a wrong character is typed again in its place; before the province there is nothing to clear.
TEST_F(PlateBindTest, BackspaceClearsTheSlotBeforeTheCursor)
{
    openScreen(success(QJsonArray{}));
    const auto sheetShowing = [&] { return screen->paymentView() && screen->paymentView()->isShowing(); };
    slotTap(2);
    ASSERT_TRUE(waitUntil(sheetShowing));
    // The first two slots start filled, so from slot 2 B fills slot 2 and 9 fills slot 3;
    // Backspace then clears slot 3, the one before the line, and moves the line back onto it.
    for (const Qt::Key typed : {Qt::Key_B, Qt::Key_9, Qt::Key_Backspace})
        testsupport::pressKey(typed);
    EXPECT_EQ(slotTitles().mid(0, 4),
              (QStringList{QStringLiteral("澜"), QStringLiteral("A"), QStringLiteral("B"), QString()}));
    EXPECT_EQ(screen->plateArray().at(3), QString());
    EXPECT_EQ(redSlot(), 3);
    ASSERT_TRUE(sheetShowing());
    // The sheet now fills slot 3, so the next key replaces the cleared 9.
    EXPECT_EQ(screen->paymentView()->buttonTag(), Screen::kFirstSlotTag + 3);
    for (const Qt::Key typed : {Qt::Key_8, Qt::Key_K, Qt::Key_6, Qt::Key_1})
        testsupport::pressKey(typed);
    EXPECT_TRUE(waitUntil([&] { return screen->paymentView() == nullptr; })) << "the seventh slot closes the sheet";
    EXPECT_EQ(slotTitles().join(QString()), QStringLiteral("澜AB8K61"));
    EXPECT_EQ(screen->plateArray().join(QString()), QStringLiteral("澜AB8K61"));

    // Back over the letter to the province, whose keys slide in, and no further.
    slotTap(2);
    ASSERT_TRUE(waitUntil(sheetShowing));
    // From the line on slot 2, the first Backspace clears slot 1, the second slot 0, and the third
    // finds nothing before the province and changes nothing; slots 2 to 6 are untouched.
    for (int i = 0; i < 3; ++i)
        testsupport::pressKey(Qt::Key_Backspace);
    const QStringList left{QString(),           QString(),           QStringLiteral("B"), QStringLiteral("8"),
                           QStringLiteral("K"), QStringLiteral("6"), QStringLiteral("1")};
    EXPECT_EQ(slotTitles(), left);
    EXPECT_EQ(screen->plateArray(), left);
    EXPECT_EQ(redSlot(), 0);
    ASSERT_TRUE(sheetShowing());
    // With the line on slot 0 the sheet switches back to the province keys.
    EXPECT_EQ(screen->paymentView()->buttonTag(), Screen::kFirstSlotTag);
    ASSERT_TRUE(waitUntil([&] { return provinceKeysShown(); }));
    key(QStringLiteral("澜"));
    EXPECT_TRUE(waitUntil([&] { return !provinceKeysShown(); })) << "the second slot takes the letters again";
    EXPECT_EQ(redSlot(), 1);
    EXPECT_EQ(slotTitles().at(0), QStringLiteral("澜"));
}

TEST_F(PlateBindTest, RemovalDeletesTheSwipedPlateEvenAfterTheListChanged)
{
    openScreen(success(plates({QStringLiteral("澜A12345"), QStringLiteral("澜B8K618")})));
    ASSERT_EQ(shown().size(), 2);

    // "保留", and Escape, keep the plate and close the row.
    platform::AlertController* alert = swipeDelete(1);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("确定要移除该车牌吗?"));
    ASSERT_TRUE(waitUntil([&] { return alert->buttonForAction(QStringLiteral("保留")) != nullptr; }));
    tap(alert->buttonForAction(QStringLiteral("保留")));
    ASSERT_TRUE(waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    // Choosing "保留" also closes the swiped row.
    EXPECT_FALSE(screen->plateRow(1)->isOpen());
    alert = swipeDelete(1);
    ASSERT_NE(alert, nullptr);
    // The wait lets the alert finish appearing so the Escape reaches a shown alert.
    ASSERT_TRUE(testsupport::screensSettled()); // the sheet is in view
    QTest::keyClick(alert, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    // An empty path from requestTo means no delete request was recorded.
    EXPECT_EQ(accounttest::requestTo(server, appPath("/plate/delete")).path, QByteArray());

    // The second plate is swiped; a list answer puts another plate first before "删除" is chosen.
    alert = swipeDelete(1);
    ASSERT_NE(alert, nullptr);
    server.setAnswer(appPath("/plate/list"), success(plates({QStringLiteral("澜C00001"), QStringLiteral("澜A12345"),
                                                             QStringLiteral("澜B8K618")})));
    // The reload while the alert is open moves 澜A12345 to row 1; the delete must still name the
    // plate that was swiped.
    screen->requestPlate();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 3; }));

    // The refusal is scripted to arrive late, so the alert's tap and the reply do not happen
    // together.
    server.setAnswer(appPath("/plate/delete"), failure(QStringLiteral("该车牌未绑定")).late(100));
    ASSERT_TRUE(waitUntil([&] { return alert->buttonForAction(QStringLiteral("删除")) != nullptr; }));
    tap(alert->buttonForAction(QStringLiteral("删除")));
    ASSERT_TRUE(waitForToast(QStringLiteral("该车牌未绑定")));
    EXPECT_EQ(shown().size(), 3) << "a refused removal keeps the row";
    // The body names 澜B8K618, the swiped plate, not the plate now shown at row 1.
    EXPECT_EQ(jsonBody(server.lastRequest()).value(QStringLiteral("plate")), QStringLiteral("澜B8K618"));

    server.setAnswer(appPath("/plate/delete"), success(QJsonValue::Null));
    // After the reload the swiped plate sits at row 2.
    alert = swipeDelete(2);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(waitUntil([&] { return alert->buttonForAction(QStringLiteral("删除")) != nullptr; }));
    tap(alert->buttonForAction(QStringLiteral("删除")));
    ASSERT_TRUE(waitForToast(QStringLiteral("删除成功")));
    EXPECT_EQ(jsonBody(server.lastRequest()), (QJsonObject{{QStringLiteral("usercode"), kPhone},
                                                           {QStringLiteral("plate"), QStringLiteral("澜B8K618")}}));
    // The scripted list still holds three plates, so the two rows left show the row was dropped
    // without that list being applied again.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("澜C·00001"), QStringLiteral("澜A·12345")}));
}

// The row opened by a right click holds the focus when its 删除 asks; Escape as the desktop sends it is the
// alert's "保留": the plate stays, and so does the screen.
TEST_F(PlateBindTest, EscapeKeepsThePlateAndTheScreen)
{
    openScreen(success(plates({QStringLiteral("澜A12345"), QStringLiteral("澜B8K618")})));
    SwipeRow* row = screen->plateRow(1);
    // A right click opens the row's utility buttons in place of a swipe.
    QTest::mouseClick(row, Qt::RightButton, {}, row->rect().center());
    ASSERT_TRUE(waitUntil([&] { return row->isOpen(); }));
    tap(row->rightUtilityButton(0));
    // QPointer lets the wait see the alert being destroyed once Escape dismisses it.
    QPointer<platform::AlertController> alert;
    ASSERT_TRUE(waitUntil(
        [&] { return (alert = qobject_cast<platform::AlertController*>(screen->presentedViewController())); }));
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return alert.isNull(); }));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(shown().size(), 2);
    // Escape sent no delete request.
    EXPECT_EQ(accounttest::requestTo(server, appPath("/plate/delete")).path, QByteArray());
}

// A second tap on "确定" while the binding is under way binds nothing more; the indicator of a list
// still loading goes when the screen goes.
TEST_F(PlateBindTest, OneBindingPerTapAndTheIndicatorLeavesWithTheScreen)
{
    openScreen(success(QJsonArray{}));
    slotTap(0);
    ASSERT_TRUE(waitUntil([&] { return screen->paymentView() && provinceKeysShown(); }));
    for (const QString& text : {QStringLiteral("澜"), QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")})
        key(text);
    ASSERT_EQ(screen->plateArray().join(QString()), QStringLiteral("澜B12345"));

    const auto adds = [&] { return accounttest::requestCountTo(server, appPath("/plate/add")); };
    // The add reply is delayed so the second tap lands while the first binding is still pending.
    server.setAnswer(appPath("/plate/add"), success(QJsonValue::Null).late(300));
    server.setAnswer(appPath("/plate/list"), success(plates({QStringLiteral("澜B12345")})));
    tap(screen->doneButton());
    // The wait for the first add to reach the server comes before the second tap, so that tap
    // falls inside the pending binding.
    ASSERT_TRUE(waitUntil([&] { return adds() == 1; }));
    tap(screen->doneButton());
    ASSERT_TRUE(waitForToast(QStringLiteral("车辆绑定成功")));
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{QStringLiteral("澜B·12345")}; }));
    // Exactly one add request, though "确定" was tapped twice.
    EXPECT_EQ(adds(), 1);

    // never() leaves the list request unanswered, keeping the indicator up until the screen goes.
    server.setAnswer(appPath("/plate/list"), ScriptedAnswer::never());
    screen->requestPlate();
    ASSERT_TRUE(platform::ProgressHUD::isVisible());
    // QPointer turns null when the popped screen is deleted, which the next wait relies on.
    QPointer<Screen> gone(screen);
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }));
    // The indicator must go once the screen is gone, even though its request never got an answer.
    EXPECT_TRUE(waitUntil([] { return !platform::ProgressHUD::isVisible(); }));
}

} // namespace
