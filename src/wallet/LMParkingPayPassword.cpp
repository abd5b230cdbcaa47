#include "wallet/LMParkingPayPassword.h"

#include "platform/ProgressHUD.h"
#include "platform/ViewController.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/WSPaymentViewDelegate.h"

LMParkingPayPassword::LMParkingPayPassword(platform::ViewController* screen, WSPaymentViewDelegate* sheetDelegate,
                                           Decide decide, Submit submit)
    : m_screen(screen)
    , m_sheetDelegate(sheetDelegate)
    , m_decide(std::move(decide))
    , m_submit(std::move(submit))
{}

void LMParkingPayPassword::endAttempt()
{
    if (!m_paying)
        m_busy = false;
}

void LMParkingPayPassword::getFreePass()
{
    m_busy = true;
    QPointer<platform::ViewController> screen = m_screen;
    LMParkingPayPassword* self = this; // lives as long as its screen
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/get_no_pay_money"),
        QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, 0,
        [screen, self](const QJsonValue& answer, int, const QString&) {
            if (!screen)
                return;
            self->m_payPass = LMGetFreePayPass::initWithData(answer.toObject());
            self->m_decide();
        },
        [screen, self](const QString& explain) {
            if (!screen)
                return;
            self->m_busy = false;
            LMTool::sharedServer().showNSStringWithContentView(screen->view(), explain, 30);
        });
}

void LMParkingPayPassword::payMoneyBtnAction(qint64 amountFen)
{
    m_busy = true;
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
    dismissSheet();
    m_submit(password);
}

void LMParkingPayPassword::dismissSheet()
{
    if (m_passView)
        m_passView->dismiss();
    endAttempt();
}

void LMParkingPayPassword::send(const QString& method, const QJsonObject& body,
                                std::function<void(const QJsonValue& data)> succeeded,
                                std::function<void(const QString& explain)> failed)
{
    if (m_paying)
        return;
    m_busy = true;
    m_paying = true;
    platform::ProgressHUD::show();
    QPointer<platform::ViewController> screen = m_screen;
    LMParkingPayPassword* self = this;
    const auto ended = [screen, self] {
        platform::ProgressHUD::dismiss();
        if (!screen)
            return false;
        self->m_paying = false;
        self->m_busy = false;
        return true;
    };
    LMServerDataRequest::shared().requestWithMethod(
        method, body, 1,
        [ended, succeeded](const QJsonValue& data, int, const QString&) {
            if (ended())
                succeeded(data);
        },
        [ended, failed](const QString& explain) {
            if (ended())
                failed(explain);
        });
}
