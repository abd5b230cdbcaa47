// An impatient user's clicks, with the slides and fades on, against the devserver: every button whose success
// pushes, pops or presents a screen or a sheet, clicked two to four times in a row at the pace of a hand, each
// click at a point of the window and routed by the window to whatever lies there, at each phone size. The
// action runs once, no other screen opens, no other order is paid and the chosen payment method stays.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <functional>

#include "app/LMMainViewController.h"
#include "orders/LMArrearsSuppViewController.h"
#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingListViewController.h"
#include "orders/LMPersonalSuppViewController.h"
#include "parking/LMParkNewViewController.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/LMMyPageViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "personal/LMPersonalComplainViewController.h"
#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/PagerTabView.h"
#include "platform/PaymentSheet.h"
#include "support/AppRoadTest.h"
#include "support/DevLedger.h"
#include "ui/PlateAbView.h"
#include "ui/PullTableView.h"
#include "ui/WSPaymentView.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletViewController.h"
#include "wallet/LMPersonalUpdatePassViewController.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");

// The buttons clicked in a burst: each acts once and then moves screens (or closes a sheet).
enum class Target {
    DetailPay,      // 停车清单 → 待补费 → 详情 → 去支付: pays, the detail slides out over the list
    ListPay,        // 更多服务 → 欠费补交 → 去支付 with rows ticked: pays, the rows leave
    QuickPark,      // 快速停车 → 确认支付 (password-free): buys, back to the main menu
    Renewal,        // an order's 详情 → 续费 → 确定: renews, back to the detail
    Complaint,      // 个人中心 → 投诉建议 → 提交: files, back to 个人中心
    AlipayRecharge, // 账户充值 → 支付宝's sheet → 确认支付: the sheet goes at once over the recharge screen
    WeChatRecharge, // the same through 微信's sheet
    PlateForm,      // 个人中心 → 车牌绑定 → 完成
    PasswordForm,   // 个人中心 → 账户管理 → 修改支付密码 → 提交: back to 账户管理
    MenuMore,       // main menu → 更多服务
    MenuCentre,     // main menu → 个人中心
    CentreList,     // 个人中心 → 停车清单
};

struct Burst
{
    const char* name;
    Target target;
    QSize screen;
    int clicks;
    int gapMs; // a burst lasts 200 ms at most, within a slide (300 ms): a click after it is a new, seen choice
};

