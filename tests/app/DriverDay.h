#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

#include "map/RoadSpeech.h"
#include "support/AppRoadTest.h"
#include "support/DevLedger.h"

class LMArrearsSuppViewController;
class LMMainViewController;
class LMMyPageViewController;
class LMMyWalletViewController;
class LMParkingListViewController;
class LMPersonalAccountViewController;
class QLabel;
class WSPaymentView;

namespace daytest {

// A driver's whole day through the real screens against the devserver, one method per step. Both clocks
// are pinned at ten in the morning, so the day is the same at any real hour. Every step after the login
// starts and ends on the main menu unless its comment says otherwise, and returns whether it worked (its
// checks are EXPECTs inside), so that the day can be run again with faults between or inside the steps.
class DriverDay : public testsupport::AppRoadTest
{
protected:
    static inline const QString kPhone = QStringLiteral("13612340526"); // the new driver
    static inline const QString kPassword = QStringLiteral("day2026");
    static inline const QString kPayPassword = QStringLiteral("246810");
    static inline const QString kNickname = QStringLiteral("早班司机");
    static inline const QString kPlate = QStringLiteral("澜A66888");     // bound by the new driver
    static inline const QString kFriend = QStringLiteral("13800138000"); // the demo user
    static inline const QString kFriendPlate = QStringLiteral("澜A12345");
    static inline const QString kLot = QStringLiteral("CL0001");
    static inline const QString kBerth = QStringLiteral("100101"); // a car in for 25 minutes on that lot

    void SetUp() override;
    void TearDown() override;

    // The steps, in the day's order.
    bool firstStartGuideAndRegistration(); // from nothing to the login screen, the number registered
    bool logInAsTheNewDriver();            // from the login screen to the main menu
    bool setNicknameAndAvatar();
    bool bindPlate();
    bool setPaymentPassword();
    bool choosePasswordFreeLimit(); // 20 yuan
    // 我的钱包 → 账户充值 by Alipay (method 0) or WeChat Pay (1), paid in the payment sheet.
    bool recharge(const QString& amount, int method);
    bool findLotAndReadRules(); // ends on the lot's detail
    bool guideToTheLot();       // from the lot's detail: guidance heard to the end; ends on the main menu
    bool preBuyTwoHours();      // on kBerth, within the password-free limit
    bool renewOneHourFromTheList();
    bool devserverEndsTheStayWithOvertime(); // both clocks moved on, the devserver restarted
    bool arrearsListed();
    bool payOwnArrears();
    bool payFriendsArrearsByPlate();    // six of the friend's demo arrears, with the password
    bool historyShowsTheDaysPayments(); // 停车清单 → 历史记录: the rows and the totals against the ledger
    bool complaintAnsweredWithPush();
    bool logOut(); // ends on the login screen

    // The wallet the app shows (opened from the main menu) against the devserver's ledger, to the fen.
    bool walletShowsTheLedger(const QString& usercode = kPhone);
    // From the login screen, a password login to the main menu.
    bool logInWithPassword(const QString& phone, const QString& password);
    // Whether the screen on top is the main menu.
    bool onMainMenu();

    // Restarts the devserver on its data folder (the app's clock as it is now) and points the app at it.
    bool restartDevserver();

    // Taps the control and returns the screen it opens on top (null, with a test failure, when none comes).
    template<typename Screen> Screen* opened(QWidget* control)
    {
        tap(control);
        Screen* screen = waitForTop<Screen>();
        EXPECT_NE(screen, nullptr) << Screen::staticMetaObject.className() << " did not open";
        return screen;
    }
    // From the main menu: 个人中心; 个人中心 → 停车清单; 更多服务 → 欠费补交.
    LMMyPageViewController* openPersonalCentre();
    LMPersonalAccountViewController* openAccountScreen(); // 个人中心 → 账户管理
    LMParkingListViewController* openParkingList();
    LMArrearsSuppViewController* openArrearsPayment();
    // The wallet the app shows, in fen (-1 while it shows none).
    static qint64 shownBalance(LMMyWalletViewController* wallet);
    // The first amount ("8.00", "1,234.50") in the label's text, in fen; -1 when it shows none.
    static qint64 shownFen(const QLabel* label);
    // What the ledger took from the driver's wallet for movements of that kind, in fen.
    qint64 debitedFen(const QString& kind) const;
    // The back control of the screen on top, as the user taps it; true once the screen below is on top.
    bool goBack();
    // After a pay button: the payment-password sheet (as sheet() finds it) answered with the password when
    // it comes up, then the success toast. Whether the sheet came up must be as expected.
    bool paid(const std::function<WSPaymentView*()>& sheet, bool passwordExpected, const QString& success);
    static void tap(QWidget* widget);
    static bool toastShown(const QString& text, int timeoutMs = 10000);

    std::unique_ptr<testsupport::DevLedger> ledger;
    roadspeech::RoadSpeech speech;
    LMMainViewController* menu = nullptr;
    qint64 ownArrearsFen = 0;    // what the devserver made the stay owe
    qint64 friendArrearsFen = 0; // what the day paid for the friend
    int friendOrdersPaid = 0;
};

} // namespace daytest
