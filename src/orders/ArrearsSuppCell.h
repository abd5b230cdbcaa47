#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "parking/ArrearsModel.h"

// One order of the arrears pages: the time row, the foldable detail row with its tick, and the gap under
// them. Both arrears pages list their orders with it.
class ArrearsSuppCell : public QWidget
{
    Q_OBJECT
public:
    struct Metrics
    {
        double w = 1; // width factor
        double h = 1; // height factor
        int width = 320;
        int timeHeight() const { return qRound(30 * h); }
        int detailHeight(bool unfolded) const { return qRound((unfolded ? 140 : 80) * h); }
        int gap() const { return qRound(10 * h); }
        int sectionHeight(bool unfolded) const { return timeHeight() + detailHeight(unfolded) + gap(); }
    };

    ArrearsSuppCell(const Metrics& metrics, const QPixmap& selectImage, const QPixmap& selectedImage,
                    QWidget* parent = nullptr);

    // The order at this position, its tick and its fold state.
    void setRecord(int section, const ArrearsModel& record, bool ticked, bool unfolded);
    void setTicked(bool ticked);
    int section() const { return m_section; }

signals:
    void checkClicked(int section);
    void openDetailsClicked(int section);

private:
    QLabel* line(int tag, int index, const QString& name);

    Metrics m_metrics;
    QPixmap m_selectImage;
    QPixmap m_selectedImage;
    int m_section = -1;
    int m_textX = 0;
    QWidget* m_detail;
    QLabel* m_time;
    QPushButton* m_check;
    QLabel* m_amount;
    QLabel* m_plate;
    QLabel* m_berth;
    QLabel* m_parkTime;
    QLabel* m_paid;
    QLabel* m_duration;
    QPushButton* m_unfold;
    QPushButton* m_fold;
};
