#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "ui/LMNaviBaseViewController.h"

class LMCodeCountdown;

// Reset of the login password of the stored account with an SMS code. Kept by the change screen, so
// its account is the one stored when it first loaded and its countdown runs on while it is closed.
class LMPersonalFindLoginPassViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMPersonalFindLoginPassViewController(QWidget* parent = nullptr);
    ~LMPersonalFindLoginPassViewController() override;

    void btnGetLoginYZPassAction();
    void reloadCode();
    void btnFinishFindLoginAction();
    void allResignFirstResponder();
    void goOrigionalAction();

    QString stringAccount() const { return m_string_account; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void createFindPayPassView();
    void loginYZtextDidChange();
    void setLoginPassTextDidChange();
    void showToast(const QString& text);

    bool m_submitting = false; // a submission is under way: further taps are ignored
    double m_leftWidth = 10;
    double m_textFieldWidth = 300;
    double m_textFieldHeight = 40;
    double m_getPassBtnWidth = 100;
    double m_passTextFieldwidth = 200;
    QString m_string_account;
    QPointer<QLineEdit> m_textField_loginPassWord;
    QPointer<QLineEdit> m_textField_setLoginPass;
    QPointer<QPushButton> m_button_getLoginPass;
    QPointer<QPushButton> m_button_finishLoginPass;
    LMCodeCountdown* m_countdown = nullptr;
};
