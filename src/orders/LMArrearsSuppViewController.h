#pragma once

#include "ui/LMNaviBaseViewController.h"

// Arrears payment, own and for others (a stand-in: its pages come with the order screens).
class LMArrearsSuppViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMArrearsSuppViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
