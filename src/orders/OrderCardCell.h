#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// What one order card of the parking lists shows; kind stays empty on the to-renew list.
struct OrderCard
{
    QString time;
    QString kind;
    QColor kindColor;
    QString address;
    QString duration;
    QString amount;
};

// One order card of the parking lists: the time and the kind on the first line, then "P" and the
// address (at most three lines), "T" and the duration, the money marker and the amount; a disclosure
// chevron on the right and a 10-point gap under the card. Labels carry their tags (100, 200, 300, 301,
// 400, 401, 500, 501).
class OrderCardCell : public QWidget
{
    Q_OBJECT
public:
    // w and h are the layout factors, W the list's width; moneyMarker "¥" or "￥".
    OrderCardCell(double w, double h, double W, const QString& moneyMarker, QWidget* parent = nullptr);

    void setCard(const OrderCard& card);

    // The row's height: 90 × h, the whole address text's height (15 points, W − 50 × w wide) and the gap.
    static int rowHeight(double w, double h, double W, const QString& address);
    static constexpr int kGap = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label(int tag, double points, const QColor& color);

    double m_w;
    double m_h;
    double m_W;
    QLabel* m_time;
    QLabel* m_kind;
    QLabel* m_address;
    QLabel* m_duration;
    QLabel* m_amount;
    QLabel* m_markers[3];
};
