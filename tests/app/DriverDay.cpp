/*
 * Drives the parking app through one driver's whole day, end to end, against a local dev server:
 * the first-start guide and registration, profile and plate, payment password and recharge,
 * finding a lot and being guided to it, buying and renewing parking time, paying overtime arrears
 * for oneself and for a friend's plate, the history, a complaint answered by push, and logging
 * out. Most steps tap the real screens, wait for each to settle, then check what is shown against
 * the dev server's database through the ledger. The steps share state: menu is set at login and
 * cleared at logout, and ledger is reopened whenever the server restarts. ownArrearsFen carries
 * the overtime from the step that books it to the two steps that list and pay it. The steps must
 * run in order: guideToTheLot starts on the lot detail that findLotAndReadRules leaves open, the
 * renewal needs the pre-bought stay, and the arrears steps need the overtime booked first.
 */
#include "DriverDay.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <httplib.h>

#include <httplib.h>

#include "account/LMLoginViewController.h"
#include "account/LMRegisterViewController.h"
#include "app/LMMainViewController.h"
#include "app/LMWelcomeViewController.h"
#include "map/ClusterAnnotation.h"
#include "map/CustomCalloutView.h"
#include "map/LMNaviGuidance.h"
#include "map/LMNearbyPageViewController.h"
#include "map/LMParklotsDetailViewController.h"
#include "orders/LMArrearsSuppViewController.h"
#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingFinishedViewController.h"
#include "orders/LMParkingListViewController.h"
#include "orders/LMParkingNotCompletedViewController.h"
#include "parking/LMParkNewViewController.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "personal/LMMoreServerMsgViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/LMMyPageViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "personal/LMPersonalComplainViewController.h"
#include "personal/LMPersonalInfoViewController.h"
#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/ActionSheet.h"
#include "platform/AlertController.h"
#include "platform/Clock.h"
#include "platform/DriveManager.h"
#include "platform/DriveView.h"
#include "platform/HttpClient.h"
#include "platform/ImagePicker.h"
#include "platform/MapTileCache.h"
#include "platform/MapView.h"
#include "platform/NavigationBar.h"
#include "platform/NoticeBanner.h"
#include "platform/PagerTabView.h"
#include "platform/PaymentSheet.h"
#include "platform/ProgressHUD.h"
#include "platform/PushService.h"
#include "platform/Switch.h"
#include "platform/Toast.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMUserInfo.h"
#include "services/LocalMsgManager.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "support/FakeLocationService.h"
#include "support/LotMarkers.h"
#include "support/Screenshots.h"
#include "ui/LMInputPass.h"
#include "ui/PlateAbView.h"
#include "ui/PullTableView.h"
#include "ui/SegmentedControl.h"
#include "ui/WSPaymentView.h"
#include "ui/WXInputView.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletViewController.h"
#include "wallet/LMPersonalFreeViewController.h"
#include "wallet/LMPersonalSetPassViewController.h"

using testsupport::markerOf;
using testsupport::waitUntil;

