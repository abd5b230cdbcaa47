#pragma once

#include "orders/CompletedOrder.h"
#include "ui/LMNaviBaseViewController.h"

class QLabel;

// The read-only detail "详情" of one finished order: time, address, duration, the amount lines of its
// status, berth, plate and the entry and exit times.
class LMParkingCompletedInfoViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMParkingCompletedInfoViewController(QWidget* parent = nullptr);

    // Set before the screen is shown.
    void setData(const CompletedOrder& data) { m_data = data; }
    const CompletedOrder& data() const { return m_data; }

    struct Line
    {
        int tag;
        QString text;
        bool halfWidth = false;
        bool highlighted = false; // the amount and its "元" in orange, the amount larger
    };
    // The cell's lines below the address, in order from the top.
    static QList<Line> lines(const CompletedOrder& order);
    double cellHeight() const { return m_cellHeight; }

protected:
    void viewDidLoad() override;

private:
    void buildCell();

    CompletedOrder m_data;
    double m_cellHeight = 0;
};
