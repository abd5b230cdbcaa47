/*
 * Stores the registered app id, which also serves as the URL scheme for answers. send shows the
 * payment sheet and fills in its subject and amount from the pay server's order. After the user's
 * choice it either answers at once or posts a signed paid notice to the pay server and answers
 * from the server's reply. Each answer is opened through the application as
 * "<appid>://pay/?ret=<code>". handleOpenUrl turns such URLs back into a WeChatResponse for the
 * delegate.
 */
#include "platform/WeChatPay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>

#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/PaymentSheet.h"
#include "platform/ProviderProof.h"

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
    // An empty id is refused and leaves any earlier registration as it was.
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
    // The scheme is captured by value, so a later reset or new registration does not change where
    // this payment's answer goes.
    const QString scheme = state().appId;
    const bool shown = PaymentSheet::present(
        QStringLiteral("微信支付"), QStringLiteral("订单 %1").arg(request.prepayId), QString(),
        [scheme, prepayId = request.prepayId](PaymentSheet::Choice choice) {
            const auto back = [scheme](int code) {
                Application::shared().openURLFromApp(QUrl(QStringLiteral("%1://pay/?ret=%2").arg(scheme).arg(code)),
                                                     QStringLiteral("wechat"));
            };
            if (choice != PaymentSheet::Choice::Pay)
                return back(choice == PaymentSheet::Choice::Cancel ? -2 : -1);
            // The merchant's payment server hears of the paid prepay first, as from the real service.
            const ProviderProof::Fields fields = {{QStringLiteral("prepayid"), prepayId},
                                                  {QStringLiteral("result_code"), QStringLiteral("SUCCESS")}};
            // Signed as the provider signs its notices: the merchant's server credits nothing without it.
            QJsonObject notice{{QStringLiteral("sign"), ProviderProof::sign(fields)}};
            // The signature is computed over the fields alone; the notice then carries the
            // signature and the fields side by side.
            for (const auto& [name, value] : fields)
                notice.insert(name, value);
            PaymentSheet::postNotice(QUrl(Config::shared().payServer() + QStringLiteral("/xq-wx/wx/notify")),
                                     QJsonDocument(notice).toJson(QJsonDocument::Compact), "application/json",
                                     [back](bool answered, const QByteArray& body) {
                                         const QJsonValue code =
                                             QJsonDocument::fromJson(body)[QStringLiteral("return_code")];
                                         // A missing or unparsable body yields an undefined
                                         // return_code whose text is empty, so the answer is -1.
                                         back(answered && code.toString() == QLatin1String("SUCCESS") ? 0 : -1);
                                     });
        });
    // When the sheet cannot be shown, no order is fetched.
    if (!shown)
        return false;
    // As the real app does, the sheet shows what its server holds of the prepay: what is bought, how much.
    QUrl order(Config::shared().payServer() + QStringLiteral("/xq-wx/wx/order"));
    order.setQuery(QUrlQuery{{QStringLiteral("prepayid"), request.prepayId}});
    // The guarded pointer lets the order answer be dropped when the sheet has already closed.
    const QPointer<PaymentSheet> sheet = PaymentSheet::current();
    PaymentSheet::getOrder(order, [sheet](bool answered, const QByteArray& answer) {
        const QJsonObject held = QJsonDocument::fromJson(answer).object();
        const QString fee = held.value(QStringLiteral("total_fee")).toString();
        // Without an answer, a fee or a live sheet, the sheet keeps its placeholder text; a
        // total_fee of "12" shows as "¥12".
        if (!sheet || !answered || fee.isEmpty())
            return;
        const QString bought = held.value(QStringLiteral("body")).toString();
        if (!bought.isEmpty())
            sheet->setSubject(bought);
        sheet->setAmount(QStringLiteral("¥%1").arg(fee));
    });
    return true;
}

bool WeChatPay::handleOpenUrl(const QUrl& url, WeChatResponseDelegate* delegate)
{
    // The scheme must match the registered id, ignoring case, and only the pay and message hosts
    // are accepted.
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
    // A missing or non-numeric ret, such as "ret=abc", becomes -1, so it never reads as success.
    if (!ok)
        response.errCode = -1;
    response.errStr = query.queryItemValue(QStringLiteral("errstr"), QUrl::FullyDecoded);
    if (delegate)
        delegate->onResp(response);
    // The URL counts as handled even when there is no delegate to tell.
    return true;
}

void WeChatPay::reset()
{
    state() = State{};
}

} // namespace platform