namespace daytest {

namespace {

// The position given to the fake location service in SetUp, so it is the driver's position for
// every step.
const platform::Coordinate kCentre{30.274100, 120.155100};

// Finds the view carrying the tag anywhere under the screen. The result is null when no view has
// the tag or the view is not a QLineEdit, because qobject_cast returns null for other types; type
// and commitText then fail on it.
QLineEdit* field(QWidget* screen, int tag)
{
    return qobject_cast<QLineEdit*>(platform::viewWithTag(screen, tag));
}

// Chinese text as an input method delivers it: its committed string, into the focused field.
void commitText(QLineEdit* edit, const QString& text)
{
    // ASSERT_* can only return from a void function, which is why this helper returns nothing; a
    // missing field ends the helper before focus is set.
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(testsupport::screensSettled()); // typed once the alert is in view
    edit->setFocus();
    // An input method event that carries only a commit string puts the whole text in at once, as a
    // finished composition, rather than as key presses.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

// Renders a label's rich text to plain text, so that figures wrapped in markup compare as bare
// strings. For example, "<b>8.00</b>元" becomes "8.00元". Text without markup passes through, with
// whitespace handled the HTML way.
QString plainText(const QString& text)
{
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Clicks the keys of the plate keyboard of the sheet, one character after another.
bool typePlateKeys(WSPaymentView* sheet, const QString& keys)
{
    // Sheet and keyboard are checked again before each key, so a keyboard that has gone mid-way
    // ends the typing with false instead of touching a null pointer.
    for (const QChar key : keys) {
        if (!sheet || !sheet->plateAbView())
            return false;
        QPushButton* found = nullptr;
        for (QPushButton* button : sheet->plateAbView()->findChildren<QPushButton*>()) {
            // Only visible buttons count, and when several match the same character, the last one
            // found is clicked.
            if (button->text() == QString(key) && button->isVisible())
                found = button;
        }
        // The failure names the missing character; returning false lets the caller stop the step
        // at once.
        EXPECT_NE(found, nullptr) << QString(key).toStdString();
        if (!found)
            return false;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    return true;
}

// The row's cell, the list scrolled to it first as the wheel scrolls it when it is out of sight.
QWidget* cellInSight(PullTableView* table, int row)
{
    // cellForRow gives null for a row without a laid-out cell. The scroll bar is then set to the
    // row's top, and one turn of the event loop lets the table build the cell before it is asked
    // again.
    if (!table->cellForRow(row)) {
        table->verticalScrollBar()->setValue(table->rowTop(row));
        testsupport::turnEventLoop();
    }
    // If the row still has no cell after the scroll, a failure is recorded and null is returned,
    // which callers treat as the step failing.
    QWidget* cell = table->cellForRow(row);
    EXPECT_NE(cell, nullptr) << "row " << row;
    return cell;
}

// Ticks the row of an arrears list.
bool tick(PullTableView* table, int row)
{
    QWidget* cell = cellInSight(table, row);
    // A missing cell has already been reported by cellInSight; a cell without its checkBtn simply
    // gives false.
    QPushButton* check = cell ? cell->findChild<QPushButton*>(QStringLiteral("checkBtn")) : nullptr;
    if (!check)
        return false;
    QTest::mouseClick(check, Qt::LeftButton);
    return true;
}

} // namespace

// The clock is set before the base SetUp runs, so everything started from there already reads the
// fixed time. The servers are then redirected, the fake location is installed, and the ledger is
// opened. The window is shown last.
void DriverDay::SetUp()
{
    // Ten in the morning on a fixed day: the hours bought fall in charged windows whatever the real hour.
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
    AppRoadTest::SetUp();
    // Payment and place requests go to the same dev server as the rest.
    platform::Config::shared().setPayServer(devserver.baseUrl());
    platform::Config::shared().setPlaceServer(devserver.baseUrl());
    platform::Config::shared().setMapTiles(QString());
    // Install comes before setPosition, so the position is set on the service that is in place.
    testsupport::FakeLocationService::install();
    testsupport::FakeLocationService::setPosition(kCentre);
    // SetUp stops here when the directory for the speech recordings is not valid, before install
    // makes use of it.
    ASSERT_TRUE(speech.wavDir.isValid());
    speech.install();
    // The ledger opens the dev server's own database; every later check of balances, orders and
    // movements reads it.
    ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
    window.makeKeyAndVisible();
}

// Undoes SetUp and the steps' global changes. The chooser set for the avatar is removed, the push
// socket and banner from the complaint step are cleared, and the ledger is closed before the base
// TearDown. Config is reloaded last, to drop the server addresses set here and in
// restartDevserver.
void DriverDay::TearDown()
{
    // The window hears the keyboard go while it is being torn down otherwise.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    platform::ImagePicker::setChooser(nullptr);
    testsupport::FakeLocationService::uninstall();
    platform::PushService::shared().reset();
    platform::NoticeBanner::dismiss();
    ledger.reset();
    AppRoadTest::TearDown();
    speech.uninstall();
    platform::Config::shared().reload();
}

// ---- helpers

void DriverDay::tap(QWidget* widget)
{
    // ASSERT_* returns from this void helper on a null widget or unsettled screens, so no click
    // goes to a widget still in motion.
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
    // The click lands in the middle of the widget's own rect, as a finger would.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Passes only when this exact text is among the toasts shown recently. Steps clear the recent
// texts before their action, so a toast from an earlier step cannot satisfy the wait. On failure,
// the recent texts are listed, joined by '|'.
bool DriverDay::toastShown(const QString& text, int timeoutMs)
{
    const bool shown = waitUntil([&] { return platform::Toast::recentTexts().contains(text); }, timeoutMs);
    EXPECT_TRUE(shown) << text.toStdString() << " not among "
                       << platform::Toast::recentTexts().join(u'|').toStdString();
    return shown;
}

// False before login and after logOut, since menu is null then.
bool DriverDay::onMainMenu()
{
    return menu && top() == menu;
}

// Leaves the top screen by the first way back that is visible: the bar's left button, its back
// button, the screen's own leftBtn, or, failing these, returnBtnAction called directly. It
// succeeds only when the stack shrinks by exactly one, so a depth of 3 must become 2. If the
// screen is not an LMNaviBaseViewController and the bar offers nothing, nothing is done and the
// wait fails.
bool DriverDay::goBack()
{
    platform::ViewController* leaving = top();
    if (!leaving || !navigation())
        return false;
    // A user taps back on a screen that has come into view, not while it still slides.
    if (!waitUntil([&] { return leaving->appearance() == platform::ViewController::Appearance::Appeared; }))
        return false;
    // The depth is read before the tap; reading it afterwards could already see the shorter stack.
    const int depth = int(navigation()->viewControllers().size());
    platform::NavigationBar* bar = navigation()->navigationBar();
    auto* screen = qobject_cast<LMNaviBaseViewController*>(leaving);
    if (!navigation()->isNavigationBarHidden() && bar->leftButton() && bar->leftButton()->isVisible())
        tap(bar->leftButton());
    else if (!navigation()->isNavigationBarHidden() && bar->backButton() && bar->backButton()->isVisible())
        tap(bar->backButton());
    else if (screen && screen->leftBtn() && screen->leftBtn()->isVisible())
        tap(screen->leftBtn());
    else if (screen)
        screen->returnBtnAction();
    const bool back = waitUntil([&] { return int(navigation()->viewControllers().size()) == depth - 1; });
    EXPECT_TRUE(back) << "back from " << leaving->metaObject()->className();
    return back;
}

// Waits up to 10 s for either the password sheet or the success toast. It records whether the
// password was asked, and checks that against passwordExpected. For example, 800 fen is under the
// 2000-fen limit, so the password should not be asked. The sheet comes through a function because
// the screen that owns it can be deleted, and callers guard it with a QPointer.
bool DriverDay::paid(const std::function<WSPaymentView*()>& sheet, bool passwordExpected, const QString& success)
{
    // Either the password sheet comes up or the payment goes through without it.
    bool asked = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            WSPaymentView* shown = sheet();
            asked = shown && shown->isShowing();
            return asked || platform::Toast::recentTexts().contains(success);
        },
        10000))
        << "neither the password sheet nor " << success.toStdString();
    // A mismatch is recorded here, but the password is still typed below, so the payment can
    // finish and later steps still see a consistent ledger.
    EXPECT_EQ(asked, passwordExpected) << (asked ? "the password was asked" : "the password was not asked");
    if (asked) {
        WSPaymentView* shown = sheet();
        EXPECT_TRUE(testsupport::screensSettled()); // the sheet has slid up
        // The password is typed key by key into the sheet's text field; no button is tapped after
        // it here.
        QTest::keyClicks(shown->paymentPasswordView()->inputView()->textField(), kPayPassword);
    }
    // Success needs both the toast and the expected password behaviour; with no toast, toastShown
    // records its own failure.
    return toastShown(success) && asked == passwordExpected;
}

// Stops and restarts the dev server. Every server address the app uses is then set again from the
// restarted server's baseUrl, and the ledger is reopened on its database, so app and checks follow
// the server wherever it now answers. It returns false without touching the configuration when the
// start fails.
bool DriverDay::restartDevserver()
{
    devserver.stop();
    if (!devserver.start()) {
        ADD_FAILURE() << "the devserver did not start again";
        return false;
    }
    auto& config = platform::Config::shared();
    config.setAppServer(devserver.baseUrl());
    config.setWebHost(devserver.baseUrl() + QStringLiteral("/pages/"));
    config.setPayServer(devserver.baseUrl());
    config.setPlaceServer(devserver.baseUrl());
    // Replacing the unique_ptr closes the old ledger before the new one takes over.
    ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
    return true;
}

qint64 DriverDay::shownFen(const QLabel* label)
{
    if (!label)
        return -1;
    // The figure must be the first digits in the text, with optional comma grouping and exactly
    // two decimals. So "共2小时 8.00元" does not match, because the 2 cannot start a figure, and the
    // result is -1.
    static const QRegularExpression figure(QStringLiteral("^[^0-9]*([0-9][0-9,]*\\.[0-9]{2})"));
    const auto match = figure.match(plainText(label->text()));
    // Commas are removed before the conversion: "1,234.50" becomes "1234.50". The screens' "8.00"
    // is checked against 800 in the ledger. No label or no match gives -1.
    return match.hasMatch() ? Money::fen(match.captured(1).remove(u',')) : -1;
}

// Reads the label tagged 887 under the wallet's head view; -1 when it is missing or is not a
// QLabel.
qint64 DriverDay::shownBalance(LMMyWalletViewController* wallet)
{
    return shownFen(qobject_cast<QLabel*>(platform::viewWithTag(wallet->headView(), 887)));
}

// Payments are stored as negative amounts, so the sum is negated to give a positive debit: one
// pre-buy of -800 gives 800. COALESCE makes a kind with no movements give 0. The sum is always for
// kPhone and covers the whole day, so callers take differences when a kind has been paid before.
qint64 DriverDay::debitedFen(const QString& kind) const
{
    return -ledger->number(
        QStringLiteral("SELECT COALESCE(SUM(amount_fen), 0) FROM movements WHERE usercode = '%1' AND kind = '%2'")
            .arg(kPhone, kind));
}

// Opens the wallet from the main menu and waits up to 10 s for the shown balance to equal the
// ledger's. goBack runs even when the figures disagree, so the app returns to the menu either way.
bool DriverDay::walletShowsTheLedger(const QString& usercode)
{
    if (!onMainMenu()) {
        ADD_FAILURE() << "not on the main menu";
        return false;
    }
    auto* wallet = opened<LMMyWalletViewController>(platform::viewWithTag(menu, 1002));
    if (!wallet)
        return false;
    const qint64 expected = ledger->balanceFen(usercode);
    const bool agrees = waitUntil([&] { return shownBalance(wallet) == expected; }, 10000);
    EXPECT_TRUE(agrees) << "the wallet shows " << shownBalance(wallet) << " fen, the ledger holds " << expected;
    return goBack() && agrees;
}

// Opens the personal centre from the main menu's view tagged 1003; this needs menu to be set.
LMMyPageViewController* DriverDay::openPersonalCentre()
{
    return opened<LMMyPageViewController>(platform::viewWithTag(menu, 1003));
}

// Opens two screens. On success, both stay pushed, which is why its callers go back twice.
LMPersonalAccountViewController* DriverDay::openAccountScreen()
{
    auto* centre = openPersonalCentre();
    return centre ? opened<LMPersonalAccountViewController>(centre->accountManageButton()) : nullptr;
}

// The centre's second grid item opens the parking list; the centre stays beneath it.
LMParkingListViewController* DriverDay::openParkingList()
{
    auto* centre = openPersonalCentre();
    return centre ? opened<LMParkingListViewController>(centre->gridItem(1)) : nullptr; // 停车清单
}

// Opens the more-services screen and then its arrears entry. If the second screen fails to open,
// the first stays pushed and null is returned.
LMArrearsSuppViewController* DriverDay::openArrearsPayment()
{
    auto* more = opened<LMMoreServerViewController>(platform::viewWithTag(menu, 1004));
    return more ? opened<LMArrearsSuppViewController>(
                      platform::viewWithTag(more, LMMoreServerViewController::ArrearsTag))
                : nullptr;
}

// ---- the day

bool DriverDay::firstStartGuideAndRegistration()
{
    // First start: the guide, paged through to its last page, enters the login screen.
    EXPECT_TRUE(platform::Application::shared().launch());
    // The first launch starts on the guide.
    auto* guide = waitForTop<LMWelcomeViewController>();
    EXPECT_NE(guide, nullptr);
    if (!guide)
        return false;
    testsupport::Screenshots::save(&window, QStringLiteral("day/01_guide"));
    // The guide takes focus so the arrow keys reach it. Whether two presses reached the last page
    // is proven only by the button check below.
    guide->setFocus();
    for (int page = 1; page <= 2; ++page)
        QTest::keyClick(guide, Qt::Key_Right);
    if (!waitUntil([&] { return guide->enterMainPageBtn() && guide->enterMainPageBtn()->isVisible(); })) {
        ADD_FAILURE() << "the guide's last page has no way in";
        return false;
    }
    // Tapping the guide's way in opens the login screen, which the registration starts from.
    auto* login = opened<LMLoginViewController>(guide->enterMainPageBtn());
    if (!login)
        return false;

    // 注册: the number, a password, the code the devserver "sent" by SMS.
    auto* registration = opened<LMRegisterViewController>(login->findChild<QPushButton*>(QStringLiteral("serverBtn")));
    if (!registration)
        return false;
    type(field(registration, LMRegisterViewController::PhoneTag), kPhone);
    type(field(registration, LMRegisterViewController::PasswordTag), kPassword);
    tap(registration->findChild<QPushButton*>(QStringLiteral("codeBtn")));
    // The dev server keeps the code it would have texted, and the test takes it from there instead
    // of from a phone.
    const QString code = devserver.takeSmsCode(kPhone);
    EXPECT_EQ(code.size(), 4) << code.toStdString();
    // The screen must hold a code of its own before the typed one goes in; a code that is not 4
    // characters long ends the step.
    if (code.size() != 4 || !waitUntil([&] { return !registration->identifyingCode().isEmpty(); }))
        return false;
    type(field(registration, LMRegisterViewController::CodeTag), code);
    testsupport::Screenshots::save(&window, QStringLiteral("day/02_registration"));
    tap(registration->findChild<QPushButton*>(QStringLiteral("registerBtn")));
    // Registration goes back to the same login screen instead of logging in, so the login status
    // is still false afterwards.
    const bool registered = waitForTop<LMLoginViewController>() == login && toastShown(QStringLiteral("注册成功"));
    EXPECT_TRUE(registered);
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    // Exactly one users row proves the number was stored once.
    return registered &&
           ledger->number(QStringLiteral("SELECT COUNT(*) FROM users WHERE usercode = '%1'").arg(kPhone)) == 1;
}

// Logs in with the number and password just registered; the screenshot is taken on the main menu
// that login leaves.
bool DriverDay::logInAsTheNewDriver()
{
    if (!logInWithPassword(kPhone, kPassword))
        return false;
    testsupport::Screenshots::save(&window, QStringLiteral("day/03_main_menu"));
    return true;
}

// Uses the password form of the login screen and waits for the main menu. It keeps the menu in
// menu and passes only once the user info has loaded, within 10 s. The later steps open all their
// screens from that menu.
bool DriverDay::logInWithPassword(const QString& phone, const QString& password)
{
    auto* login = waitForTop<LMLoginViewController>();
    EXPECT_NE(login, nullptr);
    if (!login)
        return false;
    // The button's object name is used exactly as the screen sets it.
    tap(login->findChild<QPushButton*>(QStringLiteral("passLoginBuuton")));
    QLineEdit* phoneField = field(login, LMLoginViewController::PhoneTag);
    QLineEdit* passwordField = field(login, LMLoginViewController::PasswordTag);
    if (!phoneField || !passwordField)
        return false;
    // The fields are cleared first, so typing does not add to text left in them.
    phoneField->clear();
    passwordField->clear();
    type(phoneField, phone);
    type(passwordField, password);
    tap(login->findChild<QPushButton*>(QStringLiteral("loginBtn")));
    menu = waitForTop<LMMainViewController>();
    EXPECT_NE(menu, nullptr) << phone.toStdString();
    if (!menu)
        return false;
    // The login status and the account are only checked after the user info arrives, when the
    // session is complete.
    const bool loaded = waitUntil([&] { return menu->userInfo() != nullptr; }, 10000);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(LMLocalDataGet::shared().loginStatus());
    EXPECT_EQ(LMLocalDataGet::shared().account(), phone);
    return loaded;
}

bool DriverDay::setNicknameAndAvatar()
{
    auto* centre = openPersonalCentre();
    if (!centre)
        return false;
    // The centre shows the phone number as the user's name until a nickname is set, which is what
    // this checks.
    EXPECT_EQ(centre->phoneLabel()->text(), kPhone);
    auto* info = opened<LMPersonalInfoViewController>(centre->userInfoButton());
    if (!info)
        return false;

    // The nickname, typed into the alert.
    tap(info->rowButton(1));
    // The alert is presented on the info screen; the wait needs its text field and its 修改 button
    // before anything is typed.
    platform::AlertController* alert = nullptr;
    if (!waitUntil([&] {
            alert = qobject_cast<platform::AlertController*>(info->presentedViewController());
            return alert && !alert->textFields().isEmpty() && alert->buttonForAction(QStringLiteral("修改"));
        })) {
        ADD_FAILURE() << "no alert for the nickname";
        return false;
    }
    // The nickname is Chinese, so it goes in as a committed input-method string rather than as key
    // presses.
    commitText(alert->textFields().first(), kNickname);
    tap(alert->buttonForAction(QStringLiteral("修改")));
    if (!toastShown(QStringLiteral("修改成功")))
        return false;
    EXPECT_EQ(info->detailLabel(1)->text(), kNickname);

    // The avatar, a picture file chosen from the album.
    const QString picked = QDir(platform::Config::shared().home()).filePath(QStringLiteral("day-avatar.png"));
    // A 200 by 200 picture in one flat colour, so any scaled copy still has that colour at its
    // centre.
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x2e, 0x7d, 0x32));
    EXPECT_TRUE(picture.save(picked, "PNG"));
    // The chooser hands back the prepared file at once instead of opening a dialog. TearDown
    // removes it again.
    platform::ImagePicker::setChooser([picked](QWidget*, std::function<void(const QString&)> done) { done(picked); });
    tap(info->rowButton(0));
    platform::ActionSheet* sheet = nullptr;
    if (!waitUntil([&] {
            sheet = qobject_cast<platform::ActionSheet*>(info->presentedViewController());
            return sheet && sheet->buttonWithTitle(QStringLiteral("相册"));
        })) {
        ADD_FAILURE() << "no sheet for the avatar";
        return false;
    }
    tap(sheet->buttonWithTitle(QStringLiteral("相册")));
    if (!toastShown(QStringLiteral("修改头像成功！")))
        return false;
    // The upload is proven by the picture name the server gave back, taken from the user info.
    const QString uploaded = menu->userInfo() ? menu->userInfo()->userPic : QString();
    EXPECT_TRUE(uploaded.startsWith(QStringLiteral("MEB0"))) << uploaded.toStdString();
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT COUNT(*) FROM users WHERE usercode = '%1' AND nickname = '%2'")
                                 .arg(kPhone, kNickname)),
              1);
    // Going back to the centre shows the new name and picture, proving the centre reloads them.
    if (!goBack())
        return false;
    EXPECT_EQ(centre->nameLabel()->text(), kNickname);
    const QImage shown = centre->iconImage()->pixmap().toImage();
    // The centre pixel of the shown avatar must be the picture's colour, not a placeholder's.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x2e, 0x7d, 0x32));
    testsupport::Screenshots::save(&window, QStringLiteral("day/04_personal_centre"));
    // The second goBack leaves the centre, so the step ends on the main menu.
    return goBack() && onMainMenu();
}

