#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "account/LMLoginPassFormViewController.h"

class LMCodeCountdown;

// Reset of the login password of the stored account with an SMS code. Kept by the change screen, so
// its account is the one stored when it first loaded and its countdown runs on while it is closed.
class LMPersonalFindLoginPassViewController : public LMLoginPassFormViewController
{
    Q_OBJECT
public:
    explicit LMPersonalFindLoginPassViewController(QWidget* parent = nullptr);
    ~LMPersonalFindLoginPassViewController() override;

    void btnGetLoginYZPassAction();
    void reloadCode();
    void btnFinishFindLoginAction();

    QString stringAccount() const { return m_string_account; }

protected:
    void createForm() override;

private:
    void loginYZtextDidChange();
    void setLoginPassTextDidChange();

    double m_getPassBtnWidth = 100;
    double m_passTextFieldwidth = 200;
    QString m_string_account;
    QPointer<QLineEdit> m_textField_loginPassWord;
    QPointer<QLineEdit> m_textField_setLoginPass;
    QPointer<QPushButton> m_button_getLoginPass;
    QPointer<QPushButton> m_button_finishLoginPass;
    LMCodeCountdown* m_countdown = nullptr;
    LMPendingRequest m_codeRequest; // the SMS code's request; its countdown is m_countdown
};
