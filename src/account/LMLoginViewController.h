#pragma once

#include "ui/LMNaviBaseViewController.h"

// The login screen; its content comes with the account screens.
class LMLoginViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMLoginViewController(QWidget* parent = nullptr);
};
