#pragma once

#include "ui/LMNaviBaseViewController.h"

// The parking lists "停车清单": for now an empty page under its title, until the lists land here.
class LMParkingListViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMParkingListViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
