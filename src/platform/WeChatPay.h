#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Our stand-in for the WeChat Pay app-payment component. A payment shows the in-window sheet; the choice
// comes back through the app's open-URL entry as "<appid>://pay/?ret=<code>", and handleOpenUrl turns such
// a URL into a response for the app's delegate, as the real component does.
struct WeChatPayRequest
{
    QString partnerId;
    QString prepayId;
    QString package;
    QString nonceStr;
    quint32 timeStamp = 0;
    QString sign;
};

struct WeChatResponse
{
    enum Kind { Payment, Message };
    int errCode = 0; // 0 success, -2 cancelled by the user, anything else failure
    QString errStr;
    Kind kind = Payment;
};

class WeChatResponseDelegate
{
public:
    virtual ~WeChatResponseDelegate() = default;
    virtual void onResp(const WeChatResponse& response) = 0;
};

class WeChatPay
{
public:
    static bool registerApp(const QString& appId, const QString& description);
    static bool isRegistered();
    static QString appId();

    // Shows the payment sheet; false when the app is not registered or nothing can be shown.
    static bool send(const WeChatPayRequest& request);
    // True when the URL came from this component (and the delegate was told).
    static bool handleOpenUrl(const QUrl& url, WeChatResponseDelegate* delegate);

    static void reset();
};

} // namespace platform
