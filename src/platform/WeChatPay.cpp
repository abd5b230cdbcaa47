#include "platform/WeChatPay.h"

#include <QUrlQuery>

#include "platform/Application.h"
#include "platform/PaymentSheet.h"

namespace platform {

namespace {
struct State
{
    QString appId;
    QString description;
};
State& state()
{
    static State instance;
    return instance;
}

} // namespace

bool WeChatPay::registerApp(const QString& appId, const QString& description)
{
    if (appId.isEmpty())
        return false;
    state().appId = appId;
    state().description = description;
    return true;
}

bool WeChatPay::isRegistered()
{
    return !state().appId.isEmpty();
}

QString WeChatPay::appId()
{
    return state().appId;
}

bool WeChatPay::send(const WeChatPayRequest& request)
{
    if (!isRegistered() || request.prepayId.isEmpty())
        return false;
    const QString scheme = state().appId;
    return PaymentSheet::present(
        QStringLiteral("微信支付"), QStringLiteral("订单 %1").arg(request.prepayId),
        [scheme](PaymentSheet::Choice choice) {
            const int code = choice == PaymentSheet::Choice::Pay ? 0 : choice == PaymentSheet::Choice::Cancel ? -2 : -1;
            Application::shared().openURLFromApp(QUrl(QStringLiteral("%1://pay/?ret=%2").arg(scheme).arg(code)),
                                                 QStringLiteral("wechat"));
        });
}

bool WeChatPay::handleOpenUrl(const QUrl& url, WeChatResponseDelegate* delegate)
{
    if (!isRegistered() || url.scheme().compare(state().appId, Qt::CaseInsensitive) != 0)
        return false;
    const QUrlQuery query(url);
    WeChatResponse response;
    if (url.host() == QLatin1String("pay"))
        response.kind = WeChatResponse::Payment;
    else if (url.host() == QLatin1String("message"))
        response.kind = WeChatResponse::Message;
    else
        return false;
    bool ok = false;
    response.errCode = query.queryItemValue(QStringLiteral("ret")).toInt(&ok);
    if (!ok)
        response.errCode = -1;
    response.errStr = query.queryItemValue(QStringLiteral("errstr"), QUrl::FullyDecoded);
    if (delegate)
        delegate->onResp(response);
    return true;
}

void WeChatPay::reset()
{
    state() = State{};
}

} // namespace platform