bool DriverDay::bindPlate()
{
    auto* centre = openPersonalCentre();
    if (!centre)
        return false;
    auto* plates = opened<LMPersonalPlateBindViewController>(centre->gridItem(0));
    if (!plates)
        return false;
    // The boxes hold the province and the letter already; the five after them are typed on the plate keys.
    tap(plates->plateButtonArray().value(2));
    // The keyboard lives in the payment view; the test checks that it is there before typing into
    // it.
    EXPECT_NE(plates->paymentView(), nullptr);
    if (!typePlateKeys(plates->paymentView(), kPlate.mid(2)))
        return false;
    tap(plates->doneButton());
    if (!toastShown(QStringLiteral("车辆绑定成功")))
        return false;
    // The list spaces the plate with '·'. The dot is removed before comparing, so a listed
    // "X·12345" matches "X12345".
    const bool listed = waitUntil(
        [&] {
            QLabel* label =
                plates->plateRow(0) ? plates->plateRow(0)->findChild<QLabel*>(QStringLiteral("plateLabel")) : nullptr;
            return label && label->text().remove(u'·') == kPlate;
        },
        10000);
    EXPECT_TRUE(listed);
    EXPECT_EQ(
        ledger->number(
            QStringLiteral("SELECT COUNT(*) FROM plates WHERE usercode = '%1' AND plate = '%2'").arg(kPhone, kPlate)),
        1);
    // The plate screen and the centre are left in turn, back to the menu.
    return listed && goBack() && goBack() && onMainMenu();
}

