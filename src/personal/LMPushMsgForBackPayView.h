#pragma once

#include <QWidget>

#include "personal/LMPushMsgForBackPay.h"
#include "personal/LMPushMsgForBackPayViewDelegate.h"

// The overtime back-pay card of the push list: date, plate and berth, the overtime with the amount
// due and "立即补交".
class LMPushMsgForBackPayView : public QWidget
{
    Q_OBJECT
public:
    // The card laid out for the frame's width; null for no record. height() is what it needs.
    static LMPushMsgForBackPayView* initCustomView(const QRect& frame, const LMPushMsgForBackPay* content,
                                                   QWidget* parent = nullptr);

    double height() const { return m_height; }
    const LMPushMsgForBackPay& msgForBackPay() const { return m_msgForBackPay; }
    void setDelegate(LMPushMsgForBackPayViewDelegate* delegate) { m_delegate = delegate; }
    void backPayBtnAction();

    static QString tipText();
    // "超时：…    补交金额：%.2f元": minutes up to 60, else whole hours (the minutes left dropped).
    static QString overtimeText(long timeOut, float money);

private:
    LMPushMsgForBackPayView(const LMPushMsgForBackPay& content, QWidget* parent);

    LMPushMsgForBackPay m_msgForBackPay;
    WeakDelegate::Pointer<LMPushMsgForBackPayViewDelegate> m_delegate;
    double m_height = 0;
};
