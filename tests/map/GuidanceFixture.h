/*
 * Shared setup for guidance tests: a parsed two-street route, plus a shown window whose root is a
 * navigation controller, with fake driving and speech doubles installed for each test's lifetime.
 * SetUp resets speech before building the screens, push waits until a screen is on top, and
 * TearDown dismisses the HUD, drops the window, turns the event loop and resets speech again.
 */
#pragma once

#include <gtest/gtest.h>

#include <QJsonObject>

#include <memory>

#include "platform/DriveRoute.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/Window.h"
#include "support/DriveManagerFake.h"
#include "support/SpeechSynthesizerFake.h"
#include "support/Wait.h"

namespace guidancetest {

// A short route of two streets, as the map server answers it.
inline platform::DriveRoute shortRoute()
{
    // The step distances 961 + 890 + 0 add up to the 1851 total, and the durations 135 + 125 + 0
    // add up to 260.
    static const QByteArray body = R"({"status":"1","distance":1851,"duration":260,
      "path":[[30.27,120.15],[30.27,120.16],[30.278,120.16]],
      "steps":[
        {"road":"文三路","distance":961,"duration":135,"turn":"start","path":[[30.27,120.15],[30.27,120.16]]},
        {"road":"学院路","distance":890,"duration":125,"turn":"left","path":[[30.27,120.16],[30.278,120.16]]},
        {"road":"","distance":0,"duration":0,"turn":"arrive","path":[[30.278,120.16]]}]})";
    platform::DriveRoute route;
    QString error;
    // EXPECT rather than ASSERT because the helper returns a value; on failure it reports the
    // parser's error.
    EXPECT_TRUE(platform::DriveRoute::parse(body, &route, &error)) << error.toStdString();
    return route;
}

// A root screen in a shown window with the driving and speech doubles installed; screens pushed on it.
class GuidanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SpeechSynthesizer::reset();
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->show();
    }
    void TearDown() override
    {
        platform::ProgressHUD::dismiss();
        window.reset();
        testsupport::turnEventLoop();
        platform::SpeechSynthesizer::reset();
    }

    void push(platform::ViewController* screen)
    {
        navigation->pushViewController(screen, false);
        // The top screen may change only after events run, so the check polls.
        ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == screen; }));
    }

    // Declared before the window, so these doubles are destroyed after it.
    testsupport::DriveManagerFake::Installed drives;
    testsupport::SpeechSynthesizerFake::Installed voices;
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    platform::ViewController* root = nullptr;
    platform::NavigationController* navigation = nullptr;
};

} // namespace guidancetest
