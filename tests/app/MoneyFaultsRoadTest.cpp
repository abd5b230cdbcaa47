// Every money step of the app against the devserver behind a fault proxy: the server down in the middle of
// the payment, slow beyond the app's time limit and slow within it, answering what is not JSON, a cut-off
// body or a wrong envelope, and doing the payment while its answer is lost or replaced. The app shows a
// failure and never a success, the same screen pays once the server is back, the devserver's ledger holds
// each payment once or not at all, and the wallet the app shows then agrees with the ledger to the fen.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <httplib.h>

#include <functional>

#include "app/LMMainViewController.h"
#include "orders/LMArrearsSuppViewController.h"
#include "orders/LMPersonalSuppViewController.h"
#include "orders/LMProxySuppViewController.h"
#include "parking/ArrearsModel.h"
#include "parking/LMParkNewViewController.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "parking/QuickParkPayment.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/PaymentSheet.h"
#include "platform/Toast.h"
#include "services/LMDevice.h"
#include "services/Money.h"
#include "support/AppRoadTest.h"
#include "support/DevLedger.h"
#include "support/FaultProxy.h"
#include "ui/LMInputPass.h"
#include "ui/WXInputView.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletViewController.h"

using testsupport::FaultProxy;
using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");
const QString kOtherPhone = QStringLiteral("13900139000");
const QString kOtherPlate = QStringLiteral("澜C55555");
// The app's request time limit while a slow server is tested. Every other request has the app's own limit:
// a tight one failed a plain request whenever a loaded machine stalled the app or the devserver for a moment.
constexpr int kTimeLimitMs = 3000;

enum class Step { AlipayRecharge, WeChatRecharge, PreBuy, PreBuyWithPassword, Renewal, OwnArrears, ProxyArrears };
enum class Fault {
    ServerDown,
    Refused,
    SlowBeyondLimit,
    SlowWithinLimit,
    NotJson,
    CutOff,
    WrongEnvelope,
    PaidAnswerLost,
    PaidAnswerGarbage
};

// What each step is called, the request that carries its payment (for a recharge, the payment app's
// notice to the server), the request a slow server delays (a recharge waits under the app's own time limit
// only at its prepay), the text of its success and the ledger's kind of movement.
struct StepInfo
{
    const char* name;
    const char* moneyPath;
    const char* slowPath;
    const char* success;
    const char* movement;
};
const StepInfo& stepInfo(Step step)
{
    static const StepInfo steps[] = {
        {"AlipayRecharge", "/xq-alipay/alipay/notify$", "/xq-alipay/alipay/prepay$", "支付成功", "recharge"},
        {"WeChatRecharge", "/xq-wx/wx/notify$", "/xq-wx/wx/app/prepay$", "支付成功", "recharge"},
        {"PreBuy", "/prepay/prebuy$", "/prepay/prebuy$", "预买成功", "prebuy"},
        {"PreBuyWithPassword", "/prepay/prebuy$", "/prepay/prebuy$", "预买成功", "prebuy"},
        {"Renewal", "/prepay/renew$", "/prepay/renew$", "续费成功", "renewal"},
        {"OwnArrears", "/payment/arrearpayment$", "/payment/arrearpayment$", "补交成功", "arrears"},
        {"ProxyArrears", "/payment/arrearpayment$", "/payment/arrearpayment$", "补交成功", "arrears"},
    };
    return steps[int(step)];
}
const char* name(Fault fault)
{
    static const char* names[] = {"ServerDown", "Refused",       "SlowBeyondLimit", "SlowWithinLimit",  "NotJson",
                                  "CutOff",     "WrongEnvelope", "PaidAnswerLost",  "PaidAnswerGarbage"};
    return names[int(fault)];
}
bool isRecharge(Step step)
{
    return step == Step::AlipayRecharge || step == Step::WeChatRecharge;
}

struct Cell
{
    Step step;
    Fault fault;
};

