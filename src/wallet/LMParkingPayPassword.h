#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "services/LMPendingRequest.h"
#include "ui/WSPaymentView.h"
#include "wallet/LMGetFreePayPass.h"

class WSPaymentViewDelegate;
namespace platform {
class ViewController;
}

// The payment step quick park, the order detail, the renewal and the arrears share: the password-free
// lookup and the payment call, each with the progress indicator up while it waits, and the choice between
// paying at once and the kept password sheet. It keeps one attempt at a time: from the tap until the answer, the
// sheet's close or a failure, further taps start nothing. Owned by its screen: its requests end with it, the answers
// dropped and the indicator taken down.
class LMParkingPayPassword
{
public:
    using Decide = std::function<void()>;                        // the screen's payMoneyBtnAction
    using Submit = std::function<void(const QString& password)>; // the screen's submmit

    LMParkingPayPassword(platform::ViewController* screen, WSPaymentViewDelegate* sheetDelegate, Decide decide,
                         Submit submit);

    // A tap is being answered: the lookup or the payment is under way, or the sheet is up.
    bool isBusy() const;
    bool isLookingUp() const { return m_lookup.isActive(); }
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
    // Dismisses the sheet and forgets it: the next need makes a new one.
    void removeSheet();
    // The screen is left: a lookup under way is dropped (it pays nothing later) and the sheet goes.
    void leave();

    // POST with the progress indicator up; a second one while it is under way is not sent.
    void send(const QString& method, const QJsonObject& body, std::function<void(const QJsonValue& data)> succeeded,
              std::function<void(const QString& explain)> failed);

private:
    QPointer<platform::ViewController> m_screen;
    WSPaymentViewDelegate* m_sheetDelegate;
    Decide m_decide;
    Submit m_submit;
    std::optional<LMGetFreePayPass> m_payPass;
    QPointer<WSPaymentView> m_passView;
    LMPendingRequest m_lookup;
    LMPendingRequest m_paying;
};
