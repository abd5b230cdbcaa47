#pragma once

#include <QPointer>

#include "platform/PagerTabView.h"
#include "ui/LMNaviBaseViewController.h"

// The parking lists "停车清单": a pager with three tabs named by class, to renew, arrears and history.
class LMParkingListViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMParkingListViewController(QWidget* parent = nullptr);

    void initView();
    platform::PagerTabView* pager() const { return m_pager; }

    // Lets the pager make the three tabs from their class names.
    static void registerTabClasses();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::PagerTabView> m_pager;
};
