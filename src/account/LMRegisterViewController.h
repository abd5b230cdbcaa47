/*
 * Declares the registration screen, which collects a phone number, a password and an SMS code,
 * asks for the code and then submits the registration. The request for the code goes with a
 * countdown, and the registration request goes in m_register. Keyboard notifications and a wait
 * view adjust the screen while requests run. Success or failure reaches the screen through
 * registered and registerFailed.
 */
#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "account/LMAccountFieldBox.h"
#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/LMWaitActivityView.h"

class LMCodeCountdown;

// Registration with a phone number, a password and an SMS code. Success returns to the login screen
// without logging in.
class LMRegisterViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    enum Tag { PhoneTag = 1, CodeTag = 2, PasswordTag = 3 };

    explicit LMRegisterViewController(QWidget* parent = nullptr);
    ~LMRegisterViewController() override;

    void codeBtnAction();
    void reloadCode();
    void regBtnAction();
    void serverBtnAction(); // the check box: toggles the agreement
    void showProtocol();

    void showKeyboardNotify(double height);
    void hideKeyboardNotify();

    // The agreement counts as accepted from construction, because m_serverSelected starts true;
    // serverBtnAction flips it.
    bool agreementSelected() const { return m_serverSelected; }
    double keyboardHeight() const { return m_keyboardHeight; }
    QString identifyingCode() const { return m_identifying_code; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void textFieldChangeTextAction(QLineEdit* field);
    void textFieldTag();
    void startWaitAnimation();
    void stopWaitAnimation();
    void showToast(const QString& text);
    void registered(const QString& explain);
    void registerFailed(const QString& explain);

    double m_widthBL = 1;
    double m_heightBL = 1;
    QPointer<QWidget> m_contentScrollView;
    QList<QPointer<QLineEdit>> m_textFieldMutArray; // phone, password, code
    QPointer<LMAccountFieldBox> m_phoneField;
    QPointer<LMAccountFieldBox> m_passField;
    QPointer<LMAccountFieldBox> m_codeField;
    QPointer<QPushButton> m_codeBtn;
    QPointer<QPushButton> m_registerBtn;
    QPointer<QPushButton> m_serverSelectedImageView;
    QPointer<QPushButton> m_serverBtn;
    bool m_serverSelected = true;
    QString m_userName;
    QString m_passwd;
    QString m_code;
    QString m_identifying_code;
    // Starts at 0, and keyboardHeight() reports it as it stands.
    double m_keyboardHeight = 0;
    QPointer<LMWaitActivityView> m_waitView;
    // A raw pointer to a type that is only forward-declared here, starting null. Any use or
    // deletion needs the full declaration in the source file.
    LMCodeCountdown* m_countdown = nullptr;
    LMPendingRequest m_codeRequest; // the SMS code's request; its countdown is m_countdown
    LMPendingRequest m_register;
};
