#pragma once

#include "ui/LMNaviBaseViewController.h"

// Quick park: berth, plate and way of paying (its content comes with the parking screens).
class LMParkNewViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMParkNewViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
