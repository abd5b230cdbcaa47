#pragma once

#include <QWidget>

#include "ui/WSPaymentPasswordViewDelegate.h"

class QAbstractButton;
class QLabel;
class WXInputView;

// The payment-password panel: a white panel with a close button, the title "请输入支付密码", the amount
// asked for and a six-place entry whose number pad comes up as soon as the panel is made; Escape closes it
// as the close button does. The sheet sets its frame (full screen width, screen height - 200 high) and is
// its delegate.
class LMInputPass : public QWidget
{
    Q_OBJECT
public:
    explicit LMInputPass(QWidget* parent = nullptr);

    WSPaymentPasswordViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(WSPaymentPasswordViewDelegate* delegate) { m_delegate = delegate; }

    // Action of the close button: reports it to the delegate.
    void didTappedCloseButton(QAbstractButton* button);

    WXInputView* inputView() const { return m_inputView; }
    // What is paid, shown under the title ("支付金额：23.00元"); empty hides it.
    void setAmountText(const QString& text);
    QString amountText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    WeakDelegate::Pointer<WSPaymentPasswordViewDelegate> m_delegate;
    WXInputView* m_inputView;
    QLabel* m_amountLabel;
    QAbstractButton* m_closeButton;
};
