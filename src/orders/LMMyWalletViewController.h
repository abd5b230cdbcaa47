#pragma once

#include "ui/LMNaviBaseViewController.h"

// The wallet: balance and recharge records (its content comes with the order screens).
class LMMyWalletViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMMyWalletViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
