#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace platform {

// Our stand-in for the Alipay app-payment component. A payment shows the in-window sheet; the result comes
// back through the app's open-URL entry as "<scheme>://safepay/?resultStatus=<n>&memo=..&result=..".
// processPaymentResult hands that result to the pending payment's completion when the payment was started
// in this run of the app, and otherwise to the standby callback, as the real component does after the app
// was restarted.
class Alipay
{
public:
    using Completion = std::function<void(const QVariantMap& result)>;

    static Alipay& defaultService();

    // False when nothing can be shown or the order or scheme is empty.
    bool pay(const QString& orderString, const QString& scheme, Completion completion);
    void processPaymentResult(const QUrl& url, Completion standby);
    void processAuthResult(const QUrl& url, Completion standby);

    static QUrl resultUrl(const QString& scheme, int resultStatus, const QString& result);
    void reset();

private:
    Alipay() = default;
    Completion m_pending;
};

} // namespace platform
