#pragma once

#include <memory>

#include "ui/LMNaviBaseViewController.h"

class LMUserInfo;

// The personal centre: the user's name, phone and avatar (its content comes with the personal screens).
class LMMyPageViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMMyPageViewController(QWidget* parent = nullptr);

    // The main menu's user record (possibly null), shared with it; set before the screen is pushed.
    void setUserInfo(std::shared_ptr<LMUserInfo> userInfo) { m_userInfo = std::move(userInfo); }
    std::shared_ptr<LMUserInfo> userInfo() const { return m_userInfo; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<LMUserInfo> m_userInfo;
};