class MoneyFaultsRoadTest : public testsupport::AppRoadTest, public ::testing::WithParamInterface<Cell>
{
protected:
    void SetUp() override
    {
        // Ten in the morning on both clocks: the hours bought fall in charged windows.
        const QDateTime now = QDateTime::currentDateTime().toTimeZone(platform::Clock::timeZone());
        platform::Clock::setNow(QDateTime(now.date(), QTime(10, 0), platform::Clock::timeZone()));
        AppRoadTest::SetUp();
        proxy = std::make_unique<FaultProxy>(devserver.port());
        platform::Config::shared().setAppServer(proxy->baseUrl());
        platform::Config::shared().setPayServer(proxy->baseUrl());
        platform::Config::shared().setWebHost(proxy->baseUrl() + QStringLiteral("/pages/"));
        ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
        // The demo user's seeded arrears are set aside; the payment password is asked or not as the step says.
        ledger->exec(QStringLiteral("DELETE FROM orders WHERE ocode LIKE 'DEMO-AR-%';"
                                    "UPDATE accounts SET free_on = %1, free_limit_fen = 100000"
                                    " WHERE usercode = '13800138000'")
                         .arg(asksForPassword() ? 0 : 1));
    }
    void TearDown() override
    {
        ledger.reset();
        proxy.reset();
        platform::Config::shared().reload();
        AppRoadTest::TearDown();
    }

    Step step() const { return GetParam().step; }
    Fault fault() const { return GetParam().fault; }
    bool asksForPassword() const { return step() == Step::PreBuyWithPassword || step() == Step::OwnArrears; }
    bool slowServer() const { return fault() == Fault::SlowBeyondLimit || fault() == Fault::SlowWithinLimit; }

    QString moneyPath() const { return QString::fromUtf8(stepInfo(step()).moneyPath); }
    QString slowPath() const { return QString::fromUtf8(stepInfo(step()).slowPath); }
    QString successText() const { return QString::fromUtf8(stepInfo(step()).success); }
    qint64 payments() const
    {
        return ledger->movementCount(kDemoPhone, QString::fromLatin1(stepInfo(step()).movement));
    }
    // Whether the devserver does the payment under this fault (the request reaches it).
    bool serverPays() const
    {
        switch (fault()) {
        case Fault::SlowWithinLimit:
        case Fault::PaidAnswerLost:
        case Fault::PaidAnswerGarbage:
            return true;
        case Fault::SlowBeyondLimit:
            return !isRecharge(step()); // a late prepay: the sheet never opens
        default:
            return false;
        }
    }

    void setFault()
    {
        if (slowServer())
            platform::HttpClient::shared().setTimeoutMs(kTimeLimitMs);
        static const QByteArray notJson = FaultProxy::answer("<html><body>502 Bad Gateway</body></html>", "text/html");
        const QByteArray envelope = QByteArrayLiteral(R"({"resultCode":"000000","resultMsg":"ok","data":{}})");
        switch (fault()) {
        case Fault::ServerDown:
            // Stopped under an open sheet (the payment app's or the password's), or else before the tap.
            if (!asksForPassword() && !isRecharge(step()))
                devserver.stop();
            break;
        case Fault::Refused:
            proxy->setFault({FaultProxy::Kind::Refuse, moneyPath(), {}, 0});
            break;
        case Fault::SlowBeyondLimit:
            proxy->setFault({FaultProxy::Kind::Hold, slowPath(), {}, kTimeLimitMs + 1000});
            break;
        case Fault::SlowWithinLimit:
            proxy->setFault({FaultProxy::Kind::Hold, slowPath(), {}, 300});
            break;
        case Fault::NotJson:
            proxy->setFault({FaultProxy::Kind::Garbage, moneyPath(), notJson, 0});
            break;
        case Fault::CutOff:
            proxy->setFault({FaultProxy::Kind::Garbage, moneyPath(), FaultProxy::cutOff(envelope), 0});
            break;
        case Fault::WrongEnvelope:
            proxy->setFault({FaultProxy::Kind::Garbage, moneyPath(),
                             FaultProxy::answer(R"({"status":"ok","message":"accepted"})"), 0});
            break;
        case Fault::PaidAnswerLost:
            proxy->setFault({FaultProxy::Kind::ForwardThenDrop, moneyPath(), {}, 0});
            break;
        case Fault::PaidAnswerGarbage:
            proxy->setFault({FaultProxy::Kind::ForwardThenGarbage, moneyPath(), notJson, 0});
            break;
        }
    }
    void clearFault()
    {
        proxy->pass();
        platform::HttpClient::shared().setTimeoutMs(platform::HttpClient::defaultTimeoutMs);
        if (!devserver.isRunning()) {
            ASSERT_TRUE(devserver.start()); // its state stays in its data folder
            proxy->setUpstreamPort(devserver.port());
        }
    }

    // ---- Driving the screens ----

    static void tap(QAbstractButton* button)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void tapTag(QWidget* screen, int tag)
    {
        tap(qobject_cast<QAbstractButton*>(platform::viewWithTag(screen, tag)));
    }
    static void tapNamed(QWidget* screen, const char* name)
    {
        tap(screen->findChild<QPushButton*>(QString::fromLatin1(name)));
    }

