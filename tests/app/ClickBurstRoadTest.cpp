// An impatient user's clicks, with the slides and fades on, against the devserver: every button that pays,
// recharges, saves a password, files or logs out, the entries whose success pushes a screen and the rows that
// open a screen with a paying button, clicked two to eight times in a row, 30 to 300 ms apart, each click at a
// point of the window, stamped with the time it is made and routed by the window to whatever lies there, at
// one spot (where the presses pair into double clicks, as on a desktop) or wandering, at each phone size. However long
// the burst lasts, and whether or not it outlasts the move its first click made, the action runs once: no other screen
// opens, nothing is presented, no other order is paid, the chosen payment method stays, the user stays signed in and
// the last toast is the action's own.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

#include "account/LMPersonalUpdateLoginPassViewController.h"
#include "app/LMMainViewController.h"
#include "orders/LMArrearsSuppViewController.h"
#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingListViewController.h"
#include "orders/LMParkingNotCompletedViewController.h"
#include "orders/LMPersonalSuppViewController.h"
#include "orders/LMProxySuppViewController.h"
#include "parking/LMParkNewViewController.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/LMMyPageViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "personal/LMPersonalComplainViewController.h"
#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/AlertController.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/PagerTabView.h"
#include "platform/PaymentSheet.h"
#include "platform/Toast.h"
#include "services/LMLocalDataGet.h"
#include "support/AppRoadTest.h"
#include "support/Burst.h"
#include "support/DesktopMouse.h"
#include "support/DevLedger.h"
#include "ui/PlateAbView.h"
#include "ui/PullTableView.h"
#include "ui/WSPaymentView.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletViewController.h"
#include "wallet/LMPersonalFreeCell.h"
#include "wallet/LMPersonalFreeTableView.h"
#include "wallet/LMPersonalFreeViewController.h"
#include "wallet/LMPersonalSetPassViewController.h"
#include "wallet/LMPersonalUpdatePassViewController.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");
const QString kOtherPhone = QStringLiteral("13900139000");

// The buttons clicked in a burst: each acts once and then moves screens (or closes a sheet).
enum class Target {
    DetailPay,      // 停车清单 → 待补费 → 详情 → 去支付: pays, the detail slides out over the list
    ListPay,        // 更多服务 → 欠费补交 → 去支付 with rows ticked: pays, the rows leave
    ProxyPay,       // the same, 代人补交: another number's rows ticked → 确认代交
    QuickPark,      // 快速停车 → 确认支付 (password-free): buys, back to the main menu
    Renewal,        // an order's 详情 → 续费 → 确定: renews, back to the detail
    Complaint,      // 个人中心 → 投诉建议 → 提交: files, back to 个人中心
    AlipayRecharge, // 账户充值 → 支付宝's sheet → 确认支付: the sheet goes at once over the recharge screen
    WeChatRecharge, // the same through 微信's sheet
    PlateForm,      // 个人中心 → 车牌绑定 → 完成
    PasswordForm,   // 账户管理 → 修改支付密码 → 提交: back to 账户管理 (安全退出)
    SetPassForm,    // 账户管理 → 设置支付密码 → 完成 (no password yet)
    LoginPassForm,  // 账户管理 → 修改登录密码 → 提交
    FreeLimit,      // 个人中心 → 免密支付 → a limit → the password alert's 确定
    Logout,         // 账户管理 → 安全退出: the login screen at once
    MenuMore,       // main menu → 更多服务
    MenuCentre,     // main menu → 个人中心
    CentreList,     // 个人中心 → 停车清单
    ArrearsRow,     // 停车清单 → 待补费 → a row: its detail, with 去支付
    RenewRow,       // 停车清单 → 待续费 → a row: its detail, with 续费
};

struct Burst
{
    const char* name;
    Target target;
    QSize screen;
    int clicks;
    int gapMs;           // 30 to 300 ms: one hand's burst; a pause of 400 ms is a new, seen choice
    bool wander = false; // each click 15 px from the last, so that none pairs into a double click
};