bool DriverDay::setPaymentPassword()
{
    auto* account = openAccountScreen();
    if (!account)
        return false;
    auto* setPass = opened<LMPersonalSetPassViewController>(account->rowButton(0)); // 设置支付密码
    if (!setPass)
        return false;
    // The same password goes into both fields, so the confirmation matches.
    type(setPass->findChild<QLineEdit*>(QStringLiteral("textField_setPayPass")), kPayPassword);
    type(setPass->findChild<QLineEdit*>(QStringLiteral("textField_confirmPayPass")), kPayPassword);
    tap(setPass->findChild<QPushButton*>(QStringLiteral("button_finish")));
    // Success brings the account screen back on top along with the toast.
    const bool set =
        waitForTop<LMPersonalAccountViewController>() == account && toastShown(QStringLiteral("设置支付密码成功！"));
    EXPECT_TRUE(set);
    return set && goBack() && goBack() && onMainMenu();
}

bool DriverDay::choosePasswordFreeLimit()
{
    auto* centre = openPersonalCentre();
    if (!centre)
        return false;
    tap(centre->gridItem(2)); // 便捷支付
    auto* free = waitForTop<LMPersonalFreeViewController>();
    EXPECT_NE(free, nullptr);
    // The screen must have loaded its setting and all five limits before the switch is touched;
    // the switch starts off for a new driver.
    if (!free || !waitUntil([&] { return free->getFree() && free->freeArr().size() == 5; }, 10000))
        return false;
    EXPECT_FALSE(free->switchButton()->isOn());
    tap(free->switchButton());
    // Section 1, row 2 is the 20元 option: 2000 fen is the limit below which the later payments go
    // without the password.
    tap(free->contentTableView()->cellForRow(1, 2)); // "20元/笔"
    auto* alert = qobject_cast<platform::AlertController*>(free->presentedViewController());
    EXPECT_NE(alert, nullptr);
    if (!alert)
        return false;
    // Changing the limit is confirmed with the payment password typed into the alert.
    type(alert->textFields().value(0), kPayPassword);
    tap(alert->buttonForAction(QStringLiteral("确定")));
    if (!toastShown(QStringLiteral("修改免密金额成功！")))
        return false;
    EXPECT_TRUE(free->contentTableView()->cellForRow(1, 2)->hasCheckmark());
    // The account row with free_on = 1 proves the server stored the switch.
    EXPECT_EQ(ledger->number(
                  QStringLiteral("SELECT COUNT(*) FROM accounts WHERE usercode = '%1' AND free_on = 1").arg(kPhone)),
              1);
    testsupport::Screenshots::save(&window, QStringLiteral("day/05_password_free"));
    // Back from the free-payment screen and from the centre.
    return goBack() && goBack() && onMainMenu();
}

