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

#include "account/LMLoginViewController.h"
#include "account/LMRegisterViewController.h"
#include "app/LMMainViewController.h"
#include "app/LMWelcomeViewController.h"
#include "map/ClusterAnnotation.h"
#include "map/CustomCalloutView.h"
#include "map/LMNaviGuidance.h"
#include "map/LMNearbyPageViewController.h"
#include "map/LMParklotsDetailViewController.h"
#include "orders/LMAccountRechargeViewController.h"
#include "orders/LMArrearsSuppViewController.h"
#include "orders/LMMyWalletViewController.h"
#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingListViewController.h"
#include "orders/LMParkingNotCompletedViewController.h"
#include "orders/LMPersonalFreeViewController.h"
#include "orders/LMPersonalSetPassViewController.h"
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
#include "platform/FakeLocationService.h"
#include "platform/HttpClient.h"
#include "platform/ImagePicker.h"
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
#include "support/Screenshots.h"
#include "ui/LMInputPass.h"
#include "ui/PlateAbView.h"
#include "ui/PullTableView.h"
#include "ui/SegmentedControl.h"
#include "ui/WSPaymentView.h"
#include "ui/WXInputView.h"

using testsupport::waitUntil;

namespace daytest {

namespace {

const platform::Coordinate kCentre{30.274100, 120.155100};

QLineEdit* field(QWidget* screen, int tag)
{
    return qobject_cast<QLineEdit*>(platform::viewWithTag(screen, tag));
}

// Chinese text as an input method delivers it: its committed string, into the focused field.
void commitText(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

QString plainText(const QString& text)
{
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Clicks the keys of the plate keyboard of the sheet, one character after another.
bool typePlateKeys(WSPaymentView* sheet, const QString& keys)
{
    for (const QChar key : keys) {
        if (!sheet || !sheet->plateAbView())
            return false;
        QPushButton* found = nullptr;
        for (QPushButton* button : sheet->plateAbView()->findChildren<QPushButton*>()) {
            if (button->text() == QString(key) && button->isVisible())
                found = button;
        }
        EXPECT_NE(found, nullptr) << QString(key).toStdString();
        if (!found)
            return false;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    return true;
}

[[maybe_unused]] std::shared_ptr<ClusterAnnotation> markerOf(platform::MapView* map, const QString& code)
{
    for (const auto& annotation : map->annotations()) {
        auto marker = std::dynamic_pointer_cast<ClusterAnnotation>(annotation);
        if (marker && marker->park().code.toString() == code)
            return marker;
    }
    return nullptr;
}

} // namespace

void DriverDay::SetUp()
{
    // Ten in the morning on a fixed day: the hours bought fall in charged windows whatever the real hour.
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
    AppRoadTest::SetUp();
    platform::Config::shared().setPayServer(devserver.baseUrl());
    platform::Config::shared().setPlaceServer(devserver.baseUrl());
    platform::Config::shared().setMapTiles(QString());
    platform::FakeLocationService::install();
    platform::FakeLocationService::setPosition(kCentre);
    ASSERT_TRUE(speech.wavDir.isValid());
    speech.install();
    ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
    window.makeKeyAndVisible();
}

void DriverDay::TearDown()
{
    // The window hears the keyboard go while it is being torn down otherwise.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    platform::ImagePicker::setChooser(nullptr);
    platform::FakeLocationService::uninstall();
    platform::PushService::shared().reset();
    ledger.reset();
    AppRoadTest::TearDown();
    speech.uninstall();
    platform::Config::shared().reload();
}

// ---- helpers

void DriverDay::tap(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool DriverDay::toastShown(const QString& text, int timeoutMs)
{
    const bool shown = waitUntil([&] { return platform::Toast::recentTexts().contains(text); }, timeoutMs);
    EXPECT_TRUE(shown) << text.toStdString() << " not among "
                       << platform::Toast::recentTexts().join(u'|').toStdString();
    return shown;
}

bool DriverDay::onMainMenu()
{
    return menu && top() == menu;
}

bool DriverDay::goBack()
{
    platform::ViewController* leaving = top();
    if (!leaving || !navigation())
        return false;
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

bool DriverDay::enterPayPassword(WSPaymentView* sheet)
{
    const QPointer<WSPaymentView> shown = sheet;
    if (!waitUntil([&] { return shown && shown->isShowing(); }, 10000)) {
        ADD_FAILURE() << "no payment-password sheet";
        return false;
    }
    QTest::keyClicks(shown->paymentPasswordView()->inputView()->textField(), kPayPassword);
    return true;
}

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
    ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
    return true;
}

qint64 DriverDay::shownBalance(LMMyWalletViewController* wallet)
{
    auto* label = qobject_cast<QLabel*>(platform::viewWithTag(wallet->headView(), 887));
    if (!label)
        return -1;
    static const QRegularExpression figure(QStringLiteral("^[^0-9]*([0-9][0-9,]*\\.[0-9]{2})"));
    const auto match = figure.match(plainText(label->text()));
    return match.hasMatch() ? Money::fen(match.captured(1).remove(u',')) : -1;
}

bool DriverDay::walletShowsTheLedger()
{
    if (!onMainMenu()) {
        ADD_FAILURE() << "not on the main menu";
        return false;
    }
    tap(platform::viewWithTag(menu, 1002));
    auto* wallet = waitForTop<LMMyWalletViewController>();
    EXPECT_NE(wallet, nullptr);
    if (!wallet)
        return false;
    const qint64 expected = ledger->balanceFen(kPhone);
    const bool agrees = waitUntil([&] { return shownBalance(wallet) == expected; }, 10000);
    EXPECT_TRUE(agrees) << "the wallet shows " << shownBalance(wallet) << " fen, the ledger holds " << expected;
    return goBack() && agrees;
}

// ---- the day

bool DriverDay::firstStartGuideAndRegistration()
{
    // First start: the guide, paged through to its last page, enters the login screen.
    EXPECT_TRUE(platform::Application::shared().launch());
    auto* guide = waitForTop<LMWelcomeViewController>();
    EXPECT_NE(guide, nullptr);
    if (!guide)
        return false;
    testsupport::Screenshots::save(&window, QStringLiteral("day/01_guide"));
    QScrollBar* pages = guide->contentScrollView()->horizontalScrollBar();
    const int pageWidth = guide->contentScrollView()->viewport()->width();
    for (int page = 1; page <= 2; ++page)
        pages->setValue(page * pageWidth);
    if (!waitUntil([&] { return guide->enterMainPageBtn() && guide->enterMainPageBtn()->isVisible(); })) {
        ADD_FAILURE() << "the guide's last page has no way in";
        return false;
    }
    tap(guide->enterMainPageBtn());
    auto* login = waitForTop<LMLoginViewController>();
    EXPECT_NE(login, nullptr);
    if (!login)
        return false;

    // 注册: the number, a password, the code the devserver "sent" by SMS.
    tap(login->findChild<QPushButton*>(QStringLiteral("serverBtn")));
    auto* registration = waitForTop<LMRegisterViewController>();
    EXPECT_NE(registration, nullptr);
    if (!registration)
        return false;
    type(field(registration, LMRegisterViewController::PhoneTag), kPhone);
    type(field(registration, LMRegisterViewController::PasswordTag), kPassword);
    tap(registration->findChild<QPushButton*>(QStringLiteral("codeBtn")));
    const QString code = devserver.takeSmsCode(kPhone);
    EXPECT_EQ(code.size(), 4) << code.toStdString();
    if (code.size() != 4 || !waitUntil([&] { return !registration->identifyingCode().isEmpty(); }))
        return false;
    type(field(registration, LMRegisterViewController::CodeTag), code);
    testsupport::Screenshots::save(&window, QStringLiteral("day/02_registration"));
    tap(registration->findChild<QPushButton*>(QStringLiteral("registerBtn")));
    const bool registered = waitForTop<LMLoginViewController>() == login && toastShown(QStringLiteral("注册成功"));
    EXPECT_TRUE(registered);
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    return registered &&
           ledger->number(QStringLiteral("SELECT COUNT(*) FROM users WHERE usercode = '%1'").arg(kPhone)) == 1;
}

bool DriverDay::logInAsTheNewDriver()
{
    auto* login = waitForTop<LMLoginViewController>();
    EXPECT_NE(login, nullptr);
    if (!login)
        return false;
    tap(login->findChild<QPushButton*>(QStringLiteral("passLoginBuuton")));
    QLineEdit* phone = field(login, LMLoginViewController::PhoneTag);
    QLineEdit* password = field(login, LMLoginViewController::PasswordTag);
    if (!phone || !password)
        return false;
    phone->clear();
    password->clear();
    type(phone, kPhone);
    type(password, kPassword);
    tap(login->findChild<QPushButton*>(QStringLiteral("loginBtn")));
    menu = waitForTop<LMMainViewController>();
    EXPECT_NE(menu, nullptr);
    if (!menu)
        return false;
    const bool loaded = waitUntil([&] { return menu->userInfo() != nullptr; }, 10000);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(LMLocalDataGet::shared().loginStatus());
    EXPECT_EQ(LMLocalDataGet::shared().account(), kPhone);
    testsupport::Screenshots::save(&window, QStringLiteral("day/03_main_menu"));
    return loaded;
}

bool DriverDay::setNicknameAndAvatar()
{
    tap(platform::viewWithTag(menu, 1003));
    auto* centre = waitForTop<LMMyPageViewController>();
    EXPECT_NE(centre, nullptr);
    if (!centre)
        return false;
    EXPECT_EQ(centre->phoneLabel()->text(), kPhone);
    tap(centre->userInfoButton());
    auto* info = waitForTop<LMPersonalInfoViewController>();
    EXPECT_NE(info, nullptr);
    if (!info)
        return false;

    // The nickname, typed into the alert.
    tap(info->rowButton(1));
    platform::AlertController* alert = nullptr;
    waitUntil([&] {
        alert = qobject_cast<platform::AlertController*>(info->presentedViewController());
        return alert && !alert->textFields().isEmpty() && alert->buttonForAction(QStringLiteral("修改"));
    });
    EXPECT_NE(alert, nullptr);
    if (!alert)
        return false;
    commitText(alert->textFields().first(), kNickname);
    tap(alert->buttonForAction(QStringLiteral("修改")));
    if (!toastShown(QStringLiteral("修改成功")))
        return false;
    EXPECT_EQ(info->detailLabel(1)->text(), kNickname);

    // The avatar, a picture file chosen from the album.
    const QString picked = QDir(platform::Config::shared().home()).filePath(QStringLiteral("day-avatar.png"));
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x2e, 0x7d, 0x32));
    EXPECT_TRUE(picture.save(picked, "PNG"));
    platform::ImagePicker::setChooser([picked](QWidget*, std::function<void(const QString&)> done) { done(picked); });
    tap(info->rowButton(0));
    platform::ActionSheet* sheet = nullptr;
    waitUntil([&] {
        sheet = qobject_cast<platform::ActionSheet*>(info->presentedViewController());
        return sheet && sheet->buttonWithTitle(QStringLiteral("相册"));
    });
    EXPECT_NE(sheet, nullptr);
    if (!sheet)
        return false;
    tap(sheet->buttonWithTitle(QStringLiteral("相册")));
    if (!toastShown(QStringLiteral("修改头像成功！")))
        return false;
    const QString uploaded = menu->userInfo() ? menu->userInfo()->userPic : QString();
    EXPECT_TRUE(uploaded.startsWith(QStringLiteral("MEB0"))) << uploaded.toStdString();
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT COUNT(*) FROM users WHERE usercode = '%1' AND nickname = '%2'")
                                 .arg(kPhone, kNickname)),
              1);
    if (!goBack())
        return false;
    EXPECT_EQ(centre->nameLabel()->text(), kNickname);
    const QImage shown = centre->iconImage()->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x2e, 0x7d, 0x32));
    testsupport::Screenshots::save(&window, QStringLiteral("day/04_personal_centre"));
    return goBack() && onMainMenu();
}