constexpr QSize kSmall{320, 480};
constexpr QSize kMedium{375, 667};
constexpr QSize kLarge{414, 736};

// Every button, every size, short and long bursts, quick and slow hands: the bursts that outlast the move are
// the ones that matter (the detail's later clicks reach the list at rest, the sheet's the recharge screen,
// the password forms' 安全退出).
const Burst kBursts[] = {
    {"DetailPayDoubleClick", Target::DetailPay, kSmall, 2, 120},
    {"DetailPayFourClicks", Target::DetailPay, kSmall, 4, 150},
    {"DetailPaySixSlow", Target::DetailPay, kLarge, 6, 250},
    {"DetailPayEight", Target::DetailPay, kMedium, 8, 200},
    {"ListPay", Target::ListPay, kMedium, 3, 90},
    {"ListPayLong", Target::ListPay, kSmall, 6, 200},
    {"ProxyPay", Target::ProxyPay, kSmall, 4, 200},
    {"ProxyPayLongSlow", Target::ProxyPay, kMedium, 6, 250},
    {"ProxyPayEight", Target::ProxyPay, kLarge, 8, 150},
    {"QuickPark", Target::QuickPark, kMedium, 3, 100},
    {"QuickParkSmall", Target::QuickPark, kSmall, 5, 200},
    {"QuickParkLongSlow", Target::QuickPark, kLarge, 5, 300},
    {"Renewal", Target::Renewal, kLarge, 2, 60},
    {"RenewalLong", Target::Renewal, kSmall, 7, 150},
    {"Complaint", Target::Complaint, kSmall, 4, 200},
    {"ComplaintQuick", Target::Complaint, kLarge, 8, 30},
    {"AlipayRecharge", Target::AlipayRecharge, kSmall, 4, 200},
    {"AlipayRechargeFive", Target::AlipayRecharge, kMedium, 5, 200},
    {"WeChatRecharge", Target::WeChatRecharge, kMedium, 6, 200},
    {"WeChatRechargeSlow", Target::WeChatRecharge, kLarge, 3, 300},
    {"PlateForm", Target::PlateForm, kLarge, 4, 30},
    {"PasswordForm", Target::PasswordForm, kSmall, 4, 200},
    {"PasswordFormSlow", Target::PasswordForm, kLarge, 3, 300},
    {"SetPassForm", Target::SetPassForm, kLarge, 4, 200},
    {"SetPassFormDouble", Target::SetPassForm, kSmall, 2, 30},
    {"LoginPassForm", Target::LoginPassForm, kMedium, 5, 150},
    {"FreeLimit", Target::FreeLimit, kMedium, 5, 200},
    {"FreeLimitQuick", Target::FreeLimit, kSmall, 3, 60},
    {"Logout", Target::Logout, kSmall, 4, 200},
    {"LogoutLong", Target::Logout, kLarge, 7, 100},
    {"MenuMore", Target::MenuMore, kSmall, 3, 100},
    {"MenuCentre", Target::MenuCentre, kLarge, 6, 250},
    {"CentreList", Target::CentreList, kMedium, 4, 50},
    {"DetailPayWandering", Target::DetailPay, kMedium, 4, 200, true},
    {"DetailPayEightWandering", Target::DetailPay, kSmall, 8, 150, true},
    {"ListPayWandering", Target::ListPay, kLarge, 5, 120, true},
    {"QuickParkWandering", Target::QuickPark, kSmall, 4, 200, true},
    {"AlipayRechargeWandering", Target::AlipayRecharge, kMedium, 8, 150, true},
    {"FreeLimitWandering", Target::FreeLimit, kLarge, 8, 150, true},
    {"PasswordFormWandering", Target::PasswordForm, kMedium, 4, 100, true},
    {"MenuCentreWandering", Target::MenuCentre, kSmall, 2, 30, true},
    {"ArrearsRowDoubleClick", Target::ArrearsRow, kMedium, 2, 150},
    {"ArrearsRowDoubleClickSmall", Target::ArrearsRow, kSmall, 2, 120},
    {"ArrearsRowDoubleClickLarge", Target::ArrearsRow, kLarge, 2, 200},
    {"ArrearsRowFour", Target::ArrearsRow, kSmall, 4, 200},
    {"RenewRowDoubleClick", Target::RenewRow, kMedium, 2, 150},
    {"RenewRowDoubleClickSmall", Target::RenewRow, kSmall, 2, 200},
    {"RenewRowDoubleClickLarge", Target::RenewRow, kLarge, 2, 120},
};

