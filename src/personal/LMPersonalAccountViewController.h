#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include "account/LMPersonalUpdateLoginPassViewController.h"
#include "ui/LMNaviBaseViewController.h"
#include "wallet/LMPersonalSetPassViewController.h"
#include "wallet/LMPersonalUpdatePassViewController.h"

// The account screen "账户管理": the three password screens (each made once and kept for this screen's
// life), the toasts that confirm their changes, and the logout.
class LMPersonalAccountViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMPersonalAccountViewController(QWidget* parent = nullptr);
    ~LMPersonalAccountViewController() override;

    static const QStringList& menuTitleArray(); // "设置支付密码", "修改支付密码", "修改登录密码"

    // The row's screen, made on its first tap and reused after.
    void openRow(int row);
    // "安全退出": the stored login reset to the logged-out device, and a new login screen as the root.
    void loginOutBtnAction();
    // The logout's steps on the settings store and the request client, without the screen change.
    static void resetLogin();

    QPushButton* rowButton(int row) const { return m_rows.value(row); }
    QPushButton* loginOutButton() const { return m_loginOutButton; }
    LMPersonalSetPassViewController* setPassView() const { return m_setPassView; }
    LMPersonalUpdatePassViewController* updatePassView() const { return m_updatePassView; }
    LMPersonalUpdateLoginPassViewController* updateLoginPassView() const { return m_updateLoginPassView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    template<typename Screen> Screen* kept(QPointer<Screen>& screen);

    QList<QPointer<QPushButton>> m_rows;
    QPointer<QPushButton> m_loginOutButton;
    QPointer<LMPersonalSetPassViewController> m_setPassView;
    QPointer<LMPersonalUpdatePassViewController> m_updatePassView;
    QPointer<LMPersonalUpdateLoginPassViewController> m_updateLoginPassView;
};