bool DriverDay::bindPlate()
{
    tap(platform::viewWithTag(menu, 1003));
    auto* centre = waitForTop<LMMyPageViewController>();
    EXPECT_NE(centre, nullptr);
    if (!centre)
        return false;
    tap(centre->gridItem(0));
    auto* plates = waitForTop<LMPersonalPlateBindViewController>();
    EXPECT_NE(plates, nullptr);
    if (!plates)
        return false;
    // The boxes hold the province and the letter already; the five after them are typed on the plate keys.
    tap(plates->plateButtonArray().value(2));
    EXPECT_NE(plates->paymentView(), nullptr);
    if (!typePlateKeys(plates->paymentView(), kPlate.mid(2)))
        return false;
    tap(plates->doneButton());
    if (!toastShown(QStringLiteral("车辆绑定成功")))
        return false;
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
    return listed && goBack() && goBack() && onMainMenu();
}

bool DriverDay::setPaymentPassword()
{
    tap(platform::viewWithTag(menu, 1003));
    auto* centre = waitForTop<LMMyPageViewController>();
    EXPECT_NE(centre, nullptr);
    if (!centre)
        return false;
    tap(centre->accountManageButton());
    auto* account = waitForTop<LMPersonalAccountViewController>();
    EXPECT_NE(account, nullptr);
    if (!account)
        return false;
    tap(account->rowButton(0)); // 设置支付密码
    auto* setPass = waitForTop<LMPersonalSetPassViewController>();
    EXPECT_NE(setPass, nullptr);
    if (!setPass)
        return false;
    type(setPass->findChild<QLineEdit*>(QStringLiteral("textField_setPayPass")), kPayPassword);
    type(setPass->findChild<QLineEdit*>(QStringLiteral("textField_confirmPayPass")), kPayPassword);
    tap(setPass->findChild<QPushButton*>(QStringLiteral("button_finish")));
    const bool set =
        waitForTop<LMPersonalAccountViewController>() == account && toastShown(QStringLiteral("设置支付密码成功！"));
    EXPECT_TRUE(set);
    return set && goBack() && goBack() && onMainMenu();
}

