/*
 * Shows an overlay over the host window with a bottom panel of labels and three choice buttons,
 * and reports the chosen Choice through the Done callback. One sheet is current at a time:
 * present() schedules any earlier sheet for deletion. choose() hides and deletes the sheet before
 * calling back. Both showing and choosing hold input through InputGate for a settle time. Apart
 * from the sheet, ask() sends plain-HTTP GET or POST requests to loopback hosts through one shared
 * network manager that uses no proxy.
 */
#include "platform/PaymentSheet.h"

#include <QApplication>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Animation.h"
#include "platform/InputGate.h"

namespace platform {

namespace {
// The sheet comes and goes at once; the clicks that follow the one that opened or closed it wait as long
// as a screen's slide, so that none lands on the sheet or on the screen beneath.
constexpr int kSettleMs = 300;

// The host source the app installs; when empty, host() falls back to the active window.
PaymentSheet::HostProvider& provider()
{
    static PaymentSheet::HostProvider instance;
    return instance;
}
// Weak pointer to the last sheet shown; it reads null once that sheet is deleted.
QPointer<PaymentSheet>& currentSheet()
{
    static QPointer<PaymentSheet> instance;
    return instance;
}
bool isLoopback(const QUrl& url)
{
    // The name localhost is accepted on its own; any other host must parse as a loopback IP
    // address, so other names fail without any lookup.
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace

// The payment apps' own connection to their servers: no proxy, loopback only, 10 s at most.
void PaymentSheet::postNotice(const QUrl& url, const QByteArray& body, const QByteArray& contentType, NoticeDone done)
{
    ask(url, &body, contentType, std::move(done));
}

void PaymentSheet::getOrder(const QUrl& url, NoticeDone done)
{
    ask(url, nullptr, QByteArray(), std::move(done));
}

void PaymentSheet::ask(const QUrl& url, const QByteArray* body, const QByteArray& contentType, NoticeDone done)
{
    // A rejected URL still answers through the event loop, so done never runs inside the caller's
    // call, and it gets false with an empty body.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !isLoopback(url)) {
        QMetaObject::invokeMethod(
            qApp, [done = std::move(done)] { done(false, {}); }, Qt::QueuedConnection);
        return;
    }
    // Made on first use and parented to the application, so one manager serves every request for
    // the whole run.
    static QNetworkAccessManager* manager = [] {
        auto* made = new QNetworkAccessManager(qApp);
        made->setProxy(QNetworkProxy::NoProxy);
        return made;
    }();
    QNetworkRequest request(url);
    // A transfer that stalls for ten seconds is aborted and then finishes as an error.
    request.setTransferTimeout(10000);
    QNetworkReply* reply = nullptr;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        reply = manager->post(request, *body);
    } else {
        reply = manager->get(request);
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Any HTTP status counts as an answer, a 500 included; only a failure with no status, such
        // as a refused connection or a timeout, reports false.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        done(answered, answered ? reply->readAll() : QByteArray());
        // Deleted later rather than at once, because the reply is still emitting finished.
        reply->deleteLater();
    });
}

void PaymentSheet::setHostProvider(HostProvider value)
{
    provider() = std::move(value);
}

QWidget* PaymentSheet::host()
{
    // The provider may return null, and then present() shows nothing.
    if (provider())
        return provider()();
    return QApplication::activeWindow();
}

bool PaymentSheet::present(const QString& title, const QString& subject, const QString& amount, Done done)
{
    QWidget* parent = host();
    if (!parent)
        return false;
    // Replacing a sheet drops the old one without calling its Done callback.
    if (currentSheet())
        currentSheet()->deleteLater();
    auto* sheet = new PaymentSheet(parent, title, subject, amount, std::move(done));
    currentSheet() = sheet;
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    InputGate::holdFor(Animation::duration(kSettleMs));
    return true;
}

PaymentSheet* PaymentSheet::current()
{
    return currentSheet().data();
}

PaymentSheet::PaymentSheet(QWidget* parent, const QString& title, const QString& subject, const QString& amount,
                           Done done)
    : QWidget(parent)
    , m_done(std::move(done))
{
    // The sheet dims the whole window and takes its clicks; the panel lies at the bottom.
    setObjectName(QStringLiteral("PaymentSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("#PaymentSheet{background:rgba(0,0,0,110);}"
                                 "#paymentPanel{background:#f4f4f4;border-top:1px solid #c8c8c8;}"
                                 "#paymentPanel QLabel{color:#333333;}"
                                 "#amountLabel{color:#ff6600;}"
                                 "QPushButton{min-height:34px;border-radius:4px;background:white;"
                                 "border:1px solid #d8d8d8;}"
                                 "#pay{background:#2da6ec;color:white;border:none;}"));
    // Covers the whole host and follows its resizes through the event filter installed next.
    setGeometry(parent->rect());
    parent->installEventFilter(this);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("paymentPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    outer->addWidget(panel);

    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(6);
    // Plain text stops markup in a subject or amount from being interpreted; pointDelta enlarges
    // the font, 8 points for the amount.
    const auto makeLabel = [panel](const QString& text, const char* name, int pointDelta, bool bold) {
        auto* label = new QLabel(text, panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setBold(bold);
        font.setPointSizeF(font.pointSizeF() + pointDelta);
        label->setFont(font);
        return label;
    };
    layout->addWidget(makeLabel(title, "titleLabel", 0, true));
    m_subject = makeLabel(subject, "subjectLabel", 0, false);
    m_amount = makeLabel(amount, "amountLabel", 8, true);
    layout->addWidget(m_subject);
    layout->addWidget(m_amount);

    const struct
    {
        const char* name;
        QString text;
        Choice choice;
    } buttons[] = {
        {"pay", QStringLiteral("确认支付"), Choice::Pay},
        {"fail", QStringLiteral("模拟支付失败"), Choice::Fail},
        {"cancel", QStringLiteral("取消"), Choice::Cancel},
    };
    for (const auto& entry : buttons) {
        auto* button = new QPushButton(entry.text, panel);
        button->setObjectName(QString::fromLatin1(entry.name));
        const Choice choice = entry.choice;
        // The choice is copied into the lambda so each button reports its own value.
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        layout->addWidget(button);
    }
}

void PaymentSheet::setSubject(const QString& subject)
{
    m_subject->setText(subject);
}

void PaymentSheet::setAmount(const QString& amount)
{
    m_amount->setText(amount);
}

QString PaymentSheet::subject() const
{
    return m_subject->text();
}

QString PaymentSheet::amount() const
{
    return m_amount->text();
}

void PaymentSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        choose(Choice::Cancel);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PaymentSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only the host's resizes are acted on; every event still passes on unfiltered.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PaymentSheet::choose(Choice choice)
{
    // Moving the callback out first means a second choose() before deletion, e.g. Escape right
    // after a click, finds it empty and reports nothing.
    Done done = std::move(m_done);
    m_done = nullptr;
    hide();
    // Deletion waits for the event loop, so the callback below still runs while this object
    // exists.
    deleteLater();
    InputGate::holdFor(Animation::duration(kSettleMs));
    if (done)
        done(choice);
}

} // namespace platform
