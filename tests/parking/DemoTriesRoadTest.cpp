// The README's "Try the demo" walked as a newcomer walks it, in the day and in the evening: each berth it
// offers through quick park with the amount and password it names, and its staff commands against the devserver.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include <httplib.h>

#include "app/LMMainViewController.h"
#include "parking/LMParkNewViewController.h"
#include "platform/AlertController.h"
#include "platform/Clock.h"
#include "platform/Toast.h"
#include "platform/ViewTag.h"
#include "support/AppRoadTest.h"
#include "support/AtRest.h"
#include "support/DevLedger.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "ui/LMInputPass.h"
#include "ui/WXInputView.h"

using testsupport::waitUntil;

namespace {

// The README's lines, for the rows and commands the test walks.
QString readme()
{
    QFile file(QStringLiteral(CHENGLAN_SOURCE_DIR "/README.md"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// The row of the README's try table that names the berth first.
QString tryRow(const QString& text, const QString& berth)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("| ") + berth))
            return line;
    }
    return QString();
}

class DemoTriesRoadTest : public testsupport::AppRoadTest, public ::testing::WithParamInterface<QTime>
{
protected:
    void SetUp() override
    {
        // Both clocks at the hour of today the case names (the devserver takes the app's clock at its start).
        const QDateTime now = QDateTime::currentDateTime().toTimeZone(platform::Clock::timeZone());
        platform::Clock::setNow(QDateTime(now.date(), GetParam(), platform::Clock::timeZone()));
        AppRoadTest::SetUp();
        ledger = std::make_unique<testsupport::DevLedger>(devserver.databasePath());
    }

    static void tapTag(QWidget* screen, int tag)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        auto* button = qobject_cast<QAbstractButton*>(platform::viewWithTag(screen, tag));
        ASSERT_NE(button, nullptr) << tag;
        testsupport::clickAtRest(button, Qt::LeftButton);
    }

    // Quick park from the main menu with the berth typed; null when the berth is not taken as valid.
    LMParkNewViewController* openWithBerth(LMMainViewController* menu, const QString& berth)
    {
        tapTag(menu, 1000);
        auto* park = waitForTop<LMParkNewViewController>();
        if (!park)
            return nullptr;
        EXPECT_TRUE(waitUntil([&] { return park->plateArray().join(QString()) == QStringLiteral("澜A12345"); }));
        type(park->berthTextField(), berth);
        if (!waitUntil([&] { return park->hasValidBerth(); })) {
            ADD_FAILURE() << berth.toStdString() << ": " << platform::Toast::recentTexts().join(u'|').toStdString();
            return nullptr;
        }
        return park;
    }

    std::unique_ptr<testsupport::DevLedger> ledger;
};

} // namespace