bool DriverDay::choosePasswordFreeLimit()
{
    tap(platform::viewWithTag(menu, 1003));
    auto* centre = waitForTop<LMMyPageViewController>();
    EXPECT_NE(centre, nullptr);
    if (!centre)
        return false;
    tap(centre->gridItem(2)); // 便捷支付
    auto* free = waitForTop<LMPersonalFreeViewController>();
    EXPECT_NE(free, nullptr);
    if (!free || !waitUntil([&] { return free->getFree() && free->freeArr().size() == 5; }, 10000))
        return false;
    EXPECT_FALSE(free->switchButton()->isOn());
    tap(free->switchButton());
    tap(free->contentTableView()->cellForRow(1, 2)); // "20元/笔"
    auto* alert = qobject_cast<platform::AlertController*>(free->presentedViewController());
    EXPECT_NE(alert, nullptr);
    if (!alert)
        return false;
    type(alert->textFields().value(0), kPayPassword);
    tap(alert->buttonForAction(QStringLiteral("确定")));
    if (!toastShown(QStringLiteral("修改免密金额成功！")))
        return false;
    EXPECT_TRUE(free->contentTableView()->cellForRow(1, 2)->hasCheckmark());
    EXPECT_EQ(ledger->number(
                  QStringLiteral("SELECT COUNT(*) FROM accounts WHERE usercode = '%1' AND free_on = 1").arg(kPhone)),
              1);
    testsupport::Screenshots::save(&window, QStringLiteral("day/05_password_free"));
    return goBack() && goBack() && onMainMenu();
}

