#pragma once

#include "account/AccountScreenTest.h"

#include "platform/ViewController.h"
#include "services/LMLocalDataSet.h"

namespace personaltest {

using accounttest::appPath;
using accounttest::failure;
using accounttest::jsonBody;
using accounttest::queryValue;
using accounttest::success;

inline const QString kPhone = QStringLiteral("13800138000");

// The personal screens on a scripted server, logged in as the demo phone; a root screen under the screen
// tested so that it can close back to it.
class PersonalScreenTest : public accounttest::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        LMLocalDataSet::shared().loginStatus(true);
        LMLocalDataSet::shared().account(kPhone);
    }

    // The screen pushed over a plain root screen; true once it is on top.
    platform::NavigationController* open(platform::ViewController* screen)
    {
        auto* navigation = show(root);
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() == screen; }));
        return navigation;
    }

    platform::ViewController* root = new platform::ViewController;
};

} // namespace personaltest
