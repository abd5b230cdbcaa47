#include "account/LMLoginViewController.h"

LMLoginViewController::LMLoginViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}
