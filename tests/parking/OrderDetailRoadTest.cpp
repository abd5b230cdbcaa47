// The order detail end to end against the devserver, both clocks at 10:00 (charged hours): a pre-bought
// stay renewed twice by one hour from its detail, and a post-paid stay ended into arrears and paid from its.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "parking/BerthRulePricing.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "parking/QuickParkPayment.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "support/AppRoadTest.h"
#include "support/DevLedger.h"
#include "support/Screenshots.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");

class OrderDetailRoadTest : public testsupport::AppRoadTest
{
protected:
    void SetUp() override
    {
        // The devserver starts on the app's clock as it is now.
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone("Asia/Shanghai")));
        AppRoadTest::SetUp();
    }

    QJsonObject record(const QJsonValue& recordId)
    {
        return devserver.staff("/dev/order/record", {{QStringLiteral("recordId"), recordId}});
    }
    qint64 balance()
    {
        return Money::fen(call(QStringLiteral("/overage/detail_money"), {{QStringLiteral("userCode"), kDemoPhone}}, 0)
                              .toObject()
                              .value(QStringLiteral("overageprice")));
    }
    Berth berth(const QString& code)
    {
        return Berth::initWithData(call(QStringLiteral("/charge_rules/berth_price"),
                                        {{QStringLiteral("berthCode"), code}, {QStringLiteral("buyStatus"), "1"}}, 0)
                                       .toObject());
    }

    // The detail opened over the menu, as the order lists open it.
    LMPrakingInfoViewController* openDetail(const QJsonObject& row)
    {
        auto* detail = new LMPrakingInfoViewController;
        detail->setData(ArrearsModel::initWithData(row));
        navigation()->pushViewController(detail, false);
        return waitForTop<LMPrakingInfoViewController>();
    }
    static void tap(QWidget* screen, const char* name)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

QString plainText(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace

TEST_F(OrderDetailRoadTest, RenewOneHourThenPayArrears)
{
    LMMainViewController* menu = logIn();
    ASSERT_NE(menu, nullptr);

    // Two hours bought on 100301 (文化街, a car in for an hour), priced as quick park prices them.
    const Berth parked = berth(QStringLiteral("100301"));
    const BerthRulePricing::Result bought = BerthRulePricing::price(parked, 2, platform::Clock::now());
    ASSERT_TRUE(bought.valid);
    QuickParkPayment::PreBuy preBuy{kDemoPhone,
                                    QStringLiteral("澜A12345"),
                                    QStringLiteral("100301"),
                                    bought.amountFen,
                                    2,
                                    bought.startBillingTime,
                                    bought.endBillingTime,
                                    QStringLiteral("135790"),
                                    QStringLiteral("1")};
    const QJsonObject stay = call(QStringLiteral("/prepay/prebuy"), QuickParkPayment::preBuyBody(preBuy), 1).toObject();
    ASSERT_EQ(berth(QStringLiteral("100301")).preEndTime.toString(), bought.endBillingTime);

    ASSERT_EQ(bought.amountFen, 1000); // first hour 6, then 4

    // Its detail → 续费 → one hour → 确定 (within the password-free limit), twice from the same detail:
    // each renewal pays the tariff of the hour it gains (6 + 4 + 4 less 10, then 6 + 4 + 4 + 4 less 14).
    const qint64 before = balance();
    LMPrakingInfoViewController* detail = openDetail(record(stay.value(QStringLiteral("recordid"))));
    ASSERT_NE(detail, nullptr);
    testsupport::Screenshots::save(&window, QStringLiteral("order_detail_road_running"));
    const QDateTime paidUntil = BerthRulePricing::dateWithText(bought.endBillingTime, platform::Clock::timeZone());
    for (int renewal = 1; renewal <= 2; ++renewal) {
        SCOPED_TRACE(renewal);
        platform::Toast::clearRecentTexts();
        tap(detail, "stateButton");
        auto* renewing = waitForTop<LMParkingPayViewController>();
        ASSERT_NE(renewing, nullptr);
        EXPECT_EQ(plainText(renewing->findChild<QLabel*>(QStringLiteral("label_price"))),
                  QStringLiteral("应付金额: 4.00元"));
        if (renewal == 1)
            testsupport::Screenshots::save(&window, QStringLiteral("order_renewal_road"));
        tap(renewing, "confirmButton");
        ASSERT_TRUE(
            waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("续费成功")); }, 10000));
        ASSERT_EQ(waitForTop<LMPrakingInfoViewController>(), detail);
        EXPECT_EQ(berth(QStringLiteral("100301")).preEndTime.toString(),
                  BerthRulePricing::textWithDate(paidUntil.addSecs(renewal * 3600)));
        EXPECT_EQ(balance(), before - renewal * 400);
        // The detail shows the order as the server now holds it.
        EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("applyDurationLabel"))->text(),
                  QStringLiteral("预付时长: %1.00小时").arg(2 + renewal));
        EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("payablePriceLabel"))->text(),
                  QStringLiteral("预付金额: %1.00元").arg(10 + 4 * renewal));
    }
    EXPECT_EQ(record(stay.value(QStringLiteral("recordid"))).value(QStringLiteral("applyactualduration")).toInt(), 240);
    // The ledger, not only the balance shown: two renewal debits of this order, 4.00 each, and nothing else.
    const testsupport::DevLedger ledger(devserver.databasePath());
    const QString orderId = ValueText::text(stay.value(QStringLiteral("recordid")));
    const auto renewals = [&](const char* what) {
        return ledger.number(QStringLiteral("SELECT %1 FROM movements WHERE kind = 'renewal' AND order_id = %2")
                                 .arg(QLatin1String(what), orderId));
    };
    EXPECT_EQ(renewals("COUNT(*)"), 2);
    EXPECT_EQ(renewals("MIN(amount_fen)"), -400);
    EXPECT_EQ(renewals("MAX(amount_fen)"), -400);
    EXPECT_EQ(ledger.balanceFen(kDemoPhone), before - 800);
    detail->returnBtnAction();
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);

    // A post-paid stay on 100304 ends two hours on, owing its fee; its detail pays it, once.
    const QJsonObject unpaid =
        call(QStringLiteral("/post/pay"),
             QuickParkPayment::startBody(kDemoPhone, QStringLiteral("澜B8K618"), QStringLiteral("100304")), 1)
            .toObject();
    devserver.staff("/dev/berth/leave", {{QStringLiteral("berthCode"), QStringLiteral("100304")},
                                         {QStringLiteral("leaveTime"), devserver.now().addSecs(7200 - 60).toString(
                                                                           QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    const QJsonObject owed = record(unpaid.value(QStringLiteral("recordid")));
    ASSERT_EQ(owed.value(QStringLiteral("orderstatus")).toInt(), 4);
    const qint64 arrears = Money::fen(owed.value(QStringLiteral("arrearprice")));
    ASSERT_EQ(arrears, 1000); // two started hours on 文化街: first hour 6, then 4
    const qint64 beforeArrears = balance();
    detail = openDetail(owed);
    ASSERT_NE(detail, nullptr);
    testsupport::Screenshots::save(&window, QStringLiteral("order_detail_road_arrears"));
    tap(detail, "payButton");
    tap(detail, "payButton");
    ASSERT_TRUE(waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("补交成功")); }, 10000));
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    EXPECT_EQ(balance(), beforeArrears - arrears);
    EXPECT_EQ(record(unpaid.value(QStringLiteral("recordid"))).value(QStringLiteral("orderstatus")).toInt(), 5);
}
