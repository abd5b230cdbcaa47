#pragma once

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

namespace platform {

// The in-window sheet our payment-app stand-ins show in place of switching to another app: a title, the
// order's description and three choices. The host (the app's window overlay) comes from a provider the
// app installs; without one the sheet sits on the active window.
class PaymentSheet : public QWidget
{
    Q_OBJECT
public:
    enum class Choice { Pay, Cancel, Fail };
    using Done = std::function<void(Choice)>;
    using HostProvider = std::function<QWidget*()>;

    static void setHostProvider(HostProvider provider);
    static QWidget* host();
    // Shows a sheet; false when there is nowhere to show it.
    static bool present(const QString& title, const QString& description, Done done);
    static PaymentSheet* current();

    void choose(Choice choice);

    // The payment app's own word to the merchant's payment server that an order was paid (a POST made
    // apart from the app's client: none of the app's headers). `done` gets whether an answer came and its
    // body. Only loopback addresses are reached; any other fails at once.
    using NoticeDone = std::function<void(bool answered, const QByteArray& body)>;
    static void postNotice(const QUrl& url, const QByteArray& body, const QByteArray& contentType, NoticeDone done);

private:
    PaymentSheet(QWidget* host, const QString& title, const QString& description, Done done);
    Done m_done;
};

} // namespace platform
