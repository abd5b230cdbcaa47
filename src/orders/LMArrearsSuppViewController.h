#pragma once

#include <QPointer>
#include <QScrollArea>

#include "orders/LMPersonalSuppViewController.h"
#include "orders/LMProxySuppViewController.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/SegmentedControl.h"

// Arrears payment: the own arrears and another's, two pages side by side that the segmented control in
// the navigation bar or a swipe switches. Both pages are made and loaded with the container.
class LMArrearsSuppViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMArrearsSuppViewController(QWidget* parent = nullptr);
    ~LMArrearsSuppViewController() override;

    SegmentedControl* headerSegment() const { return m_headerSegment; }
    QScrollArea* contentScrollview() const { return m_contentScrollview; }
    LMPersonalSuppViewController* personalSupp() const { return m_personalSupp; }
    LMProxySuppViewController* proxySupp() const { return m_proxySupp; }

    void segmentSelect(int index);
    // A swipe ended: the segment follows the page in view.
    void scrollViewDidEndDecelerating();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initView();
    void setUpChildViewControll();
    QList<platform::ViewController*> pages() const;

    QPointer<SegmentedControl> m_headerSegment;
    QPointer<QScrollArea> m_contentScrollview;
    QPointer<LMPersonalSuppViewController> m_personalSupp;
    QPointer<LMProxySuppViewController> m_proxySupp;
};
