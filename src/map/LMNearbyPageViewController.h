#pragma once

#include "ui/LMNaviBaseViewController.h"

// The map of parking lots nearby (its content comes with the map screens).
class LMNearbyPageViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMNearbyPageViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