    // A devserver call made beside the app (another phone, the operator's staff); its data.
    QJsonObject direct(const std::string& path, const QJsonObject& body, const QString& xtoken = {}, bool get = false)
    {
        httplib::Client client("127.0.0.1", devserver.port());
        httplib::Headers headers = path.rfind("/dev/", 0) == 0 ? devserver.staffHeaders() : httplib::Headers();
        if (!xtoken.isEmpty())
            headers.emplace("X-Token", xtoken.toStdString());
        QUrlQuery query;
        for (auto it = body.begin(); it != body.end(); ++it)
            query.addQueryItem(it.key(), it.value().toString());
        const auto result =
            get ? client.Get(path + "?" + query.toString(QUrl::FullyEncoded).toStdString(), headers)
                : client.Post(path, headers, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                              "application/json");
        const QJsonObject answer =
            result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
        EXPECT_EQ(answer.value(QStringLiteral("resultCode")).toString(), QStringLiteral("000000")) << path;
        return answer.value(QStringLiteral("data")).toObject();
    }
    QString signInDirect(const QString& phone, const QString& password)
    {
        const QString sid = direct("/xq-app-inf/user/login", {{QStringLiteral("usercode"), phone},
                                                              {QStringLiteral("password"), password},
                                                              {QStringLiteral("type"), QStringLiteral("1")}})
                                .value(QStringLiteral("sid"))
                                .toString();
        return LMServerDataRequest::xTokenText(
            phone, LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyyMMddHHmmss")), sid);
    }
    // A post-paid stay of the user on the berth, ended ten hours on into arrears.
    void stayIntoArrears(const QString& phone, const QString& plate, const QString& berth, const QString& xtoken)
    {
        direct("/xq-app-inf/post/pay", QuickParkPayment::startBody(phone, plate, berth), xtoken);
        direct("/dev/berth/leave",
               {{QStringLiteral("berthCode"), berth},
                {QStringLiteral("leaveTime"),
                 devserver.now().addSecs(10 * 3600 - 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    }

    // From the main menu to the screen whose next tap pays; false with a failure.
    bool open()
    {
        switch (step()) {
        case Step::AlipayRecharge:
        case Step::WeChatRecharge: {
            tapTag(menu, 1002);
            auto* wallet = waitForTop<LMMyWalletViewController>();
            if (!wallet)
                return false;
            tapNamed(wallet, "rechargeButton");
            auto* screen = waitForTop<LMAccountRechargeViewController>();
            if (!screen)
                return false;
            type(screen->amountField(), QStringLiteral("1.05"));
            QTest::mouseClick(
                screen->findChild<QWidget*>(QStringLiteral("methodRow%1").arg(step() == Step::AlipayRecharge ? 0 : 1)),
                Qt::LeftButton);
            return true;
        }
        case Step::PreBuy:
        case Step::PreBuyWithPassword: {
            tapTag(menu, 1000);
            auto* park = waitForTop<LMParkNewViewController>();
            if (!park || !waitUntil([&] { return park->plateArray().size() == 7; }))
                return false;
            type(park->berthTextField(), QStringLiteral("100101"));
            if (!waitUntil([&] { return park->hasValidBerth(); }, 10000))
                return false;
            tapTag(park, LMParkNewViewController::PreBuyTag);
            return park->totalMoney() > 0;
        }
        case Step::Renewal: {
            // Two hours bought beforehand on 100301; its detail, then 续费 for one hour.
            auto* detail = new LMPrakingInfoViewController;
            detail->setData(twoHoursBought(QStringLiteral("100301")));
            navigation()->pushViewController(detail, false);
            if (waitForTop<LMPrakingInfoViewController>() != detail)
                return false;
            tapNamed(detail, "stateButton");
            auto* renewal = waitForTop<LMParkingPayViewController>();
            return renewal && renewal->totalMoney() > 0;
        }
        case Step::OwnArrears: {
            stayIntoArrears(kDemoPhone, QStringLiteral("澜A12345"), QStringLiteral("100105"),
                            LMServerDataRequest::xTokenText());
            auto* container = new LMArrearsSuppViewController;
            menu->enterViewAction(container);
            if (waitForTop<LMArrearsSuppViewController>() != container)
                return false;
            LMPersonalSuppViewController* own = container->personalSupp();
            if (!waitUntil([&] { return own->selection().count() == 1; }, 10000))
                return false;
            tap(own->tableView()->cellForRow(0)->findChild<QPushButton*>(QStringLiteral("checkBtn")));
            return own->selection().totalFen() > 0;
        }
        case Step::ProxyArrears: {
            direct("/xq-app-inf/user/send/register_identifying_code",
                   {{QStringLiteral("phoneNum"), kOtherPhone}, {QStringLiteral("type"), QStringLiteral("0")}}, {},
                   true);
            direct("/xq-app-inf/user/register", {{QStringLiteral("usercode"), kOtherPhone},
                                                 {QStringLiteral("pwd"), QStringLiteral("654321")},
                                                 {QStringLiteral("msgpwd"), devserver.takeSmsCode(kOtherPhone)}});
            const QString token = signInDirect(kOtherPhone, QStringLiteral("654321"));
            direct("/xq-app-inf/plate/add",
                   {{QStringLiteral("usercode"), kOtherPhone},
                    {QStringLiteral("plate"), kOtherPlate},
                    {QStringLiteral("platecolor"), QStringLiteral("蓝")}},
                   token);
            stayIntoArrears(kOtherPhone, kOtherPlate, QStringLiteral("100103"), token);
            auto* container = new LMArrearsSuppViewController;
            menu->enterViewAction(container);
            if (waitForTop<LMArrearsSuppViewController>() != container)
                return false;
            container->segmentSelect(1);
            LMProxySuppViewController* proxySupp = container->proxySupp();
            tap(proxySupp->menu()->menuBtn());
            tap(proxySupp->menu()->menuTableView()->findChild<QPushButton*>(QStringLiteral("MenuCell1")));
            tap(proxySupp->plateButton(2001));
            for (const char* key : {"C", "5", "5", "5", "5", "5"})
                proxySupp->paymentView()->didTapButton(QString::fromLatin1(key), proxySupp->paymentView()->buttonTag());
            if (!waitUntil([&] { return proxySupp->selection().count() == 1; }, 10000))
                return false;
            tap(proxySupp->selectAllBtn());
            return proxySupp->selection().totalFen() > 0;
        }
        }
        return false;
    }

    // The paying tap on the open screen, with the payment password or the payment app's sheet where they
    // come; true once the screen told an outcome.
    bool pay()
    {
        platform::Toast::clearRecentTexts();
        WSPaymentView* sheet = nullptr;
        switch (step()) {
        case Step::AlipayRecharge:
        case Step::WeChatRecharge: {
            auto* screen = qobject_cast<LMAccountRechargeViewController*>(top());
            if (!screen)
                return false;
            tap(screen->confirmButton());
            if (waitUntil([] { return platform::PaymentSheet::current() || !platform::Toast::recentTexts().isEmpty(); },
                          10000) &&
                platform::PaymentSheet::current()) {
                stopIfServerDown();
                platform::PaymentSheet::current()->findChild<QPushButton*>(QStringLiteral("pay"))->click();
            }
            break;
        }
        case Step::PreBuy:
        case Step::PreBuyWithPassword: {
            auto* park = qobject_cast<LMParkNewViewController*>(top());
            if (!park)
                return false;
            tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
            sheet = passwordSheet(park);
            break;
        }
        case Step::Renewal: {
            auto* renewal = qobject_cast<LMParkingPayViewController*>(top());
            if (!renewal)
                return false;
            tapNamed(renewal, "confirmButton");
            sheet = passwordSheet(renewal);
            break;
        }
        case Step::OwnArrears:
        case Step::ProxyArrears: {
            auto* container = qobject_cast<LMArrearsSuppViewController*>(top());
            if (!container)
                return false;
            LMArrearsSuppPage* page = step() == Step::OwnArrears
                                          ? static_cast<LMArrearsSuppPage*>(container->personalSupp())
                                          : container->proxySupp();
            tap(page->payBtn());
            sheet = passwordSheet(page);
            break;
        }
        }
        if (sheet) {
            stopIfServerDown();
            EXPECT_TRUE(testsupport::screensSettled()); // the sheet has slid up
            QTest::keyClicks(sheet->paymentPasswordView()->inputView()->textField(), QStringLiteral("135790"));
        }
        return waitUntil([] { return !platform::Toast::recentTexts().isEmpty(); }, 10000);
    }

    // After the paying tap: the payment-password sheet once it shows, or null when an outcome came first
    // (or the screen closed).
    template<typename Screen> static WSPaymentView* passwordSheet(Screen* tapped)
    {
        const QPointer<Screen> screen = tapped;
        const auto showing = [&] { return screen && screen->passView() && screen->passView()->isShowing(); };
        if (!waitUntil([&] { return showing() || !platform::Toast::recentTexts().isEmpty(); }))
            return nullptr;
        return showing() ? screen->passView() : nullptr;
    }
    void stopIfServerDown()
    {
        if (fault() == Fault::ServerDown && devserver.isRunning() && !m_stopped) {
            m_stopped = true;
            devserver.stop();
        }
    }

    // The wallet opened from the main menu; the balance it shows, in fen (-1 when it shows none).
    qint64 walletShows()
    {
        navigation()->popToViewController(menu, false);
        if (waitForTop<LMMainViewController>() != menu)
            return -1;
        tapTag(menu, 1002);
        auto* wallet = waitForTop<LMMyWalletViewController>();
        if (!wallet || !waitUntil([&] { return wallet->mebOver().has_value(); }, 10000))
            return -1;
        const QString text = qobject_cast<QLabel*>(platform::viewWithTag(wallet->headView(), 887))->text();
        static const QRegularExpression figure(QStringLiteral(">([0-9.]+)<"));
        const qint64 shown = Money::fen(figure.match(text).captured(1));
        navigation()->popToViewController(menu, false);
        return shown;
    }

    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<testsupport::DevLedger> ledger;
    LMMainViewController* menu = nullptr;
    bool m_stopped = false; // the devserver was stopped once (a retry finds it back)
};

TEST_P(MoneyFaultsRoadTest, FailureShownPaidOnceAtMostAndTheWalletAgreesWithTheLedger)
{
    menu = logIn();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(open()) << stepInfo(step()).name;
    const qint64 before = payments();

    setFault();
    ASSERT_TRUE(pay()) << "no outcome shown";
    // Under a slow server only the held request is meant to meet the short time limit. When a request before it
    // met the limit instead (the machine stalled for seconds), the slow path was never asked and nothing was
    // paid: the step is done again.
    for (int attempt = 1; slowServer() && proxy->faultsMet() == 0 && attempt < 4; ++attempt) {
        ASSERT_EQ(payments(), before) << platform::Toast::recentTexts().join(u'|').toStdString();
        ASSERT_TRUE(pay()) << "no outcome shown";
    }
    const QStringList shown = platform::Toast::recentTexts();
    if (fault() == Fault::SlowWithinLimit) {
        EXPECT_TRUE(shown.contains(successText())) << shown.join(u'|').toStdString();
    } else {
        EXPECT_FALSE(shown.contains(successText())) << "a success shown for a failure";
        EXPECT_FALSE(shown.first().isEmpty());
    }
    ASSERT_NO_FATAL_FAILURE(clearFault());
    // Late answers have come and gone; the devserver did the payment once, or not at all.
    testsupport::spin(fault() == Fault::SlowBeyondLimit ? 1200 : 100);
    const qint64 paid = before + (serverPays() ? 1 : 0);
    // A loaded devserver may be late with a held request.
    EXPECT_TRUE(waitUntil([&] { return payments() >= paid; }, 5000)) << "the payment never reached the ledger";
    EXPECT_EQ(payments(), paid) << shown.join(u'|').toStdString();
    EXPECT_EQ(ledger->doubleBookings(), 0);

    // The same screen pays once the server is back; a payment the server already holds is not made again.
    if (fault() != Fault::SlowWithinLimit) {
        ASSERT_TRUE(pay()) << "the screen no longer answers";
        const QStringList again = platform::Toast::recentTexts();
        if (!serverPays() || isRecharge(step()))
            EXPECT_TRUE(again.contains(successText())) << again.join(u'|').toStdString();
        else
            EXPECT_FALSE(again.contains(successText())) << again.join(u'|').toStdString();
        EXPECT_EQ(payments(), before + (isRecharge(step()) && serverPays() ? 2 : 1));
        EXPECT_EQ(ledger->doubleBookings(), 0);
    }
    EXPECT_EQ(walletShows(), ledger->balanceFen(kDemoPhone));
}

std::vector<Cell> allCells()
{
    std::vector<Cell> cells;
    for (int step = 0; step <= int(Step::ProxyArrears); ++step) {
        for (int fault = 0; fault <= int(Fault::PaidAnswerGarbage); ++fault)
            cells.push_back({Step(step), Fault(fault)});
    }
    return cells;
}

INSTANTIATE_TEST_SUITE_P(StepsAndFaults, MoneyFaultsRoadTest, ::testing::ValuesIn(allCells()),
                         [](const ::testing::TestParamInfo<Cell>& param) {
                             return std::string(stepInfo(param.param.step).name) + "_" + name(param.param.fault);
                         });

} // namespace
