#pragma once

#include "ui/WeakDelegate.h"

class DMDropDownMenu;

// Told which row of a drop-down menu was chosen (from 0), also when it was the row already shown.
class DMDropDownMenuDelegate : public WeakDelegate
{
public:
    virtual ~DMDropDownMenuDelegate() = default;
    virtual void selectIndex(int index, DMDropDownMenu* menu) = 0;
};
