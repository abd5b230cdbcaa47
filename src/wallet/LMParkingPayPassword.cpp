/*
 * Runs one screen's payment step. getFreePass asks the server for the password-free rule, keeps
 * the answer and hands control back through the decide callback. payMoneyBtnAction then either
 * submits at once with an empty password or raises the password sheet, whose confirm submits the
 * typed digits. send posts a payment and keeps it in m_paying, which both its own guard and isBusy
 * read. Each request has the progress indicator up while it waits.
 */
#include "wallet/LMParkingPayPassword.h"

#include "platform/ViewController.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/RequestProgress.h"
#include "ui/WSPaymentViewDelegate.h"

LMParkingPayPassword::LMParkingPayPassword(platform::ViewController* screen, WSPaymentViewDelegate* sheetDelegate,
                                           Decide decide, Submit submit)
    : m_screen(screen)
    , m_sheetDelegate(sheetDelegate)
    , m_decide(std::move(decide))
    , m_submit(std::move(submit))
{}

bool LMParkingPayPassword::isBusy() const
{
    // The sheet blocks a tap only while it is showing: after dismissSheet it stays made but no
    // longer counts as busy.
    return m_lookup.isActive() || m_paying.isActive() || (m_passView && m_passView->isShowing());
}

void LMParkingPayPassword::getFreePass()
{
    m_lookup = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/get_no_pay_money"),
        QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, 0,
        [this](const QJsonValue& answer, int, const QString&) {
            // The answer replaces any rule kept from an earlier lookup before the screen is asked
            // to decide.
            m_payPass = LMGetFreePayPass::initWithData(answer.toObject());
            m_decide();
        },
        [this](const QString& explain) {
            LMTool::sharedServer().showNSStringWithContentView(m_screen->view(), explain, 30);
        });
    RequestProgress::show(m_lookup);
}

void LMParkingPayPassword::payMoneyBtnAction(qint64 amountFen)
{
    // With no rule kept yet, because no lookup has answered, the sheet is shown whatever the
    // amount.
    if (m_payPass && m_payPass->allowsWithoutPassword(amountFen)) {
        m_submit(QString());
        return;
    }
    if (!m_passView) {
        m_passView = WSPaymentView::initWithInfo(WSPaymentViewModePassword, m_screen, 1);
        m_passView->setDelegate(m_sheetDelegate);
    }
    m_passView->setAmountFen(amountFen);
    m_passView->show();
}

void LMParkingPayPassword::didTappedConfirmButton(const QString& password)
{
    // The sheet is dismissed before submitting, so isBusy no longer counts it once the payment is
    // sent.
    dismissSheet();
    m_submit(password);
}

void LMParkingPayPassword::dismissSheet()
{
    if (m_passView)
        m_passView->dismiss();
}

void LMParkingPayPassword::removeSheet()
{
    if (!m_passView)
        return;
    m_passView->dismiss();
    m_passView->deleteLater();
    m_passView = nullptr;
}

void LMParkingPayPassword::leave()
{
    m_lookup.cancel();
    dismissSheet();
}

void LMParkingPayPassword::send(const QString& method, const QJsonObject& body,
                                std::function<void(const QJsonValue& data)> succeeded,
                                std::function<void(const QString& explain)> failed)
{
    if (m_paying.isActive())
        return;
    m_paying = LMServerDataRequest::shared().requestWithMethod(
        method, body, 1, [succeeded](const QJsonValue& data, int, const QString&) { succeeded(data); },
        [failed](const QString& explain) { failed(explain); });
    RequestProgress::show(m_paying);
}
