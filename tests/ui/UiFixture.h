#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QWidget>

#include "platform/Animation.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/Window.h"
#include "ui/LMNaviBaseViewController.h"

// A screen of the base class with a title, that may ask for its own bar and hide the platform's bar
// before the base's viewDidLoad, as real screens do.
class TitledScreen : public LMNaviBaseViewController
{
public:
    explicit TitledScreen(const QString& title, bool ownBar = false, bool hideBar = false)
        : m_ownBar(ownBar)
        , m_hideBar(hideBar)
    {
        setTitle(title);
    }

    int appearances = 0;

protected:
    void viewDidLoad() override
    {
        setShowNaviBar(m_ownBar);
        if (navigationController())
            navigationController()->setNavigationBarHidden(m_hideBar, false);
        LMNaviBaseViewController::viewDidLoad();
    }
    void viewWillAppear(bool animated) override
    {
        LMNaviBaseViewController::viewWillAppear(animated);
        ++appearances;
    }

private:
    bool m_ownBar;
    bool m_hideBar;
};

// A shown phone window whose root is a navigation controller over the given root screen.
class ScreenTest : public ::testing::Test
{
protected:
    void TearDown() override { platform::ProgressHUD::dismiss(); }

    platform::NavigationController* showStack(platform::ViewController* root)
    {
        auto* nav = new platform::NavigationController(root);
        window.setRootViewController(nav);
        window.show();
        return nav;
    }

    platform::Window window;
};

// The colour a widget fills its background with.
inline QColor backgroundOf(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window);
}
