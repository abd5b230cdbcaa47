#pragma once

#include "ui/LMNaviBaseViewController.h"

// An empty scan-to-pay page under the system navigation bar.
class LMScanPayViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMScanPayViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
