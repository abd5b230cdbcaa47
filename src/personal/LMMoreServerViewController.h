#pragma once

#include "ui/LMNaviBaseViewController.h"

// More services: messages, arrears and information pages (its content comes with the personal screens).
class LMMoreServerViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMMoreServerViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