TEST_P(DemoTriesRoadTest, EveryTryOfTheReadmeHoldsAtThisHour)
{
    const QString text = readme();
    // The screens by the names the app shows.
    for (const char* shown : {"快速泊车", "附近车位"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    for (const char* other : {"快速停车", "附近停车"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(other))) << other;
    LMMainViewController* menu = logIn();
    ASSERT_NE(menu, nullptr);

    // Pre-buys: the amount the README names, and the password asked only above the 20-yuan limit.
    const struct
    {
        const char* berth;
        int hours;
        qint64 fen;
        bool asks;
    } preBuys[] = {{"100305", 2, 1000, false}, {"100306", 5, 2200, true}};
    for (const auto& c : preBuys) {
        SCOPED_TRACE(c.berth);
        const QString row = tryRow(text, QString::fromLatin1(c.berth));
        EXPECT_TRUE(row.contains(QStringLiteral("pre-buy %1 hours: %2.%3")
                                     .arg(c.hours)
                                     .arg(c.fen / 100)
                                     .arg(c.fen % 100, 2, 10, QLatin1Char('0'))))
            << row.toStdString();
        EXPECT_EQ(row.contains(QStringLiteral("password is asked")), c.asks) << row.toStdString();

        LMParkNewViewController* park = openWithBerth(menu, QString::fromLatin1(c.berth));
        ASSERT_NE(park, nullptr);
        tapTag(park, LMParkNewViewController::PreBuyTag);
        // The list starts at the first hour that ends after now.
        for (int i = park->firstHour().value_or(c.hours); i < c.hours; ++i)
            testsupport::clickAtRest(park->findChild<QPushButton*>(QStringLiteral("addNumBtn")), Qt::LeftButton);
        ASSERT_EQ(park->totalMoney(), c.fen);
        platform::Toast::clearRecentTexts();
        tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
        const QPointer<LMParkNewViewController> screen = park;
        bool asked = false;
        ASSERT_TRUE(waitUntil(
            [&] {
                asked = screen && screen->passView() && screen->passView()->isShowing();
                return asked || platform::Toast::recentTexts().contains(QStringLiteral("预买成功"));
            },
            10000));
        EXPECT_EQ(asked, c.asks);
        if (asked)
            testsupport::keyClicksAtRest(park->passView()->paymentPasswordView()->inputView()->textField(),
                                         QStringLiteral("135790"));
        ASSERT_TRUE(
            waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("预买成功")); }, 10000));
        ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
        EXPECT_EQ(ledger->number(QStringLiteral("SELECT paid_fen FROM orders WHERE berth_code = '%1' AND status = 0")
                                     .arg(QString::fromLatin1(c.berth))),
                  c.fen);
    }

    // The berths with a car for post-pay or automatic deduction: each takes a stay.
    const struct
    {
        const char* berth;
        int tag;
    } unpaid[] = {
        {"100103", LMParkNewViewController::PostPayTag},       {"100104", LMParkNewViewController::PostPayTag},
        {"100105", LMParkNewViewController::AutoDeductionTag}, {"100202", LMParkNewViewController::PostPayTag},
        {"100204", LMParkNewViewController::AutoDeductionTag}, {"100402", LMParkNewViewController::PostPayTag},
        {"100404", LMParkNewViewController::PostPayTag},       {"100301", LMParkNewViewController::PostPayTag}};
    for (const auto& c : unpaid) {
        SCOPED_TRACE(c.berth);
        EXPECT_TRUE(text.contains(QStringLiteral("| ") + QString::fromLatin1(c.berth)) ||
                    text.contains(QStringLiteral(", ") + QString::fromLatin1(c.berth)));
        LMParkNewViewController* park = openWithBerth(menu, QString::fromLatin1(c.berth));
        ASSERT_NE(park, nullptr);
        tapTag(park, c.tag);
        platform::Toast::clearRecentTexts();
        tapTag(park, LMParkNewViewController::PayMoneyBtnTag);
        if (c.tag == LMParkNewViewController::AutoDeductionTag) {
            platform::AlertController* alert = nullptr;
            ASSERT_TRUE(
                waitUntil([&] { return (alert = window.findChild<platform::AlertController*>()) != nullptr; }, 10000));
            EXPECT_EQ(alert->message(), QStringLiteral("自动付费成功"));
            testsupport::clickAtRest(alert->buttonForAction(QStringLiteral("确定")), Qt::LeftButton);
        } else {
            ASSERT_TRUE(
                waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("购买成功")); }, 10000));
        }
        ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    }

    // The commands: a car onto an empty berth makes it payable; the leaves; the credit; the reply.
    for (const char* path :
         {"/dev/berth/arrive", "/dev/berth/leave", "/dev/ledger/credit", "/dev/wallet/auto", "/ops/complain/reply"})
        EXPECT_TRUE(text.contains(QStringLiteral("http://127.0.0.1:8360") + QLatin1String(path))) << path;
    devserver.staff("/dev/berth/arrive", {{QStringLiteral("berthCode"), QStringLiteral("100302")}});
    LMParkNewViewController* park = openWithBerth(menu, QStringLiteral("100302"));
    ASSERT_NE(park, nullptr);
    testsupport::Screenshots::save(&window, QStringLiteral("demo_tries_arrived_berth"));
    navigation()->popViewController(false);
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);

    // 100104's car, in 10 minutes ago, leaves within 中心广场's 15 free minutes and owes nothing; 100105's, in
    // 20 minutes ago, is charged its first hour, taken from the wallet as the demo user's automatic deduction
    // is on: 5.00 by day, 1.00 in the evening.
    EXPECT_TRUE(text.contains(QStringLiteral("100104 leaves now")));
    EXPECT_TRUE(text.contains(QStringLiteral("it owes nothing")));
    EXPECT_TRUE(text.contains(QStringLiteral("5.00 by day (08:00–19:59), 1.00 in the evening")));
    const qint64 before =
        ledger->number(QStringLiteral("SELECT balance_fen FROM wallets WHERE usercode = '13800138000'"));
    for (const char* berth : {"100104", "100105"})
        devserver.staff("/dev/berth/leave", {{QStringLiteral("berthCode"), QString::fromLatin1(berth)}});
    const qint64 firstHour = GetParam().hour() < 18 ? 500 : 100;
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT arrears_fen + paid_fen FROM orders WHERE berth_code = '100104'")),
              0);
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT arrears_fen FROM orders WHERE berth_code = '100105'")), 0);
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT paid_fen FROM orders WHERE berth_code = '100105'")), firstHour);
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT balance_fen FROM wallets WHERE usercode = '13800138000'")),
              before - firstHour);
    // 2 hours bought on 100305, leaving 3 hours on: the third and fourth hours, 8.00.
    EXPECT_TRUE(text.contains(QStringLiteral("owes the third and fourth hours: 8.00")));
    devserver.staff("/dev/berth/leave", {{QStringLiteral("berthCode"), QStringLiteral("100305")},
                                         {QStringLiteral("leaveTime"), devserver.now().addSecs(3 * 3600).toString(
                                                                           QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    EXPECT_EQ(ledger->number(QStringLiteral("SELECT arrears_fen FROM orders WHERE berth_code = '100305'")), 800);
    devserver.staff("/dev/ledger/credit",
                    {{QStringLiteral("userCode"), QStringLiteral("13800138000")}, {QStringLiteral("amount"), "50.00"}});
    // The reply answers without the application server's envelope.
    httplib::Client staff("127.0.0.1", devserver.port());
    const httplib::Result reply =
        staff.Post("/ops/complain/reply", devserver.staffHeaders(),
                   std::string(R"({"comorderid":"1","text":"您好，已为您处理。"})"), "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(reply->body))
                    .object()
                    .value(QStringLiteral("replytime"))
                    .isString())
        << reply->body;
}

INSTANTIATE_TEST_SUITE_P(AtHours, DemoTriesRoadTest, ::testing::Values(QTime(10, 0), QTime(21, 30)),
                         [](const ::testing::TestParamInfo<QTime>& info) {
                             return info.param.hour() < 18 ? std::string("Day") : std::string("Night");
                         });