// The screen size is set before the fixture makes its window.
class SizedFirst : public ::testing::WithParamInterface<Burst>
{
protected:
    SizedFirst()
    {
        platform::Config::shared().setScreenSize(GetParam().screen);
        platform::Animation::setEnabled(true);
    }
};

class ClickBurstRoadTest : public SizedFirst, public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        // Ten in the morning on both clocks: the hours bought fall in charged windows.
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
        AppRoadTest::SetUp();
        platform::Config::shared().setPayServer(devserver.baseUrl());
        ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
        // Password-free up to 1000 yuan: a payment goes on the first click, with no sheet between.
        ledger->exec(QStringLiteral("UPDATE accounts SET free_on = 1, free_limit_fen = 100000 WHERE usercode = '%1'")
                         .arg(kDemoPhone));
        window.makeKeyAndVisible();
        menu = logIn();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(waitUntil([&] { return menu->userInfo() != nullptr; }, 10000));
    }
    void TearDown() override
    {
        ledger.reset();
        AppRoadTest::TearDown();
        platform::Config::shared().reload();
    }

    // A tap as a user makes it on a screen that has come to rest.
    static void tap(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(testsupport::screensSettled());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    template<typename Screen> Screen* opened(QWidget* control)
    {
        tap(control);
        Screen* screen = waitForTop<Screen>();
        EXPECT_NE(screen, nullptr) << Screen::staticMetaObject.className() << " did not open";
        return screen;
    }
    // A click at a point of the window, stamped with the time now: the window routes it to the widget under
    // the point, and pairs it with the one before into a double click when both are at one spot.
    void clickAt(const QPoint& point, ulong at = testsupport::DesktopMouse::now())
    {
        testsupport::DesktopMouse::click(window.windowHandle(), point, at);
    }
    int overMenu() const
    {
        const auto stack = navigation() ? navigation()->viewControllers() : QList<platform::ViewController*>();
        return int(stack.size() - stack.indexOf(menu)) - 1;
    }

    LMMyPageViewController* openCentre() { return opened<LMMyPageViewController>(platform::viewWithTag(menu, 1003)); }

    // The first row of the parking lists' 待补费 tab (three demo arrears listed).
    QWidget* openArrearsRow()
    {
        auto* centre = openCentre();
        auto* list = centre ? opened<LMParkingListViewController>(centre->gridItem(1)) : nullptr;
        if (!list)
            return nullptr;
        tap(list->pager()->tabButton(1));
        LMParkingArrearsNotCompletedViewController* arrears = nullptr;
        if (!waitUntil(
                [&] {
                    arrears = qobject_cast<LMParkingArrearsNotCompletedViewController*>(list->pager()->page(1));
                    return arrears && arrears->arrayData().size() >= 3;
                },
                10000))
            return nullptr;
        return arrears->tableView()->cellForRow(0);
    }
    // The open arrears detail's 去支付.
    QWidget* openArrearsDetail()
    {
        QWidget* row = openArrearsRow();
        auto* detail = row ? opened<LMPrakingInfoViewController>(row) : nullptr;
        return detail ? detail->findChild<QPushButton*>(QStringLiteral("payButton")) : nullptr;
    }
    // The first row of the 待续费 tab: two hours bought beforehand on 100301.
    QWidget* openRenewRow()
    {
        if (twoHoursBought(QStringLiteral("100301")).recordid.isUndefined())
            return nullptr;
        auto* centre = openCentre();
        auto* list = centre ? opened<LMParkingListViewController>(centre->gridItem(1)) : nullptr;
        LMParkingNotCompletedViewController* running = nullptr;
        if (!list || !waitUntil(
                         [&] {
                             running = qobject_cast<LMParkingNotCompletedViewController*>(list->pager()->page(0));
                             return running && running->tableView()->cellForRow(0) != nullptr;
                         },
                         10000))
            return nullptr;
        return running->tableView()->cellForRow(0);
    }
    LMArrearsSuppViewController* openArrearsContainer()
    {
        auto* more = opened<LMMoreServerViewController>(platform::viewWithTag(menu, 1004));
        return more ? opened<LMArrearsSuppViewController>(
                          platform::viewWithTag(more, LMMoreServerViewController::ArrearsTag))
                    : nullptr;
    }
    QWidget* openOwnArrears()
    {
        auto* container = openArrearsContainer();
        if (!container)
            return nullptr;
        LMPersonalSuppViewController* own = container->personalSupp();
        if (!waitUntil([&] { return own->selection().count() >= 3; }, 10000))
            return nullptr;
        for (int row : {0, 1})
            tap(own->tableView()->cellForRow(row)->findChild<QPushButton*>(QStringLiteral("checkBtn")));
        return own->payBtn();
    }
    QWidget* openProxyArrears()
    {
        // Three of the demo arrears are another driver's: the user pays two of them for him.
        if (!ledger->exec(QStringLiteral("UPDATE orders SET usercode = '%1' WHERE id IN (SELECT id FROM orders"
                                         " WHERE usercode = '%2' AND status = 4 ORDER BY id LIMIT 3)")
                              .arg(kOtherPhone, kDemoPhone)))
            return nullptr;
        auto* container = openArrearsContainer();
        if (!container)
            return nullptr;
        tap(container->headerSegment()->findChild<QPushButton*>(QStringLiteral("segment1")));
        LMProxySuppViewController* proxy = container->proxySupp();
        const QScrollBar* pages = container->contentScrollview()->horizontalScrollBar();
        if (!waitUntil([&] { return pages->value() == container->width() && !platform::InputGate::isHeld(); }))
            return nullptr;
        tap(proxy->textFiled());
        type(proxy->textFiled(), kOtherPhone);
        if (!waitUntil([&] { return proxy->selection().count() == 3; }, 10000))
            return nullptr;
        for (int row : {0, 1})
            tap(proxy->tableView()->cellForRow(row)->findChild<QPushButton*>(QStringLiteral("checkBtn")));
        return proxy->payBtn();
    }
    QWidget* openQuickPark()
    {
        auto* park = opened<LMParkNewViewController>(platform::viewWithTag(menu, 1000));
        if (!park || !waitUntil([&] { return park->plateArray().size() == 7; }, 10000))
            return nullptr;
        type(park->berthTextField(), QStringLiteral("100101"));
        if (!waitUntil([&] { return park->hasValidBerth(); }, 10000))
            return nullptr;
        tap(platform::viewWithTag(park, LMParkNewViewController::PreBuyTag));
        QWidget* pay = platform::viewWithTag(park, LMParkNewViewController::PayMoneyBtnTag);
        // Below the fold on the smallest phone: the user turns the wheel over the form until the button shows
        // whole. (A wheel event sent from here does not climb from the control under the pointer to the form
        // as the system's does, so it goes to the form itself.)
        auto* form = park->findChild<QScrollArea*>(QStringLiteral("scrollView"));
        for (int notch = 0; form && pay && notch < 20; ++notch) {
            const int top = pay->mapTo(form->viewport(), QPoint(0, 0)).y();
            if (top >= 0 && top + pay->height() <= form->viewport()->height())
                return pay;
            const QPointF at = form->viewport()->rect().center();
            QWheelEvent wheel(at, form->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(form->viewport(), &wheel);
            if (!testsupport::screensSettled())
                return nullptr;
        }
        return nullptr;
    }
    QWidget* openRenewal()
    {
        // Two hours bought beforehand on 100301; its detail, then 续费.
        auto* detail = new LMPrakingInfoViewController;
        detail->setData(twoHoursBought(QStringLiteral("100301")));
        navigation()->pushViewController(detail, true);
        if (waitForTop<LMPrakingInfoViewController>() != detail)
            return nullptr;
        auto* renewal =
            opened<LMParkingPayViewController>(detail->findChild<QPushButton*>(QStringLiteral("stateButton")));
        return renewal && waitUntil([&] { return renewal->totalMoney() > 0; }, 10000)
                   ? renewal->findChild<QPushButton*>(QStringLiteral("confirmButton"))
                   : nullptr;
    }
    QWidget* openComplaint()
    {
        auto* centre = openCentre();
        auto* form = centre ? opened<LMPersonalComplainViewController>(centre->gridItem(3)) : nullptr;
        if (!form)
            return nullptr;
        tap(form->contentTextView()->viewport());
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("出口指示牌被树挡住了。"));
        QCoreApplication::sendEvent(form->contentTextView(), &typed);
        // A tap on the background ends the editing: the phone's keyboard goes down off 提交.
        QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(2, 2));
        return form->submitBtn();
    }
    QWidget* openPaymentSheet(int method)
    {
        auto* wallet = opened<LMMyWalletViewController>(platform::viewWithTag(menu, 1002));
        recharge = wallet ? opened<LMAccountRechargeViewController>(
                                wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")))
                          : nullptr;
        if (!recharge)
            return nullptr;
        type(recharge->amountField(), QStringLiteral("50"));
        tap(recharge->findChild<QWidget*>(QStringLiteral("methodRow%1").arg(method)));
        chosenMethod = recharge->selectIndex();
        tap(recharge->confirmButton());
        if (!waitUntil([] { return platform::PaymentSheet::current() != nullptr; }, 10000))
            return nullptr;
        return platform::PaymentSheet::current()->findChild<QPushButton*>(QStringLiteral("pay"));
    }
    QWidget* openPlateForm()
    {
        auto* centre = openCentre();
        auto* plates = centre ? opened<LMPersonalPlateBindViewController>(centre->gridItem(0)) : nullptr;
        if (!plates)
            return nullptr;
        tap(plates->plateButtonArray().value(2));
        for (const QChar key : QStringLiteral("66888")) {
            WSPaymentView* sheet = plates->paymentView();
            QPushButton* found = nullptr;
            for (QPushButton* button :
                 sheet ? sheet->plateAbView()->findChildren<QPushButton*>() : QList<QPushButton*>{})
                found = button->text() == QString(key) && button->isVisible() ? button : found;
            if (!found)
                return nullptr;
            QTest::mouseClick(found, Qt::LeftButton);
        }
        return plates->doneButton();
    }
    QWidget* openPasswordForm()
    {
        auto* centre = openCentre();
        auto* account = centre ? opened<LMPersonalAccountViewController>(centre->accountManageButton()) : nullptr;
        auto* form = account ? opened<LMPersonalUpdatePassViewController>(account->rowButton(1)) : nullptr;
        if (!form)
            return nullptr;
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_originalPayPass")), QStringLiteral("135790"));
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_newPayPass")), QStringLiteral("246810"));
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_againNewPayPass")), QStringLiteral("246810"));
        return form->findChild<QPushButton*>(QStringLiteral("button_submitPayPass"));
    }

    LMPersonalAccountViewController* openAccount()
    {
        auto* centre = openCentre();
        return centre ? opened<LMPersonalAccountViewController>(centre->accountManageButton()) : nullptr;
    }
    QWidget* openSetPassForm()
    {
        // The demo user has no payment password yet here.
        if (!ledger->exec(QStringLiteral("DELETE FROM pay_passwords WHERE usercode = '%1'").arg(kDemoPhone)))
            return nullptr;
        auto* account = openAccount();
        auto* form = account ? opened<LMPersonalSetPassViewController>(account->rowButton(0)) : nullptr;
        if (!form)
            return nullptr;
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_setPayPass")), QStringLiteral("246810"));
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_confirmPayPass")), QStringLiteral("246810"));
        return form->findChild<QPushButton*>(QStringLiteral("button_finish"));
    }
    QWidget* openLoginPassForm()
    {
        auto* account = openAccount();
        auto* form = account ? opened<LMPersonalUpdateLoginPassViewController>(account->rowButton(2)) : nullptr;
        if (!form)
            return nullptr;
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_originalLoginPass")), QStringLiteral("123456"));
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_newLoginPass")), QStringLiteral("654321"));
        type(form->findChild<QLineEdit*>(QStringLiteral("textField_againNewLoginPass")), QStringLiteral("654321"));
        return form->findChild<QPushButton*>(QStringLiteral("button_submitLoginPass"));
    }
    QWidget* openFreeLimit()
    {
        auto* centre = openCentre();
        auto* free = centre ? opened<LMPersonalFreeViewController>(centre->gridItem(2)) : nullptr;
        if (!free || !waitUntil([&] { return free->contentTableView()->numberOfRowsInSection(1) >= 3; }, 10000))
            return nullptr;
        tap(free->contentTableView()->cellForRow(1, 2));
        platform::AlertController* alert = nullptr;
        if (!waitUntil([&] { return (alert = free->alert_payWD()) != nullptr; }, 10000))
            return nullptr;
        type(alert->textFields().value(0), QStringLiteral("135790"));
        return alert->buttonForAction(QStringLiteral("确定"));
    }

    // The button of the row, on its screen come to rest.
    QWidget* open(Target target)
    {
        switch (target) {
        case Target::DetailPay:
            return openArrearsDetail();
        case Target::ListPay:
            return openOwnArrears();
        case Target::ProxyPay:
            return openProxyArrears();
        case Target::QuickPark:
            return openQuickPark();
        case Target::Renewal:
            return openRenewal();
        case Target::Complaint:
            return openComplaint();
        case Target::AlipayRecharge:
            return openPaymentSheet(0);
        case Target::WeChatRecharge:
            return openPaymentSheet(1);
        case Target::PlateForm:
            return openPlateForm();
        case Target::PasswordForm:
            return openPasswordForm();
        case Target::SetPassForm:
            return openSetPassForm();
        case Target::LoginPassForm:
            return openLoginPassForm();
        case Target::FreeLimit:
            return openFreeLimit();
        case Target::Logout: {
            auto* account = openAccount();
            return account ? account->loginOutButton() : nullptr;
        }
        case Target::MenuMore:
            return platform::viewWithTag(menu, 1004);
        case Target::MenuCentre:
            return platform::viewWithTag(menu, 1003);
        case Target::CentreList: {
            auto* centre = openCentre();
            return centre ? centre->gridItem(1) : nullptr;
        }
        case Target::ArrearsRow:
            return openArrearsRow();
        case Target::RenewRow:
            return openRenewRow();
        }
        return nullptr;
    }

    // What the one intended action sends (empty for an entry that opens a screen), the screen on top once it
    // is done, how many screens lie over the main menu then (-1: the menu is gone), how many movements the
    // ledger gains (one per order paid) and the toast it ends with (empty: none).
    struct Outcome
    {
        QString path;
        const char* topClass;
        int overMenu;
        int movements = 0;
        QString toast = QString();
    };
    static Outcome outcome(Target target)
    {
        switch (target) {
        case Target::DetailPay:
            return {QStringLiteral("/xq-app-inf/payment/arrearpayment"), "LMParkingListViewController", 2, 1,
                    QStringLiteral("补交成功")};
        case Target::ListPay:
        case Target::ProxyPay:
            return {QStringLiteral("/xq-app-inf/payment/arrearpayment"), "LMArrearsSuppViewController", 2, 2,
                    QStringLiteral("补交成功")};
        case Target::QuickPark:
            return {QStringLiteral("/xq-app-inf/prepay/prebuy"), "LMMainViewController", 0, 1,
                    QStringLiteral("预买成功")};
        case Target::Renewal:
            return {QStringLiteral("/xq-app-inf/prepay/renew"), "LMPrakingInfoViewController", 1, 1,
                    QStringLiteral("续费成功")};
        case Target::Complaint:
            return {QStringLiteral("/xq-app-inf/complain"), "LMMyPageViewController", 1, 0,
                    QStringLiteral("投诉建议提交成功！")};
        case Target::AlipayRecharge:
            return {QStringLiteral("/xq-alipay/alipay/notify"), "LMAccountRechargeViewController", 2, 1,
                    QStringLiteral("支付成功")};
        case Target::WeChatRecharge:
            return {QStringLiteral("/xq-wx/wx/notify"), "LMAccountRechargeViewController", 2, 1,
                    QStringLiteral("支付成功")};
        case Target::PlateForm:
            return {QStringLiteral("/xq-app-inf/plate/add"), "LMPersonalPlateBindViewController", 2, 0,
                    QStringLiteral("车辆绑定成功")};
        case Target::PasswordForm:
            return {QStringLiteral("/xq-app-inf/user/change_pay_psw"), "LMPersonalAccountViewController", 2, 0,
                    QStringLiteral("修改支付密码成功！")};
        case Target::SetPassForm:
            return {QStringLiteral("/xq-app-inf/user/set_pay_psw"), "LMPersonalAccountViewController", 2, 0,
                    QStringLiteral("设置支付密码成功！")};
        case Target::LoginPassForm:
            return {QStringLiteral("/xq-app-inf/user/change_login_psw"), "LMPersonalAccountViewController", 2, 0,
                    QStringLiteral("修改登录密码成功！")};
        case Target::FreeLimit:
            return {QStringLiteral("/xq-app-inf/overage/set_no_pay"), "LMPersonalFreeViewController", 2, 0,
                    QStringLiteral("修改免密金额成功！")};
        case Target::Logout:
            return {QString(), "LMLoginViewController", -1};
        case Target::MenuMore:
            return {QString(), "LMMoreServerViewController", 1};
        case Target::MenuCentre:
            return {QString(), "LMMyPageViewController", 1};
        case Target::CentreList:
            return {QString(), "LMParkingListViewController", 2};
        case Target::ArrearsRow:
        case Target::RenewRow:
            return {QString(), "LMPrakingInfoViewController", 3};
        }
        return {};
    }

    std::unique_ptr<testsupport::DevLedger> ledger;
    LMMainViewController* menu = nullptr;
    QPointer<LMAccountRechargeViewController> recharge;
    int chosenMethod = -1;
};

} // namespace

