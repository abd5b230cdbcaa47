#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "orders/LMPayMoneyForMeViewDelegate.h"
#include "orders/LMPayMoneyOrder.h"

// The foldable record view of one arrears order: date header, amount, plate and berth; unfolded also
// the place, the parking times, the paid amount and the durations. Lines are named "line1".."line7".
class LMPayMoneyForMeView : public QWidget
{
    Q_OBJECT
public:
    // The view laid out for the frame's width; null for no order.
    static LMPayMoneyForMeView* initCustomView(const QRect& frame, const LMPayMoneyOrder* content, bool isFold,
                                               QWidget* parent = nullptr);

    const LMPayMoneyOrder& payMoneyOrder() const { return m_payMoneyOrder; }
    void setDelegate(LMPayMoneyForMeViewDelegate* delegate) { m_delegate = delegate; }
    double height() const { return m_height; }
    QLabel* selectImageView() const { return m_selectImageView; }
    QPushButton* btn_fold() const { return m_btn_fold; }
    bool isUnfolded() const { return m_btn_fold && m_btn_fold->property("selected").toBool(); }

    QLabel* labelModel(const QRectF& frame, const QString& titleColor);
    void foldBtnAction();
    void updateSelectImageView(bool selected);

    // "泊车收费时长：…    超时长…": minutes up to 60, else whole hours and the minutes left.
    static QString durationText(long buyParkTime, long outParkTime);
    // Month, day, hour and minute of a "yyyyMMddHHmmss" time; a short text gives what it has.
    static QString timePart(const QString& time, int index);

private:
    LMPayMoneyForMeView(const LMPayMoneyOrder& content, QWidget* parent);
    void build(int width, bool unfolded);

    LMPayMoneyOrder m_payMoneyOrder;
    WeakDelegate::Pointer<LMPayMoneyForMeViewDelegate> m_delegate;
    double m_height = 0;
    QPointer<QLabel> m_selectImageView;
    QPointer<QPushButton> m_btn_fold;
};