// Recharges the wallet with the amount text, paying by the method given as a number in the
// methodRow name. The balance is read first, and after payment it must equal it plus the amount,
// both on screen and in the ledger. With a balance of 800 and "8.00", that is 1600.
bool DriverDay::recharge(const QString& amount, int method)
{
    // The wallet is tapped and then awaited, so the wait below can hold off until its balance has
    // loaded.
    tap(platform::viewWithTag(menu, 1002));
    auto* wallet = waitForTop<LMMyWalletViewController>();
    EXPECT_NE(wallet, nullptr);
    // Both the wallet's own figure and a shown figure of 0 or more are needed before the start
    // balance is taken.
    if (!wallet || !waitUntil([&] { return wallet->mebOver().has_value() && shownBalance(wallet) >= 0; }, 10000))
        return false;
    const qint64 before = shownBalance(wallet);
    EXPECT_EQ(before, ledger->balanceFen(kPhone));
    // Older toasts are dropped, so only this payment's 支付成功 counts.
    platform::Toast::clearRecentTexts();
    auto* screen =
        opened<LMAccountRechargeViewController>(wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")));
    if (!screen)
        return false;
    type(screen->amountField(), amount);
    // The method number picks the row named methodRow1, methodRow2 and so on.
    tap(screen->findChild<QWidget*>(QStringLiteral("methodRow%1").arg(method)));
    tap(screen->confirmButton());
    // The payment sheet is a separate window, found through PaymentSheet::current and not on the
    // stack.
    if (!waitUntil([] { return platform::PaymentSheet::current() != nullptr; }, 10000)) {
        ADD_FAILURE() << "no payment sheet";
        return false;
    }
    testsupport::Screenshots::save(&window, QStringLiteral("day/06_payment_sheet_%1").arg(method));
    tap(platform::PaymentSheet::current()->findChild<QPushButton*>(QStringLiteral("pay")));
    if (!toastShown(QStringLiteral("支付成功")))
        return false;
    // Payment leaves the recharge screen on top; one goBack must land on the same wallet.
    if (!goBack() || top() != wallet)
        return false;
    const qint64 expected = before + Money::fen(amount);
    const bool shown = waitUntil([&] { return shownBalance(wallet) == expected; }, 10000);
    EXPECT_TRUE(shown) << "shown " << shownBalance(wallet) << ", expected " << expected;
    EXPECT_EQ(ledger->balanceFen(kPhone), expected);
    // Leaving the wallet must end on the menu.
    return shown && goBack() && onMainMenu();
}

bool DriverDay::findLotAndReadRules()
{
    // The main menu's view tagged 1001 opens the nearby map.
    auto* nearby = opened<LMNearbyPageViewController>(platform::viewWithTag(menu, 1001));
    if (!nearby)
        return false;
    // The lots around the driver; the one by the square selected on the map shows its callout.
    platform::MapView* map = nearby->mapView();
    // Up to 10 s for the lot's marker to appear among the lots loaded around the fake position.
    if (!waitUntil([&] { return markerOf(map, kLot) != nullptr; }, 10000)) {
        ADD_FAILURE() << "no marker of " << kLot.toStdString();
        return false;
    }
    // A click on the lot's pin (drawn above its point) opens its callout.
    CustomCalloutView* callout = nearby->calloutView();
    // The callout must be visible and must belong to this lot; a callout of a neighbouring lot
    // does not count.
    const auto calloutOfLot = [&] { return callout->isVisible() && callout->park().code.toString() == kLot; };
    if (!waitUntil(
            [&] {
                // The point is worked out again on each attempt, in case the map has moved in the
                // meantime.
                const QPointF point = map->pointForCoordinate(markerOf(map, kLot)->coordinate());
                // Clicks climb from the marker's point to 30 px above it in 6 px steps, so at most
                // six clicks are made per attempt. They stop as soon as this lot's callout shows.
                for (int above = 0; above <= 30 && !calloutOfLot(); above += 6) {
                    QTest::mouseClick(map, Qt::LeftButton, {}, (point - QPointF(0, above)).toPoint());
                    testsupport::turnEventLoop();
                }
                return calloutOfLot();
            },
            5000)) {
        ADD_FAILURE() << "no callout of " << kLot.toStdString();
        return false;
    }
    // Only a screenshot needs the streets drawn, so without screenshots the test does not wait for
    // tiles.
    if (testsupport::Screenshots::enabled()) {
        // The tiles in sight drawn, so that the picture shows the streets.
        EXPECT_TRUE(waitUntil([&] {
            // Each poll grabs, that is paints, the map before it checks that no tile fetch is
            // still under way.
            map->grab();
            return map->tiles().fetchesUnderWay() == 0;
        }));
        testsupport::Screenshots::save(&window, QStringLiteral("day/07_nearby_callout"));
    }

    // 详情: the lot's charging rules.
    auto* detail = opened<LMParklotsDetailViewController>(callout->findChild<QWidget*>(QStringLiteral("ClusterCell")));
    // The callout's ClusterCell opens the lot's detail screen.
    if (!detail)
        return false;
    // Collects the texts of every label with the object name, in the order findChildren returns
    // them.
    const auto texts = [&](const char* name) {
        QStringList found;
        for (QLabel* label : detail->findChildren<QLabel*>(QLatin1String(name)))
            found.append(label->text());
        return found;
    };
    // Three fee labels show the rules have arrived; the times and fees are then compared in full.
    if (!waitUntil([&] { return texts("feeLabel").size() == 3; }, 10000)) {
        ADD_FAILURE() << "the rules are not shown";
        return false;
    }
    // The day windows: the test's 10:00 falls in 08:00-19:59, whose rates the pre-buy and the
    // renewal are checked against.
    EXPECT_EQ(texts("timeLabel"), (QStringList{QStringLiteral("08:00-19:59"), QStringLiteral("20:00-23:59"),
                                               QStringLiteral("00:00-07:59")}));
    EXPECT_EQ(texts("feeLabel"), (QStringList{QStringLiteral("3元/小时 5元/首小时 每天30元封顶"),
                                              QStringLiteral("1元/小时   每天5元封顶"), QStringLiteral("免费")}));
    testsupport::Screenshots::save(&window, QStringLiteral("day/08_lot_rules"));
    return true;
}

bool DriverDay::guideToTheLot()
{
    // This step must start where findLotAndReadRules ended, on the lot's detail.
    auto* detail = qobject_cast<LMParklotsDetailViewController*>(top());
    EXPECT_NE(detail, nullptr) << "not on the lot's detail";
    if (!detail)
        return false;
    // 导航: a route along the demo streets, the simulated car driven on fast, every prompt heard.
    tap(platform::viewWithTag(detail->findChild<QWidget*>(QStringLiteral("bottomBar")), 202));
    // A QPointer turns null if the guidance is deleted, so the waits below see null instead of a
    // dangling pointer.
    const QPointer<LMNaviGuidance> guidance = detail->guidance();
    if (!waitUntil([&] { return guidance && guidance->isGuiding(); }, 10000)) {
        ADD_FAILURE() << "guidance did not start";
        return false;
    }
    // Guidance must run as a simulation on a route of at least two steps for the drive below to
    // reach arrival.
    EXPECT_TRUE(guidance->driveManager()->isSimulating());
    EXPECT_GE(guidance->driveManager()->route().steps.size(), 2);
    // Speech starts with the first prompt; the step stops when none is heard.
    if (!waitUntil([&] { return !speech.spoken->isEmpty(); }))
        return false;
    EXPECT_TRUE(speech.spoken->first().startsWith(QStringLiteral("开始导航"))) << speech.spoken->first().toStdString();
    // The speech helper drives the simulated car until arrival, taking the screenshot along the
    // way.
    const bool arrived = speech.driveToArrival(
        guidance, [&] { testsupport::Screenshots::save(&window, QStringLiteral("day/09_guidance")); });
    EXPECT_TRUE(arrived);
    if (!arrived)
        return false;
    // Arrival must be said exactly once, and last, after at least two other prompts.
    EXPECT_EQ(speech.spoken->constLast(), roadspeech::kArrival);
    EXPECT_EQ(speech.spoken->count(roadspeech::kArrival), 1);
    EXPECT_GE(speech.spoken->size(), 3);
    // The prompts must also have been written as sound files, not only queued as text.
    EXPECT_TRUE(waitUntil([&] { return speech.wavFiles().size() >= 2; }, 10000)) << "no sound was made";

    // Closed once the arrival has been said: the farewell, and the detail is back.
    if (!waitUntil([&] { return guidance && !guidance->synthesizer()->isSpeaking(); }, 20000))
        return false;
    // The close button lives in the drive view of the guidance.
    tap(guidance->naviDriveView()->findChild<QPushButton*>(QStringLiteral("closeButton")));
    EXPECT_EQ(speech.spoken->constLast(), LMNaviGuidance::farewell);
    // Closing the guidance must go back to the detail it was started from.
    EXPECT_EQ(top(), detail);
    // Back from the detail and from the map.
    return goBack() && goBack() && onMainMenu();
}

// Pre-buys two hours on the berth for the bound plate. The price is expected to be 800 fen; it is
// paid without the password and must be taken from the wallet to the fen. The step ends on the
// main menu with one running order in the ledger.
bool DriverDay::preBuyTwoHours()
{
    // The balance is taken from the ledger before anything is paid, as the reference for the
    // wallet text and for the debit.
    const qint64 before = ledger->balanceFen(kPhone);
    auto* park = opened<LMParkNewViewController>(platform::viewWithTag(menu, 1000));
    if (!park)
        return false;
    // The bound plate in the boxes, the wallet on the screen as the ledger holds it.
    EXPECT_TRUE(waitUntil([&] { return park->plateArray().join(QString()) == kPlate; }, 10000));
    // The wallet line shown on the park screen, built from the ledger's balance.
    const QString wallet = QStringLiteral("账户金额：%1元").arg(Money::text(before));
    // QPointer, since the screen and its label go away once the payment closes it.
    const QPointer<QLabel> walletLabel = park->findChild<QLabel*>(QStringLiteral("label_MebOverage"));
    EXPECT_TRUE(waitUntil([&] { return walletLabel && plainText(walletLabel->text()) == wallet; }, 10000))
        << (walletLabel ? plainText(walletLabel->text()).toStdString() : "no wallet label");
    // The berth is only accepted once the screen has looked it up and found it valid.
    type(park->berthTextField(), kBerth);
    if (!waitUntil([&] { return park->hasValidBerth(); }, 10000)) {
        ADD_FAILURE() << "berth " << kBerth.toStdString() << " not found";
        return false;
    }
    tap(platform::viewWithTag(park, LMParkNewViewController::PreBuyTag));
    // The first count tap sets two hours instead of one.
    tap(park->findChild<QPushButton*>(QStringLiteral("addNumBtn")));
    const qint64 amount = park->totalMoney();
    // At 10:00 the 08:00-19:59 window applies: 5 yuan for the first hour plus 3 for the second
    // makes 8.00, or 800 fen.
    EXPECT_EQ(amount, 800) << "two hours of the lot: 5 for the first, 3 for the second";
    EXPECT_EQ(shownFen(park->findChild<QLabel*>(QStringLiteral("label_totalMoney"))), amount);
    // 2000 fen is the limit chosen in choosePasswordFreeLimit, which is why paid expects no
    // password here.
    EXPECT_LE(amount, 2000) << "within the password-free limit";
    testsupport::Screenshots::save(&window, QStringLiteral("day/10_quick_park"));
    // Old toasts are cleared, so 预买成功 has to come from this payment.
    platform::Toast::clearRecentTexts();
    tap(platform::viewWithTag(park, LMParkNewViewController::PayMoneyBtnTag));
    // Paid without the password, the screen closes (and is deleted soon after).
    const QPointer<LMParkNewViewController> screen = park;
    // The lambda gives paid a null sheet once the screen is deleted, so each poll stays valid
    // after the screen closes.
    if (!paid([&] { return screen ? screen->passView() : nullptr; }, false, QStringLiteral("预买成功")))
        return false;
    if (waitForTop<LMMainViewController>() != menu)
        return false;
    // Exactly one running order (status 0): a pre-buy of 120 minutes for this berth and plate,
    // paid at the shown amount.
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT COUNT(*) FROM orders WHERE usercode = '%1' AND berth_code = '%2'"
                                            " AND status = 0 AND applytype = 0 AND prepaid_minutes = 120"
                                            " AND paid_fen = %3 AND plate = '%4'")
                                 .arg(kPhone, kBerth)
                                 .arg(amount)
                                 .arg(kPlate)),
              1);
    // The prebuy kind is a total for the whole day, which equals this payment because it is the
    // day's only pre-buy.
    EXPECT_EQ(debitedFen(QStringLiteral("prebuy")), amount) << "what was shown is what was taken";
    EXPECT_EQ(ledger->balanceFen(kPhone), before - amount);
    return ledger->balanceFen(kPhone) == before - amount;
}

