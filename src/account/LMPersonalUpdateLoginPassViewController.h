#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "account/LMLoginPassFormViewController.h"
#include "account/LMPersonalFindLoginPassViewController.h"

// Change of the login password: the current one and the new one twice. Success posts
// "lmUpdateLoginSuccess" and closes; nothing stored on the device changes.
class LMPersonalUpdateLoginPassViewController : public LMLoginPassFormViewController
{
    Q_OBJECT
public:
    explicit LMPersonalUpdateLoginPassViewController(QWidget* parent = nullptr);
    ~LMPersonalUpdateLoginPassViewController() override;

    static QString updateLoginSuccessNotification(); // "lmUpdateLoginSuccess"

    void findLoginPass();
    void btnSubmitLoginPassAction();

    // The reset screen, made on the first tap of the link and kept.
    LMPersonalFindLoginPassViewController* findView() const { return m_findView; }

protected:
    void createForm() override;

private:
    void passTextDidChange(QLineEdit* field, QLineEdit* next);

    double m_loginContentY = 0;
    QPointer<QLineEdit> m_textField_originalLoginPass;
    QPointer<QLineEdit> m_textField_newLoginPass;
    QPointer<QLineEdit> m_textField_againNewLoginPass;
    QPointer<QPushButton> m_button_submitLoginPass;
    QPointer<LMPersonalFindLoginPassViewController> m_findView;
};
