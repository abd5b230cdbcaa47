/*
 * Builds the back-pay card: the factory copies the record and sets the frame, then calls the
 * shared head layout and adds the overtime line and the pay button below it. It also records the
 * total height for the list. A tap on the button hands the copied record to the delegate.
 */
#include "personal/LMPushMsgForBackPayView.h"

#include "personal/LMPushMsgCard.h"

LMPushMsgForBackPayView::LMPushMsgForBackPayView(const LMPushMsgForBackPay& content, QWidget* parent)
    : QWidget(parent)
    , m_msgForBackPay(content)
{}

QString LMPushMsgForBackPayView::tipText()
{
    return QStringLiteral("温馨提示：\n    客户您好！您有一笔超时停车费用待补交，请您及时补交！");
}

QString LMPushMsgForBackPayView::overtimeText(long timeOut, float money)
{
    const QString amount = QString::asprintf("%.2f", double(money));
    // For example, 45 gives "45分钟" and 130 gives 130 / 60 = "2小时"; an amount of 3.5 is shown as
    // "3.50".
    if (timeOut <= 60)
        return QStringLiteral("超时：%1分钟    补交金额：%2元").arg(timeOut).arg(amount);
    return QStringLiteral("超时：%1小时    补交金额：%2元").arg(timeOut / 60).arg(amount);
}

LMPushMsgForBackPayView* LMPushMsgForBackPayView::initCustomView(const QRect& frame, const LMPushMsgForBackPay* content,
                                                                 QWidget* parent)
{
    if (!content)
        return nullptr;
    auto* card = new LMPushMsgForBackPayView(*content, parent);
    card->setObjectName(QStringLiteral("pushMsgForBackPayView"));
    card->setGeometry(frame);
    const double m = LMPushMsgCard::margin();
    const double tipBottom = LMPushMsgCard::layoutHead(
        card, frame.width(), content->date, LMPushMsgCard::plateText(content->plate, content->devCode), tipText());
    // The overtime line is 16 px high and sits one margin below the tip.
    const double overtimeY = tipBottom + m;
    LMPushMsgCard::label(card, "overtimeLabel", overtimeText(content->timeOut, content->money),
                         QRectF(m, overtimeY, frame.width() - 2 * m, 16), Qt::AlignLeft | Qt::AlignVCenter);
    QPushButton* pay = LMPushMsgCard::button(card, QStringLiteral("立即补交"), 72, overtimeY + 16 + m);
    pay->setObjectName(QStringLiteral("backPayButton"));
    connect(pay, &QPushButton::clicked, card, &LMPushMsgForBackPayView::backPayBtnAction);
    // For example, with tipBottom 100 and a 10 px margin: 110 + 16 + 10 + 44 + 10 = 190.
    card->m_height = overtimeY + 16 + m + 44 + m;
    return card;
}

void LMPushMsgForBackPayView::backPayBtnAction()
{
    // If the delegate has gone away or was never set, the tap does nothing.
    if (LMPushMsgForBackPayViewDelegate* delegate = m_delegate.get())
        delegate->LMPushMsgForBackPayView_didRenew(m_msgForBackPay);
}
