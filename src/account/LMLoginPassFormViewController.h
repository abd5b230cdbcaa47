#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>

#include <initializer_list>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"

class QAbstractButton;

// The form the login-password change and reset screens share: their title on the grey body with the
// bar shown, fields as wide as the view less a margin either side, the keyboard closed by a tap on the
// body or by return, and the fields emptied whenever the screen is covered or closed.
class LMLoginPassFormViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    ~LMLoginPassFormViewController() override;

    void allResignFirstResponder();
    void goOrigionalAction();

protected:
    LMLoginPassFormViewController(const QString& title, QWidget* parent);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

    // Makes the screen's views; called once by viewDidLoad, with the margins measured.
    virtual void createForm() = 0;
    // The fields goOrigionalAction empties, in their Tab order; Enter submits with the button.
    void setFormFields(std::initializer_list<QLineEdit*> fields, QAbstractButton* submit);
    void showToast(const QString& text);

    LMPendingRequest m_submit; // the submission under way: further taps are ignored
    double m_leftWidth = 10;
    double m_textFieldWidth = 300;
    double m_textFieldHeight = 40;

private:
    QString m_formTitle;
    QList<QPointer<QLineEdit>> m_formFields;
};
