#pragma once

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

namespace platform {

// The in-window sheet our payment-app stand-ins show in place of switching to another app: over the dimmed
// window, a panel with the app's title, what is paid, the amount and three choices; Escape cancels. The host
// (the app's window overlay) comes from a provider the app installs; without one the sheet sits on the active
// window.
class PaymentSheet : public QWidget
{
    Q_OBJECT
public:
    enum class Choice { Pay, Cancel, Fail };
    using Done = std::function<void(Choice)>;
    using HostProvider = std::function<QWidget*()>;

    static void setHostProvider(HostProvider provider);
    static QWidget* host();
    // Shows a sheet for what is paid and its amount (a text such as "¥50.00"; empty while it is not known);
    // false when there is nowhere to show it.
    static bool present(const QString& title, const QString& subject, const QString& amount, Done done);
    static PaymentSheet* current();

    void choose(Choice choice);
    void setSubject(const QString& subject);
    void setAmount(const QString& amount);
    QString subject() const;
    QString amount() const;

    // The payment app's own word to the merchant's payment server that an order was paid (a POST made
    // apart from the app's client: none of the app's headers). `done` gets whether an answer came and its
    // body. Only loopback addresses are reached; any other fails at once.
    using NoticeDone = std::function<void(bool answered, const QByteArray& body)>;
    static void postNotice(const QUrl& url, const QByteArray& body, const QByteArray& contentType, NoticeDone done);
    // The payment app asking its server about an order it is shown (a GET on the same terms).
    static void getOrder(const QUrl& url, NoticeDone done);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void ask(const QUrl& url, const QByteArray* body, const QByteArray& contentType, NoticeDone done);
    PaymentSheet(QWidget* host, const QString& title, const QString& subject, const QString& amount, Done done);
    Done m_done;
    QLabel* m_subject = nullptr;
    QLabel* m_amount = nullptr;
};

} // namespace platform
