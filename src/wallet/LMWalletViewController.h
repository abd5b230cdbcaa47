#pragma once

#include "ui/LMNaviBaseViewController.h"

// An empty wallet page: title and background only.
class LMWalletViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMWalletViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