// Renews the running stay for one hour from the parking list. The stay is identified by its order
// id in the ledger; the price is expected to be 300 fen. The list must then show 3.00 hours
// instead of 2.00.
bool DriverDay::renewOneHourFromTheList()
{
    // The running stay is the berth's order with status 0, which preBuyTwoHours left.
    const qint64 recordId = ledger->number(
        QStringLiteral("SELECT id FROM orders WHERE usercode = '%1' AND berth_code = '%2' AND status = 0")
            .arg(kPhone, kBerth));
    EXPECT_GT(recordId, 0) << "no running stay";
    const qint64 before = ledger->balanceFen(kPhone);
    auto* list = openParkingList();
    if (!list)
        return false;
    // Page 0 of the list's pager holds the stays that can still be renewed; it is looked up again
    // on each call.
    const auto toRenew = [list] { return qobject_cast<LMParkingNotCompletedViewController*>(list->pager()->page(0)); };
    // The row whose order id equals the stay's, or -1. It is searched again on every call, because
    // the list reloads and rows can move.
    const auto rowOf = [&] {
        for (int i = 0; toRenew() && i < toRenew()->arrayData().size(); ++i) {
            if (ValueText::text(toRenew()->arrayData().at(i).arrearsorderid) == QString::number(recordId))
                return i;
        }
        return -1;
    };
    if (!waitUntil([&] { return rowOf() >= 0; }, 10000)) {
        ADD_FAILURE() << "the stay is not listed to renew";
        return false;
    }
    // Two hours as pre-bought, in the list's own wording.
    EXPECT_EQ(LMParkingNotCompletedViewController::durationLine(toRenew()->arrayData().at(rowOf())),
              QStringLiteral("预付时长: 2.00小时"));
    testsupport::Screenshots::save(&window, QStringLiteral("day/11_to_renew"));

    // Its detail → 续费 → one hour → 确定, with the password when above the limit.
    auto* detail = opened<LMPrakingInfoViewController>(cellInSight(toRenew()->tableView(), rowOf()));
    if (!detail)
        return false;
    // The detail's state button opens the renewal screen.
    auto* renewal = opened<LMParkingPayViewController>(detail->findChild<QPushButton*>(QStringLiteral("stateButton")));
    if (!renewal)
        return false;
    const qint64 amount = renewal->totalMoney();
    // A third hour in the daytime window, after 5 for the first and 3 for the second, costs 3
    // yuan, or 300 fen.
    EXPECT_EQ(amount, 300) << "the third hour of the lot";
    EXPECT_EQ(shownFen(renewal->findChild<QLabel*>(QStringLiteral("label_price"))), amount);
    // Renewals taken before this one are subtracted, so only this renewal's debit is compared.
    const qint64 renewedBefore = debitedFen(QStringLiteral("renewal"));
    platform::Toast::clearRecentTexts();
    tap(renewal->findChild<QPushButton*>(QStringLiteral("confirmButton")));
    const QPointer<LMParkingPayViewController> screen = renewal;
    // The password is asked only above the 2000-fen limit, which 300 is not. After payment, the
    // same detail screen must be on top again.
    if (!paid([&] { return screen ? screen->passView() : nullptr; }, amount > 2000, QStringLiteral("续费成功")) ||
        waitForTop<LMPrakingInfoViewController>() != detail)
        return false;
    EXPECT_EQ(debitedFen(QStringLiteral("renewal")) - renewedBefore, amount) << "what was shown is what was taken";
    EXPECT_EQ(ledger->balanceFen(kPhone), before - amount);
    // One goBack from the detail must land on the list.
    if (!goBack() || top() != list)
        return false;
    // The list must reload the stay with the added hour, found again by its order id.
    const bool longer = waitUntil(
        [&] {
            const int row = rowOf();
            return row >= 0 && LMParkingNotCompletedViewController::durationLine(toRenew()->arrayData().at(row)) ==
                                   QStringLiteral("预付时长: 3.00小时");
        },
        10000);
    EXPECT_TRUE(longer) << "the list does not show the added hour";
    // The list and the centre are left for the menu.
    return longer && ledger->balanceFen(kPhone) == before - amount && goBack() && goBack() && onMainMenu();
}

// Moves the test clock to 14:00 and restarts the dev server, then has staff end the stay. The
// overtime owed on the order is kept in ownArrearsFen for the two arrears steps. Nothing may be
// taken from the wallet when the stay ends.
bool DriverDay::devserverEndsTheStayWithOvertime()
{
    // The driver comes back at two in the afternoon, an hour past the paid time: both clocks move on.
    const qint64 before = ledger->balanceFen(kPhone);
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(14, 0), QTimeZone("Asia/Shanghai")));
    // A failed restart ends the step before the ledger is used.
    if (!restartDevserver())
        return false;
    // Staff mark the berth as left, which ends the stay on the server.
    devserver.staff("/dev/berth/leave", {{QStringLiteral("berthCode"), kBerth}});
    // Status 4 marks the order as owing; payOwnArrears expects it at 5 once it is paid.
    ownArrearsFen = ledger->number(
        QStringLiteral("SELECT arrears_fen FROM orders WHERE usercode = '%1' AND berth_code = '%2' AND status = 4")
            .arg(kPhone, kBerth));
    // Paid until 12:35 (in at 9:35, three hours), out at 14:00: five started hours cost 17.00, three 11.00.
    EXPECT_EQ(ownArrearsFen, 600) << "the overtime is owed";
    // 17.00 minus the 11.00 already paid is 6.00, or 600 fen.
    EXPECT_EQ(ledger->balanceFen(kPhone), before) << "nothing is taken when the stay ends";
    return ownArrearsFen > 0;
}

// Checks that the overtime shows on the list's arrears page as the day's only row, with the amount
// and the berth the ledger holds.
bool DriverDay::arrearsListed()
{
    auto* list = openParkingList();
    if (!list)
        return false;
    // The arrears page is the pager's second tab, page index 1.
    tap(list->pager()->tabButton(1));
    LMParkingArrearsNotCompletedViewController* arrears = nullptr;
    const bool listed = waitUntil(
        [&] {
            // The page is looked up on each poll, since it may only exist after the tab is chosen.
            arrears = qobject_cast<LMParkingArrearsNotCompletedViewController*>(list->pager()->page(1));
            return arrears && arrears->arrayData().size() == 1;
        },
        10000);
    EXPECT_TRUE(listed) << "the arrears are not listed";
    if (!listed)
        return false;
    // The row's price text must convert to the amount recorded in ownArrearsFen.
    EXPECT_EQ(Money::fen(arrears->arrayData().first().arrearprice), ownArrearsFen);
    EXPECT_EQ(ValueText::text(arrears->arrayData().first().berthcode), kBerth);
    testsupport::Screenshots::save(&window, QStringLiteral("day/12_arrears_listed"));
    // Back from the list and from the centre.
    return goBack() && goBack() && onMainMenu();
}

