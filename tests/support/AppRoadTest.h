#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <memory>

#include "app/AppDelegate.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/FakeReachability.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "services/LMNet.h"
#include "support/DevServerProcess.h"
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
        reachability = platform::FakeReachability::install();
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
    // The top screen once it is one of that class (null after 10 s).
    template<typename Screen> Screen* waitForTop()
    {
        Screen* screen = nullptr;
        waitUntil([&] { return (screen = qobject_cast<Screen*>(top())) != nullptr; }, 10000);
        return screen;
    }
    // Typed key by key into the field, as the user does.
    static void type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    DevServerProcess devserver; // a fresh data folder
    std::shared_ptr<platform::FakeReachability> reachability;
    platform::Window window;
    AppDelegate delegate{&window};
};

} // namespace testsupport
