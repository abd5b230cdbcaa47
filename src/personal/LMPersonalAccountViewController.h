#pragma once

#include <QPointer>

#include "account/LMPersonalUpdateLoginPassViewController.h"
#include "ui/LMNaviBaseViewController.h"

// The account screen "账户管理": opens the change-login-password screen (made once and kept) and
// confirms a change with a toast.
class LMPersonalAccountViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMPersonalAccountViewController(QWidget* parent = nullptr);
    ~LMPersonalAccountViewController() override;

    // The "修改登录密码" row's action.
    void openUpdateLoginPass();
    LMPersonalUpdateLoginPassViewController* updateLoginPassView() const { return m_updateLoginPassView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<LMPersonalUpdateLoginPassViewController> m_updateLoginPassView;
};
