#pragma once

#include "ui/LMNaviBaseViewController.h"

// The invoice screen: a title on a grey page, nothing more.
class LMApplyBillViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMApplyBillViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
