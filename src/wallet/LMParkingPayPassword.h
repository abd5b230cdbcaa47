#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "ui/WSPaymentView.h"
#include "wallet/LMGetFreePayPass.h"

class WSPaymentViewDelegate;
namespace platform {
class ViewController;
}

// The payment step the order detail and the renewal share: the password-free lookup, the choice between
// paying at once and the kept password sheet, and the payment call with its progress indicator. It keeps
// one attempt at a time: from the tap until the answer, the sheet's close or a failure, further taps
// start nothing. Owned by its screen; every answer is bound to the screen.
class LMParkingPayPassword
{
public:
    using Decide = std::function<void()>;                        // the screen's payMoneyBtnAction
    using Submit = std::function<void(const QString& password)>; // the screen's submmit

    LMParkingPayPassword(platform::ViewController* screen, WSPaymentViewDelegate* sheetDelegate, Decide decide,
                         Submit submit);

    // A tap is being answered.
    bool isBusy() const { return m_busy; }
    void setBusy() { m_busy = true; }
    // The attempt ended without a payment under way (a failed query, the screen left).
    void endAttempt();
    const std::optional<LMGetFreePayPass>& payPass() const { return m_payPass; }
    WSPaymentView* passView() const { return m_passView; }

    // GET "/overage/get_no_pay_money"; its answer is kept and the screen decides. A failure is toasted,
    // raised 30.
    void getFreePass();
    // Pays amountFen at once with the empty password when the password-free rule lets it, else shows
    // the sheet (made at the first need, then the same one).
    void payMoneyBtnAction(qint64 amountFen);
    // The sheet's six digits: the sheet goes, the payment is sent with them.
    void didTappedConfirmButton(const QString& password);
    void dismissSheet();

    // POST with the progress indicator up. When the screen has gone by the answer, only the indicator
    // is taken down.
    void send(const QString& method, const QJsonObject& body, std::function<void(const QJsonValue& data)> succeeded,
              std::function<void(const QString& explain)> failed);

private:
    QPointer<platform::ViewController> m_screen;
    WSPaymentViewDelegate* m_sheetDelegate;
    Decide m_decide;
    Submit m_submit;
    std::optional<LMGetFreePayPass> m_payPass;
    QPointer<WSPaymentView> m_passView;
    bool m_busy = false;
    bool m_paying = false;
};
