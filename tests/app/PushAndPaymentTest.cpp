/*
 * Exercises the app delegate's handling of remote notifications and of payment return URLs. The
 * fixture launches the app as a later, logged-out launch with the delegate installed, makes the
 * payment sheet open in the fixture's window, and records the object text of every "WXPay"
 * notification in posted. Push tests deliver payloads through the push service and check three
 * things: the banner's labels, the rows the local message manager keeps, and the captured log.
 * Payment tests open URLs, or drive the payment sheet, and compare what was posted.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include "app/AppDelegate.h"
#include "platform/Alipay.h"
#include "platform/Application.h"
#include "platform/NoticeBanner.h"
#include "platform/NotificationCenter.h"
#include "platform/PaymentSheet.h"
#include "platform/PushService.h"
#include "platform/UserDefaults.h"
#include "platform/WeChatPay.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LocalMsgManager.h"
#include "support/FullDisk.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using testsupport::waitUntil;

namespace {

// A launched app (a later launch, logged out) with its delegate in place.
class Delegate : public ::testing::Test
{
protected:
    // Order matters: everLaunched is stored before launch() so the launch counts as a later one,
    // and the delegate is set before launch() so it receives it. The observer appends each WXPay
    // notification's object, read as a string, to posted.
    void SetUp() override
    {
        platform::UserDefaults::standard().setBoolean(QStringLiteral("everLaunched"), true);
        platform::Application::shared().setDelegate(&delegate);
        platform::Application::shared().launch();
        platform::PaymentSheet::setHostProvider([this] { return static_cast<QWidget*>(&window); });
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QStringLiteral("WXPay"),
            [this](const platform::Notification& n) { posted.append(n.object.toString()); });
    }
    // The host provider lambda captures this, so it is cleared here so that it cannot outlive the
    // fixture. The delegate is detached before the fixture's members are destroyed.
    void TearDown() override
    {
        platform::PaymentSheet::setHostProvider({});
        platform::Application::shared().setDelegate(nullptr);
    }

    // Finds the banner label by object name. When the label is missing it returns a null string,
    // so comparisons fail with a readable value instead of dereferencing null.
    static QString bannerText(const char* name)
    {
        auto* label = platform::NoticeBanner::view()->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }
    // Reads every stored message row. If the stored value is not an array, toArray() yields an
    // empty one.
    static QJsonArray messages() { return LocalMsgManager::getLocalMsgManager().getMessages().toArray(); }

    // window must be declared before delegate, which is built from its address; members are
    // constructed in declaration order.
    platform::Window window;
    AppDelegate delegate{&window};
    QObject observer;
    QStringList posted;
};

// Builds a push payload with badge 1 and orderid "A1". An undefined alert leaves the "alert" key
// out entirely, which gives the no-alert case below.
QJsonObject payload(const QJsonValue& alert)
{
    QJsonObject aps{{QStringLiteral("badge"), 1}};
    if (!alert.isUndefined())
        aps.insert(QStringLiteral("alert"), alert);
    return {{QStringLiteral("aps"), aps}, {QStringLiteral("orderid"), QStringLiteral("A1")}};
}

} // namespace

TEST_F(Delegate, ATextAlertShowsTheBannerAndAddsOneRowForTheAccount)
{
    // Captures the log for the whole test, so the filters at the end see everything delivery
    // wrote.
    testsupport::LogCapture log("");
    EXPECT_TRUE(
        platform::PushService::shared().deliverRemoteNotification(payload(QStringLiteral("您的停车订单已生效"))));

    ASSERT_TRUE(platform::NoticeBanner::isVisible());
    EXPECT_EQ(bannerText("noticeBannerTitle"), QStringLiteral("澄岚停车"));
    EXPECT_EQ(bannerText("noticeBannerMessage"), QStringLiteral("您的停车订单已生效"));
    testsupport::Screenshots::save(&window, QStringLiteral("app-push-banner"));

    // Exactly one row is expected: the same alert shown in the banner is stored once.
    const QJsonArray rows = messages();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][QStringLiteral("message")].toString(), QStringLiteral("您的停车订单已生效"));
    // Logged out, the row is filed under the device's identifier, the stored account.
    EXPECT_EQ(rows[0][QStringLiteral("accout")].toString(), LMLocalDataGet::shared().account());
    // Logged without its text, which can be personal.
    EXPECT_EQ(log.messages().filter(QStringLiteral("收到通知:")).size(), 1);
    EXPECT_TRUE(log.messages().filter(QStringLiteral("您的停车订单已生效")).isEmpty())
        << log.messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(Delegate, AnAlertThatCannotBeStoredIsNotTakenForDelivered)
{
    {
        // The disk stays full only inside this block. The 20000-character alert cannot be stored,
        // so delivery reports false.
        testsupport::FullDisk full;
        EXPECT_FALSE(
            platform::PushService::shared().deliverRemoteNotification(payload(QString(20000, QLatin1Char('m')))));
    }
    // A failed store leaves no partial row behind.
    EXPECT_TRUE(messages().isEmpty());
    // A numeric alert has no text to store, so the delivery is refused as well.
    EXPECT_FALSE(platform::PushService::shared().deliverRemoteNotification(payload(QJsonValue(7))))
        << "nothing to store: not acknowledged either";
    // With space back and a text alert, the same path acknowledges again.
    EXPECT_TRUE(platform::PushService::shared().deliverRemoteNotification(payload(QStringLiteral("ok"))));
}

TEST_F(Delegate, AlertsThatAreNotTextUseTheBodyOrNothing)
{
    struct Case
    {
        QJsonValue alert;
        QString shown; // null: nothing shown or stored
    };
    const Case cases[] = {
        {QJsonObject{{QStringLiteral("title"), QStringLiteral("续费提醒")},
                     {QStringLiteral("body"), QStringLiteral("订单将在10分钟后到期")}},
         QStringLiteral("订单将在10分钟后到期")},
        {QJsonObject{{QStringLiteral("title"), QStringLiteral("只有标题")}}, QString()},
        {QJsonObject{{QStringLiteral("body"), 42}}, QString()},
        {QJsonValue(7), QString()},
        {QJsonArray{QStringLiteral("a")}, QString()},
        {QJsonValue(QJsonValue::Null), QString()},
        {QJsonValue(QJsonValue::Undefined), QString()},
    };
    // Rows accumulate across cases, so the expected count only grows. Here it ends at 1, from the
    // one case with a string body.
    int expectedRows = 0;
    for (const Case& c : cases) {
        // Dismissing first ensures a visible banner can only come from this case.
        platform::NoticeBanner::dismiss();
        platform::PushService::shared().deliverRemoteNotification(payload(c.alert));
        if (c.shown.isNull()) {
            EXPECT_FALSE(platform::NoticeBanner::isVisible());
        } else {
            ++expectedRows;
            ASSERT_TRUE(platform::NoticeBanner::isVisible());
            EXPECT_EQ(bannerText("noticeBannerMessage"), c.shown);
        }
        EXPECT_EQ(messages().size(), expectedRows);
    }
}

TEST_F(Delegate, PaymentReturnsPostWXPay)
{
    // The WeChat app id serves as the URL scheme for its return links.
    const QString weChat = AppDelegate::kWeChatAppId;
    struct Case
    {
        QUrl url;
        QStringList posted;
    };
    // WeChat pay links map ret 0, -2 and -1 to success, cancel and faile. Alipay links with status
    // 9000, 6001 and 4000 map the same way, unless they carry an authorisation result.
    const Case cases[] = {
        {QUrl(weChat + QStringLiteral("://pay/?ret=0")), {QStringLiteral("success")}},
        {QUrl(weChat + QStringLiteral("://pay/?ret=-2")), {QStringLiteral("cancel")}},
        {QUrl(weChat + QStringLiteral("://pay/?ret=-1")), {QStringLiteral("faile")}},
        {QUrl(weChat + QStringLiteral("://message/?ret=0")), {}}, // a shared message, not a payment
        {platform::Alipay::resultUrl(QStringLiteral("chenglan"), 9000, QString()), {QStringLiteral("success")}},
        {platform::Alipay::resultUrl(QStringLiteral("chenglan"), 6001, QString()), {QStringLiteral("cancel")}},
        {platform::Alipay::resultUrl(QStringLiteral("chenglan"), 4000, QString()), {QStringLiteral("faile")}},
        {platform::Alipay::resultUrl(QStringLiteral("chenglan"), 9000, QStringLiteral("success=true&auth_code=X1")),
         {}}, // an authorisation is only logged
        {QUrl(QStringLiteral("other://whatever")), {}},
    };
    // posted is cleared for each URL so each comparison covers one URL only. openURL is expected
    // to return true even for the unknown scheme.
    for (const Case& c : cases) {
        posted.clear();
        EXPECT_TRUE(platform::Application::shared().openURL(c.url)) << c.url.toString().toStdString();
        EXPECT_EQ(posted, c.posted) << c.url.toString().toStdString();
    }
}

TEST_F(Delegate, APaymentThroughTheSheetComesBackAsWXPay)
{
    // The sheet is hosted in this window, so the window is shown first.
    window.makeKeyAndVisible();
    platform::WeChatPayRequest request;
    request.prepayId = QStringLiteral("wx201612");
    ASSERT_TRUE(platform::WeChatPay::send(request));
    ASSERT_NE(platform::PaymentSheet::current(), nullptr);
    platform::PaymentSheet::current()->choose(platform::PaymentSheet::Choice::Cancel);
    // The result of choosing Cancel arrives asynchronously, so the test waits for the first post.
    ASSERT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted, QStringList{QStringLiteral("cancel")});
}

TEST_F(Delegate, DeviceTokenReachesThePushService)
{
    // The token arrives after the launch, through the push service's own callback.
    ASSERT_TRUE(waitUntil([] { return !platform::PushService::shared().registrationID().isEmpty(); }));
    // logDic of an empty map formats to an empty string.
    EXPECT_TRUE(AppDelegate::logDic({}).isEmpty());
}
