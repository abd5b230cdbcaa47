#pragma once

#include <QWidget>

#include "personal/LMPushMsgForRenew.h"
#include "personal/LMPushMsgForRenewViewDelegate.h"

// The renewal reminder card of the push list: date, plate and berth, the minutes left and "续费".
class LMPushMsgForRenewView : public QWidget
{
    Q_OBJECT
public:
    // The card laid out for the frame's width; null for no record. height() is what it needs.
    static LMPushMsgForRenewView* initCustomView(const QRect& frame, const LMPushMsgForRenew* content,
                                                 QWidget* parent = nullptr);

    double height() const { return m_height; }
    const LMPushMsgForRenew& msgForRenew() const { return m_msgForRenew; }
    void setDelegate(LMPushMsgForRenewViewDelegate* delegate) { m_delegate = delegate; }
    void renewBtnAction();

    static QString tipText(long lastMin);

private:
    LMPushMsgForRenewView(const LMPushMsgForRenew& content, QWidget* parent);

    LMPushMsgForRenew m_msgForRenew;
    WeakDelegate::Pointer<LMPushMsgForRenewViewDelegate> m_delegate;
    double m_height = 0;
};
