#pragma once

#include <QWidget>

class QLabel;
class RechargModel;

// One recharge record of the wallet: a dashed frame with the order number, the amount and the time.
class LMMyWalletCell : public QWidget
{
    Q_OBJECT
public:
    // w and h are the screen's width and height factors.
    LMMyWalletCell(double w, double h, QWidget* parent = nullptr);

    void setRecord(const RechargModel& record);

    // The texts a row shows for a record (the amount as the bare "%.2f" figure).
    static QString orderText(const RechargModel& record);
    static QString amountFigure(const RechargModel& record);
    static QString timeText(const RechargModel& record);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_w;
    double m_h;
    QWidget* m_frame = nullptr;
    QLabel* m_order = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_time = nullptr;
};