bool DriverDay::recharge(const QString& amount, int method)
{
    tap(platform::viewWithTag(menu, 1002));
    auto* wallet = waitForTop<LMMyWalletViewController>();
    EXPECT_NE(wallet, nullptr);
    if (!wallet || !waitUntil([&] { return wallet->mebOver().has_value() && shownBalance(wallet) >= 0; }, 10000))
        return false;
    const qint64 before = shownBalance(wallet);
    EXPECT_EQ(before, ledger->balanceFen(kPhone));
    platform::Toast::clearRecentTexts();
    tap(wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")));
    auto* screen = waitForTop<LMAccountRechargeViewController>();
    EXPECT_NE(screen, nullptr);
    if (!screen)
        return false;
    type(screen->amountField(), amount);
    tap(screen->findChild<QWidget*>(QStringLiteral("methodRow%1").arg(method)));
    tap(screen->confirmButton());
    if (!waitUntil([] { return platform::PaymentSheet::current() != nullptr; }, 10000)) {
        ADD_FAILURE() << "no payment sheet";
        return false;
    }
    testsupport::Screenshots::save(&window, QStringLiteral("day/06_payment_sheet_%1").arg(method));
    tap(platform::PaymentSheet::current()->findChild<QPushButton*>(QStringLiteral("pay")));
    if (!toastShown(QStringLiteral("支付成功")))
        return false;
    if (!goBack() || top() != wallet)
        return false;
    const qint64 expected = before + Money::fen(amount);
    const bool shown = waitUntil([&] { return shownBalance(wallet) == expected; }, 10000);
    EXPECT_TRUE(shown) << "shown " << shownBalance(wallet) << ", expected " << expected;
    EXPECT_EQ(ledger->balanceFen(kPhone), expected);
    return shown && goBack() && onMainMenu();
}

bool DriverDay::findLotAndReadRules()
{
    return false;
}

bool DriverDay::guideToTheLot()
{
    return false;
}

bool DriverDay::preBuyTwoHours()
{
    return false;
}

bool DriverDay::renewOneHourFromTheList()
{
    return false;
}

bool DriverDay::devserverEndsTheStayWithOvertime()
{
    return false;
}

bool DriverDay::arrearsListed()
{
    return false;
}

bool DriverDay::payOwnArrears()
{
    return false;
}

bool DriverDay::payFriendsArrearsByPlate()
{
    return false;
}

bool DriverDay::complaintAnsweredWithPush()
{
    return false;
}

bool DriverDay::logOut()
{
    return false;
}

} // namespace daytest
