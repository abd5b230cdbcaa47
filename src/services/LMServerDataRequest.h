#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "services/LMPendingRequest.h"
#include "services/LMResult.h"

// The one road from the screens to the application server and the payment server: builds the
// address, stamps the "X-Token" header, sends through the shared HTTP client and unwraps the result
// envelope. Exactly one of the two callbacks runs, once, on the main thread. A screen holds the handle
// the request returns (its action is busy while the handle is active; the answer is dropped with the
// handle); code that is not a screen binds the callbacks to a context object instead, and they are
// dropped when the context is gone by the time the request ends.
class LMServerDataRequest
{
public:
    static LMServerDataRequest& shared();

    // Addresses, from the configuration.
    static QString baseAddress();         // application server + "/xq-app-inf"
    static QString wxPrepayAddress();     // payment server + "/xq-wx/wx/app/prepay"
    static QString alipayPrepayAddress(); // payment server + "/xq-alipay/alipay/prepay"
    static QString fullAddress(const QString& method);

    // Main thread only.
    [[nodiscard]] LMPendingRequest requestWithMethod(const QString& method, const QJsonObject& params,
                                                     LMRequestType requestType, LMRequestCompletedBlock completed,
                                                     LMRequestFailedBlock failed);
    // May also be called from another thread: the request is then handed to the main thread.
    void requestWithMethod(const QString& method, const QJsonObject& params, LMRequestType requestType,
                           LMRequestCompletedBlock completed, LMRequestFailedBlock failed, QObject* context);
    void GET(const QString& address, const QJsonObject& params, LMRequestCompletedBlock completed,
             LMRequestFailedBlock failed, QObject* context = nullptr);
    void POST(const QString& address, const QJsonObject& params, LMRequestCompletedBlock completed,
              LMRequestFailedBlock failed, QObject* context = nullptr);

    // Sets the "X-Token" header on the shared HTTP client from the stored login, or removes it when
    // no usable token is stored (a logged-out device must not send the previous user's token).
    void setHttpToken();

    // The "X-Token" text for the stored account and token at the given "yyyyMMddHHmmss" time; absent
    // parts read "(null)". Screens that send the header themselves (avatar transfers) build it here.
    static QString xTokenText(const QString& account, const QString& timestamp, const QString& token);
    static QString xTokenText(); // for the stored login, now

    // xtoken is not sent: the download carries the header the shared client holds at that moment.
    // A picture that arrives is saved whatever became of the handle; only the callbacks go with it.
    [[nodiscard]] LMPendingRequest downloadImageWithXToken(const QString& xtoken, const QString& url,
                                                           const QString& localImagePath,
                                                           LMRequestCompletedBlock completed,
                                                           LMRequestFailedBlock failed);
    void downloadImageWithXToken(const QString& xtoken, const QString& url, const QString& localImagePath,
                                 LMRequestCompletedBlock completed, LMRequestFailedBlock failed, QObject* context);

    // The query string of a GET: key=value pairs joined by "&", values percent-encoded as UTF-8
    // (everything but ASCII letters, digits, "-", "." and "_").
    static QByteArray queryString(const QJsonObject& params);

    // The verdict on one ended request: no answer, or the body whatever its HTTP status. Only the payment
    // server's prepay answers come without "resultCode"; an application-server answer without it (nor the
    // token failure's "code") is unreadable, never a success: a proxy's or a broken server's object must
    // not pass for a payment made.
    struct Envelope
    {
        bool completed = false; // which callback runs
        bool refused = false;   // a failure the server answered in its envelope, not one of the request layer
        LMResult result;
    };
    enum class Sender { PaymentServer, ApplicationServer };
    static Envelope readEnvelope(bool answered, const QByteArray& body, Sender sender = Sender::PaymentServer);

    // Inside a failure callback of this client: whether the server refused (its envelope with a failure
    // code), as against a request that got no answer or none that reads. A screen that judges an input
    // by the answer gives its verdict on a refusal only. False outside a failure callback.
    static bool failureIsRefusal();

private:
    LMServerDataRequest() = default;
};
