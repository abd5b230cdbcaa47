#pragma once

#include "orders/LMPayMoneyOrder.h"
#include "ui/WeakDelegate.h"

// Told when a record view of the older arrears screen is folded or unfolded.
class LMPayMoneyForMeViewDelegate : public WeakDelegate
{
public:
    virtual void LMPayMoneyForMeView_didFoldAction(bool unfolded, const LMPayMoneyOrder& payMoneyOrder) = 0;

protected:
    ~LMPayMoneyForMeViewDelegate() = default;
};
