#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "wallet/LMPersonalSetPassBase.h"

// Changing the payment password: the current one, then the new one twice. Success posts
// "lmUpdatePassSuccess" and closes; the fields are emptied whenever the screen disappears.
class LMPersonalUpdatePassViewController : public LMPersonalSetPassBase
{
    Q_OBJECT
public:
    explicit LMPersonalUpdatePassViewController(QWidget* parent = nullptr);
    ~LMPersonalUpdatePassViewController() override;

    static QString updatePassSuccessNotification(); // "lmUpdatePassSuccess"

    void btnSubmitPayPassAction();
    void originalPayPassTextDidChange() { passTextDidChange(0); }
    void newPayPassTextDidChange() { passTextDidChange(1); }
    void againNewPayPassTextDidChange() { passTextDidChange(2); }
    void allResignFirstResponder() { resignFields(); }
    void goOrigionalAction() { emptyFields(); }

protected:
    void viewDidLoad() override;

private:
    double m_payContentY = 0;
    QPointer<QLineEdit> m_textField_originalPayPass;
    QPointer<QLineEdit> m_textField_newPayPass;
    QPointer<QLineEdit> m_textField_againNewPayPass;
    QPointer<QPushButton> m_button_submitPayPass;
};
