#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "account/LMPersonalFindLoginPassViewController.h"
#include "ui/LMNaviBaseViewController.h"

// Change of the login password: the current one and the new one twice. Success posts
// "lmUpdateLoginSuccess" and closes; nothing stored on the device changes.
class LMPersonalUpdateLoginPassViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMPersonalUpdateLoginPassViewController(QWidget* parent = nullptr);
    ~LMPersonalUpdateLoginPassViewController() override;

    static QString updateLoginSuccessNotification(); // "lmUpdateLoginSuccess"

    void findLoginPass();
    void btnSubmitLoginPassAction();
    void allResignFirstResponder();
    void goOrigionalAction();

    // The reset screen, made on the first tap of the link and kept.
    LMPersonalFindLoginPassViewController* findView() const { return m_findView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void createUpdateLoginPassView();
    void passTextDidChange(QLineEdit* field, QLineEdit* next);
    void showToast(const QString& text);

    bool m_submitting = false; // a submission is under way: further taps are ignored
    double m_leftWidth = 10;
    double m_textFieldWidth = 300;
    double m_textFieldHeight = 40;
    double m_loginContentY = 0;
    QPointer<QLineEdit> m_textField_originalLoginPass;
    QPointer<QLineEdit> m_textField_newLoginPass;
    QPointer<QLineEdit> m_textField_againNewLoginPass;
    QPointer<QPushButton> m_button_submitLoginPass;
    QPointer<LMPersonalFindLoginPassViewController> m_findView;
};
