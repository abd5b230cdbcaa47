#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "ui/LMNaviBaseViewController.h"

// The payment-password recovery form: a code field with its resend countdown and a new six-digit
// password. No server recovers a payment password, so the form checks its fields, keeps the typed code
// and says plainly that the password stays as it was.
class LMPersonalFindPassViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kCodeLength = 4;
    static constexpr int kPasswordLength = 6;
    static constexpr int kCountdownSeconds = 30;

    explicit LMPersonalFindPassViewController(QWidget* parent = nullptr);

    QString stringAccount() const { return m_string_account; }
    QLineEdit* textField_payPassWord() const { return m_textField_payPassWord; }
    QLineEdit* textField_setPayPass() const { return m_textField_setPayPass; }
    QPushButton* button_getPayPass() const { return m_button_getPayPass; }
    QPushButton* button_finishPayPass() const { return m_button_finishPayPass; }
    bool countdownRunning() const { return m_countdown.isActive(); }

    void btnGetPayYZPassAction();
    // Starts the resend countdown from timeOut seconds; the tag is the caller's and unused.
    void changePayTimeOut(int timeOut, int btnTag);
    // One firing of the countdown.
    void payCountdownTick();
    void btnFinishFindPayAction();
    void allResignFirstResponder();

    static QString countingTitle(int seconds); // "%d秒后重新发送"
    static QString notChangedText();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void createFindPayPassView();
    void codeTextDidChange();
    void passwordTextDidChange();
    void showToast(const QString& text);

    QString m_string_account;
    QPointer<QLineEdit> m_textField_payPassWord;
    QPointer<QLineEdit> m_textField_setPayPass;
    QPointer<QPushButton> m_button_getPayPass;
    QPointer<QPushButton> m_button_finishPayPass;
    QTimer m_countdown;
    int m_timeOut = 0;
    double m_widthBL = 1;
    double m_heightBL = 1;
    double m_leftWidth = 10;
    double m_getPassBtnWidth = 100;
    double m_textFieldWidth = 300;
    double m_passTextFieldwidth = 200;
    double m_textFieldHeight = 40;
    double m_payContentY = 0;
};