const Burst kBursts[] = {
    {"DetailPayFourClicks", Target::DetailPay, {414, 736}, 4, 60},
    {"DetailPayDoubleClick", Target::DetailPay, {320, 480}, 2, 120},
    {"ListPay", Target::ListPay, {375, 667}, 3, 90},
    {"QuickPark", Target::QuickPark, {375, 667}, 3, 100},
    {"Renewal", Target::Renewal, {414, 736}, 2, 60},
    {"Complaint", Target::Complaint, {375, 667}, 3, 100},
    {"AlipayRecharge", Target::AlipayRecharge, {320, 480}, 3, 100},
    {"WeChatRecharge", Target::WeChatRecharge, {375, 667}, 3, 100},
    {"PlateForm", Target::PlateForm, {414, 736}, 4, 30},
    {"PasswordForm", Target::PasswordForm, {320, 480}, 2, 200},
    {"MenuMore", Target::MenuMore, {320, 480}, 3, 100},
    {"MenuCentre", Target::MenuCentre, {414, 736}, 3, 60},
    {"CentreList", Target::CentreList, {320, 480}, 4, 50},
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
    // A click at a point of the window: the window routes it to the widget under the point.
    void clickAt(const QPoint& point)
    {
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, point);
    }
    // Requests of the path the devserver answered so far.
    int requests(const QString& path) const
    {
        int count = 0;
        for (const QString& line : devserver.log().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            count += line.section(QLatin1Char(' '), 1, 1) == path;
        return count;
    }
    int overMenu() const
    {
        const auto stack = navigation() ? navigation()->viewControllers() : QList<platform::ViewController*>();
        return int(stack.size() - stack.indexOf(menu)) - 1;
    }

    LMMyPageViewController* openCentre() { return opened<LMMyPageViewController>(platform::viewWithTag(menu, 1003)); }

    // The open arrears detail's 去支付 (three demo arrears listed).
    QWidget* openArrearsDetail()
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
        auto* detail = opened<LMPrakingInfoViewController>(arrears->tableView()->cellForRow(0));
        return detail ? detail->findChild<QPushButton*>(QStringLiteral("payButton")) : nullptr;
    }
    QWidget* openOwnArrears()
    {
        auto* more = opened<LMMoreServerViewController>(platform::viewWithTag(menu, 1004));
        auto* container = more ? opened<LMArrearsSuppViewController>(
                                     platform::viewWithTag(more, LMMoreServerViewController::ArrearsTag))
                               : nullptr;
        if (!container)
            return nullptr;
        LMPersonalSuppViewController* own = container->personalSupp();
        if (!waitUntil([&] { return own->selection().count() >= 3; }, 10000))
            return nullptr;
        for (int row : {0, 1})
            tap(own->tableView()->cellForRow(row)->findChild<QPushButton*>(QStringLiteral("checkBtn")));
        return own->payBtn();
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
        return platform::viewWithTag(park, LMParkNewViewController::PayMoneyBtnTag);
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

    // The button of the row, on its screen come to rest.
    QWidget* open(Target target)
    {
        switch (target) {
        case Target::DetailPay:
            return openArrearsDetail();
        case Target::ListPay:
            return openOwnArrears();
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
        case Target::MenuMore:
            return platform::viewWithTag(menu, 1004);
        case Target::MenuCentre:
            return platform::viewWithTag(menu, 1003);
        case Target::CentreList: {
            auto* centre = openCentre();
            return centre ? centre->gridItem(1) : nullptr;
        }
        }
        return nullptr;
    }

    // What the one intended action sends (empty for an entry that opens a screen), the screen on top once it
    // is done, how many screens lie over the main menu then and how many movements the ledger gains (one per
    // order paid).
    struct Outcome
    {
        QString path;
        const char* topClass;
        int overMenu;
        int movements = 0;
    };
    static Outcome outcome(Target target)
    {
        switch (target) {
        case Target::DetailPay:
            return {QStringLiteral("/xq-app-inf/payment/arrearpayment"), "LMParkingListViewController", 2, 1};
        case Target::ListPay:
            return {QStringLiteral("/xq-app-inf/payment/arrearpayment"), "LMArrearsSuppViewController", 2, 2};
        case Target::QuickPark:
            return {QStringLiteral("/xq-app-inf/prepay/prebuy"), "LMMainViewController", 0, 1};
        case Target::Renewal:
            return {QStringLiteral("/xq-app-inf/prepay/renew"), "LMPrakingInfoViewController", 1, 1};
        case Target::Complaint:
            return {QStringLiteral("/xq-app-inf/complain"), "LMMyPageViewController", 1};
        case Target::AlipayRecharge:
            return {QStringLiteral("/xq-alipay/alipay/notify"), "LMAccountRechargeViewController", 2, 1};
        case Target::WeChatRecharge:
            return {QStringLiteral("/xq-wx/wx/notify"), "LMAccountRechargeViewController", 2, 1};
        case Target::PlateForm:
            return {QStringLiteral("/xq-app-inf/plate/add"), "LMPersonalPlateBindViewController", 2};
        case Target::PasswordForm:
            return {QStringLiteral("/xq-app-inf/user/change_pay_psw"), "LMPersonalAccountViewController", 2};
        case Target::MenuMore:
            return {QString(), "LMMoreServerViewController", 1};
        case Target::MenuCentre:
            return {QString(), "LMMyPageViewController", 1};
        case Target::CentreList:
            return {QString(), "LMParkingListViewController", 2};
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

    const QPoint point = button->mapTo(&window, button->rect().center());
    bool screensMoved = false; // since the first click
    for (int click = 0; click < burst.clicks; ++click) {
        if (click > 0) {
            // The hand's pace between clicks.
            QDeadlineTimer pace(burst.gapMs);
            while (!pace.hasExpired()) {
                screensMoved = screensMoved || platform::InputGate::isHeld();
                testsupport::turnEventLoop();
                QThread::msleep(1);
            }
            // A machine so loaded that the move ended, and its screen came to rest, before this click: the
            // click is a new choice on a settled screen, and the row says nothing.
            if (screensMoved && !platform::InputGate::isHeld() && top() &&
                top()->appearance() == platform::ViewController::Appearance::Appeared)
                GTEST_SKIP() << "the burst outlasted the move: click " << click + 1 << " came after it";
        }
        clickAt(point);
        screensMoved = screensMoved || platform::InputGate::isHeld();
    }

    // Done: the intended request answered, its screen on top and at rest; then what the other clicks would
    // have started has time to show.
    ASSERT_TRUE(waitUntil(
        [&] {
            return (expected.path.isEmpty() || requests(expected.path) > before) && top() &&
                   QLatin1String(top()->metaObject()->className()) == QLatin1String(expected.topClass) &&
                   !platform::InputGate::isHeld();
        },
        10000))
        << "on top: " << (top() ? top()->metaObject()->className() : "nothing");
    testsupport::spin(500);

    if (!expected.path.isEmpty()) {
        EXPECT_EQ(requests(expected.path) - before, 1) << expected.path.toStdString();
    }
    EXPECT_STREQ(top() ? top()->metaObject()->className() : "nothing", expected.topClass);
    EXPECT_EQ(overMenu(), expected.overMenu) << "another screen opened";
    EXPECT_EQ(top() ? top()->presentedViewController() : nullptr, nullptr) << "something is presented";
    EXPECT_EQ(platform::PaymentSheet::current(), nullptr) << "a payment sheet is open";
    const qint64 moved =
        ledger->number(QStringLiteral("SELECT COUNT(*) FROM movements WHERE usercode = '%1'").arg(kDemoPhone)) -
        paidBefore;
    EXPECT_EQ(moved, expected.movements) << "money moved for other orders or more than once";
    if (recharge) {
        EXPECT_EQ(recharge->selectIndex(), chosenMethod) << "the payment method changed";
        EXPECT_EQ(requests(burst.target == Target::AlipayRecharge ? QStringLiteral("/xq-alipay/alipay/prepay")
                                                                  : QStringLiteral("/xq-wx/wx/app/prepay")),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Bursts, ClickBurstRoadTest, ::testing::ValuesIn(kBursts),
                         [](const ::testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });
