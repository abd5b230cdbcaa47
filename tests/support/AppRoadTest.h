#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "account/LMLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/LMMainViewController.h"
#include "parking/ArrearsModel.h"
#include "parking/Berth.h"
#include "parking/BerthRulePricing.h"
#include "parking/QuickParkPayment.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMLocalDataSet.h"
#include "services/LMNet.h"
#include "services/LMServerDataRequest.h"
#include "support/DevServerProcess.h"
#include "support/FakeReachability.h"
#include "support/Wait.h"

namespace testsupport {

// A whole road through the app against the devserver: the real delegate and window on a fresh devserver
// (its own data folder) with a reachable network.
class AppRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(devserver.start());
        platform::Config::shared().setAppServer(devserver.baseUrl());
        platform::Config::shared().setWebHost(devserver.baseUrl() + QStringLiteral("/pages/"));
        reachability = testsupport::FakeReachability::install();
        reachability->setNetworkStatus(1, false);
        platform::Application::shared().setDelegate(&delegate);
    }
    void TearDown() override
    {
        platform::Application::shared().setDelegate(nullptr);
        LMNet::sharedServer().stopNetworkListen();
        platform::ReachabilityBackend::install(nullptr);
    }

    platform::NavigationController* navigation() const
    {
        return qobject_cast<platform::NavigationController*>(window.rootViewController());
    }
    platform::ViewController* top() const { return navigation() ? navigation()->topViewController() : nullptr; }
    // The top screen once it is one of that class and has come to rest (null after 10 s).
    template<typename Screen> Screen* waitForTop()
    {
        Screen* screen = nullptr;
        return waitUntil(
                   [&] {
                       return (screen = qobject_cast<Screen*>(top())) != nullptr &&
                              screen->appearance() == platform::ViewController::Appearance::Appeared &&
                              !platform::InputGate::isHeld();
                   },
                   10000)
                   ? screen
                   : nullptr;
    }
    // Requests of the path (such as "/xq-app-inf/complain") the devserver answered so far.
    int requests(const QString& path) const
    {
        int count = 0;
        for (const QString& line : devserver.log().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            count += line.section(QLatin1Char(' '), 1, 1) == path;
        return count;
    }
    // Typed key by key into the field, as the user does.
    static void type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(screensSettled());
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // The demo user (13800138000, 123456) logged in through the login screen: the app launched past the
    // guide when nothing is shown yet; the main menu, or null.
    LMMainViewController* logIn()
    {
        LMLocalDataSet::shared().notFirstRunApp(true);
        platform::UserDefaults::standard().setBoolean(QStringLiteral("everLaunched"), true);
        if (!top()) {
            EXPECT_TRUE(platform::Application::shared().launch());
        }
        auto* login = waitForTop<LMLoginViewController>();
        if (!login)
            return nullptr;
        type(qobject_cast<QLineEdit*>(platform::viewWithTag(login, LMLoginViewController::PhoneTag)),
             QStringLiteral("13800138000"));
        type(qobject_cast<QLineEdit*>(platform::viewWithTag(login, LMLoginViewController::PasswordTag)),
             QStringLiteral("123456"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginBtn")), Qt::LeftButton);
        return waitForTop<LMMainViewController>();
    }
    // A call through the app's own request client (with the logged-in user's X-Token); its data (an empty
    // object when the answer has none), or a test failure.
    QJsonValue call(const QString& method, const QJsonObject& params, LMRequestType type)
    {
        bool done = false;
        QJsonValue answer;
        const LMPendingRequest request = LMServerDataRequest::shared().requestWithMethod(
            method, params, type,
            [&](const QJsonValue& data, int, const QString&) {
                answer = data.isUndefined() ? QJsonValue(QJsonObject{}) : data;
                done = true;
            },
            [&](const QString& explain) {
                ADD_FAILURE() << method.toStdString() << ": " << explain.toStdString();
                done = true;
            });
        EXPECT_TRUE(waitUntil([&] { return done; }, 10000)) << method.toStdString();
        return answer;
    }

    // Two hours bought beforehand by the logged-in demo user on the berth: the stay's record, as a detail
    // shows it.
    ArrearsModel twoHoursBought(const QString& berth)
    {
        const Berth parked = Berth::initWithData(
            call(QStringLiteral("/charge_rules/berth_price"),
                 {{QStringLiteral("berthCode"), berth}, {QStringLiteral("buyStatus"), QStringLiteral("1")}}, 0)
                .toObject());
        const auto bought = BerthRulePricing::price(parked, 2, platform::Clock::now());
        const QJsonObject stay =
            call(QStringLiteral("/prepay/prebuy"),
                 QuickParkPayment::preBuyBody({QStringLiteral("13800138000"), QStringLiteral("澜A12345"), berth,
                                               bought.amountFen, 2, bought.startBillingTime, bought.endBillingTime,
                                               QString(), QStringLiteral("1")}),
                 1)
                .toObject();
        return ArrearsModel::initWithData(devserver.staff(
            "/dev/order/record", {{QStringLiteral("recordId"), stay.value(QStringLiteral("recordid"))}}));
    }

    DevServerProcess devserver; // a fresh data folder
    std::shared_ptr<testsupport::FakeReachability> reachability;
    platform::Window window;
    AppDelegate delegate{&window};
};

} // namespace testsupport