// Pays the day's own arrears from the arrears payment screen, ticking the only row. The amount
// must equal ownArrearsFen, on screen and as debited, and the order must move to status 5.
bool DriverDay::payOwnArrears()
{
    const qint64 before = ledger->balanceFen(kPhone);
    auto* container = openArrearsPayment();
    if (!container)
        return false;
    // The container's personal page lists the driver's own arrears.
    LMPersonalSuppViewController* own = container->personalSupp();
    // One row is offered: the overtime from the stay.
    if (!waitUntil([&] { return own->selection().count() == 1; }, 10000)) {
        ADD_FAILURE() << "the arrears are not offered to pay";
        return false;
    }
    if (!tick(own->tableView(), 0))
        return false;
    // Ticking the row must make the ticked total and the shown total both the owed amount.
    EXPECT_EQ(own->selection().totalFen(), ownArrearsFen);
    EXPECT_EQ(shownFen(own->totalLabel()), ownArrearsFen);
    // Arrears debits so far, so that the debit of this payment can be taken as a difference.
    const qint64 arrearsBefore = debitedFen(QStringLiteral("arrears"));
    testsupport::Screenshots::save(&window, QStringLiteral("day/13_own_arrears"));
    platform::Toast::clearRecentTexts();
    tap(own->payBtn());
    const QPointer<LMPersonalSuppViewController> page = own;
    // 600 fen is under the limit, so the password is expected only if the arrears exceed 2000.
    if (!paid([&] { return page ? page->passView() : nullptr; }, ownArrearsFen > 2000, QStringLiteral("补交成功")))
        return false;
    // Paid arrears leave the list, so it empties.
    EXPECT_TRUE(waitUntil([&] { return own->selection().count() == 0; }, 10000)) << "the paid arrears stay listed";
    // Status 5 marks the order as paid off.
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT status FROM orders WHERE usercode = '%1' AND berth_code = '%2'")
                                 .arg(kPhone, kBerth)),
              5);
    EXPECT_EQ(debitedFen(QStringLiteral("arrears")) - arrearsBefore, ownArrearsFen);
    EXPECT_EQ(ledger->balanceFen(kPhone), before - ownArrearsFen);
    // The check of the ledger is repeated in the return, so the step fails as well as reporting a
    // failed expectation.
    return ledger->balanceFen(kPhone) == before - ownArrearsFen && goBack() && goBack() && onMainMenu();
}

