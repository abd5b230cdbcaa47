#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSizeF>
#include <QString>

#include "account/LMAccountFieldBox.h"
#include "services/LMPendingRequest.h"
#include "ui/BundlePictureAhead.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/LMWaitActivityView.h"

class AheadPictureView;
class LMCodeCountdown;

// Login by phone number and password (the default) or by an SMS code. On success the login is stored
// and a new main menu is pushed on this screen's stack; on failure the logged-out defaults are stored.
class LMLoginViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    enum Tag { PhoneTag = 1, CodeTag = 2, PasswordTag = 3, PassLoginTag = 1110, CodeLoginTag = 1120 };

    explicit LMLoginViewController(QWidget* parent = nullptr);
    ~LMLoginViewController() override;

    void switchLoginType(QAbstractButton* sender);
    void codeBtnAction();
    void loginBtnAction();
    void serverBtnAction();
    void showLoginPage();
    void reloadCode();
    // The phone field holds the number (a registration that just succeeded), the password field is emptied.
    void setPhoneNumber(const QString& phone);

    // The software keyboard's announcements.
    void showKeyboardNotify(double height);
    void hideKeyboardNotify();

    int selectIndex() const { return m_selectIndex; } // 1 password login, 0 SMS-code login
    double keyboardHeight() const { return m_keyboardHeight; }
    QString identifyingCode() const { return m_identifying_code; }

    // "clientid" of the login: the push registration ID, or "" when there is none or it reads as null.
    static QString clientIdFromRegistrationID(const QString& registrationID);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void createContent();
    void textFieldChangeTextAction(QLineEdit* field);
    void textFieldTag();
    void touchViewAction();
    void clearTextField();
    void startWaitAnimation();
    void stopWaitAnimation();
    void netWorkChangeNotify();
    void observeKeyboard(bool observe);
    void loginSucceeded(const QJsonValue& data, const QString& explain);
    void loginFailed(const QString& explain);
    void showToast(const QString& text);
    void moveContent(bool keyboardShown);
    QRectF logoFrame(bool keyboardShown) const;

    QString m_userName;
    QString m_passwd;
    QString m_code;
    int m_selectIndex = 1;
    QString m_identifying_code;
    double m_keyboardHeight = 0;
    double m_scaleWidth = 1;
    double m_leftWidth = 20;
    double m_loginBtnHeight = 44;
    double m_contentY = 0;
    QList<QPointer<QLineEdit>> m_textFieldMutArray; // phone, SMS code, password

    QPointer<QWidget> m_contentScrollView;
    QPointer<AheadPictureView> m_logoImageView;
    QSizeF m_logoSize; // in points, as the picture's header gives it
    // The rows' icons, decoded on workers from the moment the screen is made; taken by createContent().
    BundlePictureAhead m_accountIcon;
    BundlePictureAhead m_keyIcon;
    QPointer<LMAccountFieldBox> m_userTextfield;
    QPointer<LMAccountFieldBox> m_codeTextfield;
    QPointer<LMAccountFieldBox> m_passTextfield;
    QPointer<QPushButton> m_codeBtn;
    QPointer<QPushButton> m_passLoginBuuton;
    QPointer<QPushButton> m_codeLoginBuuton;
    QPointer<QLabel> m_lineLabel;
    QPointer<QPushButton> m_loginBtn;
    QPointer<QPushButton> m_serverBtn;
    QPointer<LMWaitActivityView> m_waitView;
    LMCodeCountdown* m_countdown = nullptr;
    LMPendingRequest m_codeRequest; // the SMS code's request; its countdown is m_countdown
    LMPendingRequest m_login;
};
