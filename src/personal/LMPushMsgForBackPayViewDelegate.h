#pragma once

#include "personal/LMPushMsgForBackPay.h"
#include "ui/WeakDelegate.h"

// Told when the back-pay card's "立即补交" is tapped.
class LMPushMsgForBackPayViewDelegate : public WeakDelegate
{
public:
    virtual void LMPushMsgForBackPayView_didRenew(const LMPushMsgForBackPay& msgForBackPay) = 0;

protected:
    ~LMPushMsgForBackPayViewDelegate() = default;
};