// Pays six of a friend's arrears, found by plate on the proxy page, from this driver's wallet. The
// six rows listed first are paid; their total is above the limit, so the password is asked. Only
// this driver's balance may fall, by exactly that total.
bool DriverDay::payFriendsArrearsByPlate()
{
    const qint64 before = ledger->balanceFen(kPhone);
    // The friend's balance is taken to show afterwards that it has not moved.
    const qint64 friendBefore = ledger->balanceFen(kFriend);
    auto* container = openArrearsPayment();
    if (!container)
        return false;
    if (!container->headerSegment())
        return false;
    // The second segment switches the container to paying for others.
    tap(container->headerSegment()->findChild<QPushButton*>(QStringLiteral("segment1")));
    LMProxySuppViewController* proxy = container->proxySupp();

    // By plate: 澜 stays in the first box, the rest typed on the plate keys; the search runs on the last.
    tap(proxy->menu()->menuBtn());
    // The search menu opens as a table; MenuCell1 picks searching by plate.
    if (!waitUntil([&] { return proxy->menu()->menuTableView() != nullptr; }))
        return false;
    tap(proxy->menu()->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell1")));
    // kFirstKey + 1 is the box after the first, which keeps its character.
    tap(proxy->plateButton(LMProxySuppViewController::kFirstKey + 1));
    if (!typePlateKeys(proxy->paymentView(), kFriendPlate.mid(1)))
        return false;
    // All orders still owed on the friend's plate, counted in the ledger after the plate is typed.
    const int owed = int(ledger->number(
        QStringLiteral("SELECT COUNT(*) FROM orders WHERE plate = '%1' AND status = 4").arg(kFriendPlate)));
    // The list must show every owed order, and at least six of them, before six rows can be
    // ticked.
    if (!waitUntil([&] { return proxy->selection().count() == owed && owed >= 6; }, 10000)) {
        ADD_FAILURE() << "the friend's arrears are not listed: " << proxy->selection().count() << " of " << owed;
        return false;
    }
    // The first six listed: more than the password-free limit, so the password is asked.
    for (int row = 0; row < 6; ++row) {
        if (!tick(proxy->tableView(), row))
            return false;
    }
    // The ticked total is kept for the checks below; friendOrdersPaid records the six.
    friendArrearsFen = proxy->selection().totalFen();
    friendOrdersPaid = 6;
    // The six order ids are joined by commas to form the IN list for the queries below.
    QStringList paidIds;
    for (int row = 0; row < 6; ++row)
        paidIds.append(ValueText::text(proxy->selection().row(row).arrearsorderid));
    EXPECT_GT(friendArrearsFen, 2000);
    EXPECT_EQ(shownFen(proxy->totalLabel()), friendArrearsFen);
    const qint64 arrearsBefore = debitedFen(QStringLiteral("arrears"));
    // The total on screen must equal the ledger's own sum for the six orders.
    EXPECT_EQ(
        friendArrearsFen,
        ledger->number(QStringLiteral("SELECT SUM(arrears_fen) FROM orders WHERE id IN (%1)").arg(paidIds.join(u','))));
    testsupport::Screenshots::save(&window, QStringLiteral("day/14_friends_arrears"));
    platform::Toast::clearRecentTexts();
    tap(proxy->payBtn());
    const QPointer<LMProxySuppViewController> page = proxy;
    // True: more than 2000 fen has been ticked.
    if (!paid([&] { return page ? page->passView() : nullptr; }, true, QStringLiteral("补交成功")))
        return false;
    // The six paid rows leave the list, and owed - 6 stay listed.
    EXPECT_TRUE(waitUntil([&] { return proxy->selection().count() == owed - 6; }, 10000))
        << "the paid arrears stay listed";
    // All six ids must now have status 5.
    EXPECT_EQ(
        ledger->number(
            QStringLiteral("SELECT COUNT(*) FROM orders WHERE id IN (%1) AND status = 5").arg(paidIds.join(u','))),
        6);
    EXPECT_EQ(debitedFen(QStringLiteral("arrears")) - arrearsBefore, friendArrearsFen);
    EXPECT_EQ(ledger->balanceFen(kPhone), before - friendArrearsFen);
    // Paying for someone else must leave the plate owner's wallet alone.
    EXPECT_EQ(ledger->balanceFen(kFriend), friendBefore) << "the owner's wallet is untouched";
    return ledger->balanceFen(kPhone) == before - friendArrearsFen && goBack() && goBack() && onMainMenu();
}

// Checks the finished-orders page: one row for each of the driver's order payments in the ledger,
// with amounts adding up to the day's spending. The totals above the list are checked too: the
// amount paid and the wallet balance.
bool DriverDay::historyShowsTheDaysPayments()
{
    auto* list = openParkingList();
    if (!list)
        return false;
    // History is the pager's third tab, page index 2.
    tap(list->pager()->tabButton(2));
    // QPointer, so the waits below see null if the page is deleted.
    const QPointer<LMParkingFinishedViewController> history =
        qobject_cast<LMParkingFinishedViewController*>(list->pager()->page(2));
    EXPECT_NE(history, nullptr);
    if (!history)
        return false;
    // One row for each payment of the day: the pre-buy, the renewal, the own arrears and the friend's.
    const qint64 rows = ledger->number(
        QStringLiteral("SELECT COUNT(*) FROM movements WHERE usercode = '%1' AND order_id != 0 AND amount_fen < 0")
            .arg(kPhone));
    // The number of rows is compared with the count of negative movements tied to an order
    // (order_id not 0).
    const bool listed = waitUntil([&] { return history && history->arrayData().size() == rows; }, 10000);
    EXPECT_TRUE(listed) << history->arrayData().size() << " rows listed, " << rows << " payments booked";
    if (!listed)
        return false;
    qint64 listedFen = 0;
    // The actual prices of the rows, converted to fen and summed.
    for (const CompletedOrder& row : history->arrayData())
        listedFen += Money::fen(row.actualprice);
    // The three kinds of payment the day has made, each a total for the whole day.
    const qint64 spent = debitedFen(QStringLiteral("prebuy")) + debitedFen(QStringLiteral("renewal")) +
                         debitedFen(QStringLiteral("arrears"));
    EXPECT_EQ(listedFen, spent);
    // The totals above the list: all paid for orders, and the wallet.
    const bool totals = waitUntil(
        [&] {
            // label_MebOverage is expected to show the amount spent, and label_totalMoney the
            // wallet balance from the ledger.
            return history && shownFen(history->label_MebOverage()) == spent &&
                   shownFen(history->label_totalMoney()) == ledger->balanceFen(kPhone);
        },
        10000);
    // Both shown figures and both ledger figures are printed, so a mismatch shows which one
    // differs.
    EXPECT_TRUE(totals) << "shown " << shownFen(history->label_MebOverage()) << " paid and "
                        << shownFen(history->label_totalMoney()) << " in the wallet; the ledger: " << spent << " and "
                        << ledger->balanceFen(kPhone);
    testsupport::Screenshots::save(&window, QStringLiteral("day/15_history"));
    return totals && goBack() && goBack() && onMainMenu();
}

bool DriverDay::complaintAnsweredWithPush()
{
    // The complaint, the staff reply and the push alert, compared in full further on.
    static const QString kComplaint = QStringLiteral("中心广场停车场的出口指示牌被树挡住了。");
    static const QString kReply = QStringLiteral("您好，已安排修剪树木，感谢反馈。");
    static const QString kAlert = QStringLiteral("您的投诉已有回复，请在消息中心查看");

    // 投诉建议, written and sent.
    auto* centre = openPersonalCentre();
    if (!centre)
        return false;
    // The centre's fourth grid item opens the complaint form.
    auto* form = opened<LMPersonalComplainViewController>(centre->gridItem(3));
    if (!form)
        return false;
    // Tapping the viewport focuses the text view before the committed text is sent to it.
    tap(form->contentTextView()->viewport());
    QInputMethodEvent typed;
    typed.setCommitString(kComplaint);
    QCoreApplication::sendEvent(form->contentTextView(), &typed);
    // Old toasts are cleared, so the submit toast has to come from this complaint.
    platform::Toast::clearRecentTexts();
    tap(form->submitBtn());
    // Success returns to the same centre screen.
    if (!toastShown(QStringLiteral("投诉建议提交成功！")) || waitForTop<LMMyPageViewController>() != centre)
        return false;

    // The operator's staff answer it through the loopback reply route.
    const QString id = devserver.announcedComplaint(kPhone);
    // The dev server reports the id of the complaint it received for this number; without one,
    // nothing can be answered.
    EXPECT_FALSE(id.isEmpty()) << "the devserver announced no complaint";
    if (id.isEmpty())
        return false;
    // An HTTP client on the loopback address and the dev server's port, posting as staff with the
    // staff headers.
    httplib::Client ops("127.0.0.1", devserver.port());
    // The body is compact JSON naming the complaint by its comorderid, with the reply text.
    const auto answer =
        ops.Post("/ops/complain/reply", devserver.staffHeaders(),
                 QJsonDocument(QJsonObject{{QStringLiteral("comorderid"), id}, {QStringLiteral("text"), kReply}})
                     .toJson(QJsonDocument::Compact)
                     .toStdString(),
                 "application/json");
    // Anything but a 200 response ends the step.
    EXPECT_TRUE(answer && answer->status == 200);
    if (!answer || answer->status != 200)
        return false;

    // A push alert reaches the running app through its socket: the banner shows it.
    const QString socketPath = platform::Config::shared().home() + QStringLiteral("/push.sock");
    // The app's push service listens on a local socket in its home directory, and the test
    // connects as the sender.
    EXPECT_TRUE(platform::PushService::shared().listen(socketPath));
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    EXPECT_TRUE(socket.waitForConnected(5000));
    // One compact JSON object, with the alert text under aps.alert, written as a single line
    // ending in a newline.
    socket.write(QJsonDocument(QJsonObject{{QStringLiteral("aps"), QJsonObject{{QStringLiteral("alert"), kAlert}}}})
                     .toJson(QJsonDocument::Compact) +
                 "\n");
    // Flush sends the bytes now, without waiting for the event loop.
    socket.flush();
    // The banner must be visible and its message label must hold exactly the alert text.
    const bool banner = waitUntil([&] {
        auto* message = platform::NoticeBanner::view()
                            ? platform::NoticeBanner::view()->findChild<QLabel*>(QStringLiteral("noticeBannerMessage"))
                            : nullptr;
        return platform::NoticeBanner::isVisible() && message && message->text() == kAlert;
    });
    EXPECT_TRUE(banner) << "no banner for the push";
    testsupport::Screenshots::save(&window, QStringLiteral("day/16_push_banner"));
    // The banner does not change the stack: going back from the centre leaves the complaint screen
    // behind and reaches the menu.
    if (!goBack() || !onMainMenu())
        return false;

    // 更多服务 → 消息中心: the push, and the complaint with its reply.
    auto* more = opened<LMMoreServerViewController>(platform::viewWithTag(menu, 1004));
    if (!more)
        return false;
    // The more-services screen's entry tagged MessageTag opens the message centre.
    auto* messages =
        opened<LMMoreServerMsgViewController>(platform::viewWithTag(more, LMMoreServerViewController::MessageTag));
    if (!messages)
        return false;
    // The push arrives as the only push row.
    if (!waitUntil([&] { return messages->pushRows().size() == 1; })) {
        ADD_FAILURE() << "the push is not listed";
        return false;
    }
    // The push row's text is read from its label, tagged kPushMessageLabelTag.
    auto* pushText = qobject_cast<QLabel*>(
        platform::viewWithTag(messages->pushRows().first(), LMMoreServerMsgViewController::kPushMessageLabelTag));
    EXPECT_EQ(pushText ? pushText->text() : QString(), kAlert);
    // The second segment shows the system messages, where the complaint and its reply are listed.
    tap(messages->titleSegmented()->findChild<QPushButton*>(QStringLiteral("segment1")));
    // Exactly one system message: the complaint sent earlier.
    if (!waitUntil([&] { return messages->sysMsgViewMutArray().size() == 1; }, 10000)) {
        ADD_FAILURE() << "the complaint is not listed";
        return false;
    }
    // The first entry of sysMsgViewMutArray is taken as the newest.
    QWidget* newest = messages->sysMsgViewMutArray().first();
    const auto labelTexts = [&](const char* name) {
        QStringList texts;
        for (QLabel* label : newest->findChildren<QLabel*>(QLatin1String(name)))
            texts.append(label->text());
        return texts;
    };
    // The question and the answer are each shown once, with a prefix and an indent before the
    // text.
    EXPECT_EQ(labelTexts("questionLabel"), QStringList{QStringLiteral("我：\n    ") + kComplaint});
    EXPECT_EQ(labelTexts("answerLabel"), QStringList{QStringLiteral("回复：\n    ") + kReply});
    testsupport::Screenshots::save(&window, QStringLiteral("day/17_message_centre"));
    // Back from the message centre and from more services.
    return goBack() && goBack() && onMainMenu();
}

// Logs out from the account screen and expects the login screen on top, the login status cleared
// and no token header left on the HTTP client.
bool DriverDay::logOut()
{
    auto* account = openAccountScreen();
    if (!account)
        return false;
    // The account screen, with the centre beneath it, is left by logging out, not by going back.
    tap(account->loginOutButton());
    const bool out = waitForTop<LMLoginViewController>() != nullptr;
    EXPECT_TRUE(out);
    // Cleared even if logging out failed, because the old main menu cannot be relied on any more;
    // onMainMenu is false from here on.
    menu = nullptr;
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    // After logout, requests must no longer carry the session's X-Token header.
    EXPECT_TRUE(platform::HttpClient::shared().header("X-Token").isEmpty());
    testsupport::Screenshots::save(&window, QStringLiteral("day/18_logged_out"));
    // Logout counts only if the login screen came and the status is off, read again at the end.
    return out && !LMLocalDataGet::shared().loginStatus();
}

} // namespace daytest
