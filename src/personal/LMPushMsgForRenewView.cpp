/*
 * Builds the renewal card. The factory copies the record, uses the shared head with startRenewTime
 * as the date and the minutes left in the tip, and puts the "续费" button below it. It then stores
 * the total height, and a tap on the button passes the copied record to the delegate.
 */
#include "personal/LMPushMsgForRenewView.h"

#include "personal/LMPushMsgCard.h"

LMPushMsgForRenewView::LMPushMsgForRenewView(const LMPushMsgForRenew& content, QWidget* parent)
    : QWidget(parent)
    , m_msgForRenew(content)
{}

QString LMPushMsgForRenewView::tipText(long lastMin)
{
    return QStringLiteral("温馨提示：\n    您购买的泊车时间剩余%1分钟，如需继续泊停，请点击前往续费。").arg(lastMin);
}

LMPushMsgForRenewView* LMPushMsgForRenewView::initCustomView(const QRect& frame, const LMPushMsgForRenew* content,
                                                             QWidget* parent)
{
    if (!content)
        return nullptr;
    auto* card = new LMPushMsgForRenewView(*content, parent);
    card->setObjectName(QStringLiteral("pushMsgForRenewView"));
    card->setGeometry(frame);
    const double tipBottom = LMPushMsgCard::layoutHead(card, frame.width(), content->startRenewTime,
                                                       LMPushMsgCard::plateText(content->plate, content->devCode),
                                                       tipText(content->lastMin));
    const double m = LMPushMsgCard::margin();
    // The "续费" button is 44 px wide and sits one margin below the tip.
    QPushButton* renew = LMPushMsgCard::button(card, QStringLiteral("续费"), 44, tipBottom + m);
    renew->setObjectName(QStringLiteral("renewButton"));
    connect(renew, &QPushButton::clicked, card, &LMPushMsgForRenewView::renewBtnAction);
    // For example, with tipBottom 100 and a 10 px margin, the height is 100 + 10 + 44 + 10 = 164.
    card->m_height = tipBottom + m + 44 + m;
    return card;
}

void LMPushMsgForRenewView::renewBtnAction()
{
    // If there is no delegate, the tap is ignored.
    if (LMPushMsgForRenewViewDelegate* delegate = m_delegate.get())
        delegate->LMPushMsgForRenewView_didRenew(m_msgForRenew);
}
