#pragma once

#include <QString>

#include "ui/WeakDelegate.h"

class QAbstractButton;

// Receiver of the payment-password view's two reports (the input sheet). Optional: defaults do nothing.
class WSPaymentPasswordViewDelegate : public WeakDelegate
{
public:
    virtual ~WSPaymentPasswordViewDelegate() = default;

    // The entry has been filled; button is always null.
    virtual void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword)
    {
        Q_UNUSED(button);
        Q_UNUSED(paymentPassword);
    }
    // The close button was tapped.
    virtual void didTappedbackButton(QAbstractButton* button) { Q_UNUSED(button); }
};
