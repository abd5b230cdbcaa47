// The invoice screen: only its title so far.
// Opens nothing.
#include "personal/LMApplyBillViewController.h"

#include "ui/LMAccountScreens.h"

LMApplyBillViewController::LMApplyBillViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMApplyBillViewController::viewDidLoad()
{
    LMNaviBaseViewController::viewDidLoad();
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    setTitle(QStringLiteral("发票申领"));
}
