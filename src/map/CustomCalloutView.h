#pragma once

#include <QPointer>
#include <QWidget>

#include "map/CustomCalloutViewTapDelegate.h"
#include "map/LMParklotsForTAVL.h"

class QLabel;
class QPushButton;

// The card shown for the selected lot marker: the lot's name, free berths, distance and price (a
// row that opens the lot), and the route and navigation buttons.
class CustomCalloutView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int detailRowHeight = 80;
    static constexpr int buttonRowHeight = 40;

    explicit CustomCalloutView(const QRect& frame, QWidget* parent = nullptr);

    const LMParklotsForTAVL& park() const { return m_park; }
    void setPark(const LMParklotsForTAVL& park) { m_park = park; }
    CustomCalloutViewTapDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CustomCalloutViewTapDelegate* delegate) { m_delegate = delegate; }

    // Shows the lot now in park.
    void reloadData();
    // Takes the card off the view that holds it.
    void dismissCalloutView();

    // The texts of the lot's row.
    static QString freeText(const LMParklotsForTAVL& park);
    static QString distanceText(const LMParklotsForTAVL& park);
    static QString priceText(const LMParklotsForTAVL& park);

    QWidget* tableview() const { return m_table; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* makeButton(int tag, const QString& image, const QString& title);
    void layoutRows();
    void buttonTapped(int tag);

    LMParklotsForTAVL m_park;
    WeakDelegate::Pointer<CustomCalloutViewTapDelegate> m_delegate;
    QWidget* m_table = nullptr;
    QWidget* m_detailRow = nullptr;
    QWidget* m_buttonRow = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_free = nullptr;
    QLabel* m_distance = nullptr;
    QLabel* m_price = nullptr;
    QPushButton* m_route = nullptr;
    QWidget* m_separator = nullptr;
    QPushButton* m_navigation = nullptr;
};
