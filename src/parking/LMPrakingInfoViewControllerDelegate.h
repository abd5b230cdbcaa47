#pragma once

#include "ui/WeakDelegate.h"

// Told by the order detail after it has paid an order's arrears, before it closes: the arrears list
// reloads its first page. Held weakly.
class LMPrakingInfoViewControllerDelegate : public WeakDelegate
{
public:
    virtual ~LMPrakingInfoViewControllerDelegate() = default;
    virtual void refreshList() = 0;
};
