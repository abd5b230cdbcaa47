#pragma once

#include <QString>

#include "ui/WeakDelegate.h"

class QAbstractButton;

// What a screen receives from its input sheet. Every operation is optional: the defaults do nothing.
// The sheet holds its delegate weakly (a delegate that goes away simply receives nothing more).
class WSPaymentViewDelegate : public WeakDelegate
{
public:
    virtual ~WSPaymentViewDelegate() = default;

    // A plate key was tapped: its text and the sheet's field tag at that moment.
    virtual void didTapButton(const QString& text, int tag)
    {
        Q_UNUSED(text);
        Q_UNUSED(tag);
    }
    // Backspace on the plate keyboards, with the sheet's field tag at that moment.
    virtual void didTapBackspace(int tag) { Q_UNUSED(tag); }
    // The sixth digit of the payment password was typed. button is always null; the sheet stays up.
    virtual void didTappedConfirmButton(QAbstractButton* button, const QString& paymentPassword)
    {
        Q_UNUSED(button);
        Q_UNUSED(paymentPassword);
    }
    // The password view's close button was tapped; the sheet has already begun to dismiss itself.
    virtual void didTappedColseButton(QAbstractButton* button) { Q_UNUSED(button); }
    // The plate keyboards closed themselves (Escape, a click on the screen beside them); the sheet is no
    // longer showing.
    virtual void didCloseKeyboards() {}
};