TEST_P(ClickBurstRoadTest, OneActionPerBurst)
{
    const Burst& burst = GetParam();
    QWidget* button = open(burst.target);
    ASSERT_NE(button, nullptr) << "the row's button was not reached";
    ASSERT_TRUE(testsupport::screensSettled());
    const Outcome expected = outcome(burst.target);
    const int before = expected.path.isEmpty() ? 0 : requests(expected.path);
    const qint64 paidBefore =
        ledger->number(QStringLiteral("SELECT COUNT(*) FROM movements WHERE usercode = '%1'").arg(kDemoPhone));
    platform::Toast::clearRecentTexts();

    const QPoint point = button->mapTo(&window, button->rect().center());
    ASSERT_TRUE(waitUntil([&] {
        const QWidget* at = window.childAt(point);
        return at && (at == button || button->isAncestorOf(at));
    })) << "the button is covered";
    int click = 0;
    testsupport::burst(burst.clicks, burst.gapMs,
                       [&](ulong at) { clickAt(point + QPoint(burst.wander ? (click++ % 2 ? 8 : -7) : 0, 0), at); });

    // Done: the intended request answered, its screen on top and at rest; then what the other clicks would
    // have started has time to show.
    ASSERT_TRUE(waitUntil(
        [&] {
            return (expected.path.isEmpty() || requests(expected.path) > before) && top() &&
                   QLatin1String(top()->metaObject()->className()) == QLatin1String(expected.topClass) &&
                   (expected.toast.isEmpty() || platform::Toast::recentTexts().contains(expected.toast)) &&
                   !platform::InputGate::isHeld();
        },
        10000))
        << "on top: " << (top() ? top()->metaObject()->className() : "nothing")
        << "; toasts: " << platform::Toast::recentTexts().join(QLatin1Char('|')).toStdString();
    testsupport::spin(500);

    if (!expected.path.isEmpty()) {
        EXPECT_EQ(requests(expected.path) - before, 1) << expected.path.toStdString();
    }
    EXPECT_STREQ(top() ? top()->metaObject()->className() : "nothing", expected.topClass);
    if (expected.overMenu >= 0) {
        EXPECT_EQ(overMenu(), expected.overMenu) << "another screen opened";
        EXPECT_TRUE(LMLocalDataGet::shared().loginStatus()) << "the user was logged out";
    } else {
        EXPECT_EQ(navigation() ? navigation()->viewControllers().size() : 0, 1) << "another screen opened";
        EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    }
    EXPECT_EQ(top() ? top()->presentedViewController() : nullptr, nullptr) << "something is presented";
    EXPECT_EQ(platform::PaymentSheet::current(), nullptr) << "a payment sheet is open";
    const qint64 moved =
        ledger->number(QStringLiteral("SELECT COUNT(*) FROM movements WHERE usercode = '%1'").arg(kDemoPhone)) -
        paidBefore;
    EXPECT_EQ(moved, expected.movements) << "money moved for other orders or more than once";
    const QStringList toasts = platform::Toast::recentTexts();
    if (expected.toast.isEmpty()) {
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
    } else {
        EXPECT_EQ(toasts.value(toasts.size() - 1), expected.toast) << toasts.join(QLatin1Char('|')).toStdString();
    }
    if (burst.target == Target::FreeLimit) {
        EXPECT_EQ(
            ledger->number(QStringLiteral("SELECT free_limit_fen FROM accounts WHERE usercode = '%1'").arg(kDemoPhone)),
            2000)
            << "the stored limit is not the one chosen (20元/笔)";
    }
    if (recharge) {
        EXPECT_EQ(recharge->selectIndex(), chosenMethod) << "the payment method changed";
        EXPECT_EQ(requests(burst.target == Target::AlipayRecharge ? QStringLiteral("/xq-alipay/alipay/prepay")
                                                                  : QStringLiteral("/xq-wx/wx/app/prepay")),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Bursts, ClickBurstRoadTest, ::testing::ValuesIn(kBursts),
                         [](const ::testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });

// A refusal over a screen that stays is no move: 账户充值's 确认充值 with no method chosen says "请先选择充值方式",
// and the click on the method row that follows 100 ms later chooses it.
using RefusalRoadTest = ClickBurstRoadTest;

TEST_P(RefusalRoadTest, AClickRightAfterARefusalActs)
{
    auto* wallet = opened<LMMyWalletViewController>(platform::viewWithTag(menu, 1002));
    recharge =
        wallet
            ? opened<LMAccountRechargeViewController>(wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")))
            : nullptr;
    ASSERT_NE(recharge, nullptr);
    type(recharge->amountField(), QStringLiteral("50"));
    QWidget* row = recharge->findChild<QWidget*>(QStringLiteral("methodRow0"));
    ASSERT_NE(row, nullptr);
    const QPoint point = row->mapTo(&window, row->rect().center());
    platform::Toast::clearRecentTexts();
    tap(recharge->confirmButton());
    QElapsedTimer since;
    since.start();
    ASSERT_EQ(platform::Toast::recentTexts(), QStringList{QStringLiteral("请先选择充值方式")});
    ASSERT_TRUE(waitUntil([&] { return since.elapsed() >= 100; }));
    clickAt(point);
    EXPECT_EQ(recharge->selectIndex(), 0) << "the click after the refusal was dropped";
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalRoadTest,
                         ::testing::Values(Burst{"MethodRowAfterRefusal", Target::AlipayRecharge, kMedium, 1, 0}),
                         [](const ::testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });
