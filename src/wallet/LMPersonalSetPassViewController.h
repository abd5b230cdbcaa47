#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "wallet/LMPersonalSetPassBase.h"

// Setting the payment password: the six digits twice. Success posts "lmSetPassSuccess" and closes;
// the device stores no password, and the fields are emptied whenever the screen disappears.
class LMPersonalSetPassViewController : public LMPersonalSetPassBase
{
    Q_OBJECT
public:
    explicit LMPersonalSetPassViewController(QWidget* parent = nullptr);
    ~LMPersonalSetPassViewController() override;

    static QString setPassSuccessNotification(); // "lmSetPassSuccess"

    void finishBtnAction();
    void setPayPassTextDidChange() { passTextDidChange(0); }
    void setConfirmPayPassTextDidChange() { passTextDidChange(1); }
    void allResignFirstResponder() { resignFields(); }
    void goOriginalAction() { emptyFields(); }

protected:
    void viewDidLoad() override;

private:
    double m_contentY = 0;
    QPointer<QLineEdit> m_textField_setPayPass;
    QPointer<QLineEdit> m_textField_confirmPayPass;
    QPointer<QPushButton> m_button_finish;
};
