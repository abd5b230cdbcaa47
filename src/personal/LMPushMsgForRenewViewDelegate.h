#pragma once

#include "personal/LMPushMsgForRenew.h"
#include "ui/WeakDelegate.h"

// Told when the renewal card's "续费" is tapped.
class LMPushMsgForRenewViewDelegate : public WeakDelegate
{
public:
    virtual void LMPushMsgForRenewView_didRenew(const LMPushMsgForRenew& msgForRenew) = 0;

protected:
    ~LMPushMsgForRenewViewDelegate() = default;
};
