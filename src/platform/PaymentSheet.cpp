#include "platform/PaymentSheet.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {
PaymentSheet::HostProvider& provider()
{
    static PaymentSheet::HostProvider instance;
    return instance;
}
QPointer<PaymentSheet>& currentSheet()
{
    static QPointer<PaymentSheet> instance;
    return instance;
}
bool isLoopback(const QUrl& url)
{
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace

void PaymentSheet::postNotice(const QUrl& url, const QByteArray& body, const QByteArray& contentType, NoticeDone done)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !isLoopback(url)) {
        QMetaObject::invokeMethod(
            qApp, [done = std::move(done)] { done(false, {}); }, Qt::QueuedConnection);
        return;
    }
    static QNetworkAccessManager* manager = [] {
        auto* made = new QNetworkAccessManager(qApp);
        made->setProxy(QNetworkProxy::NoProxy);
        return made;
    }();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager->post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        done(answered, answered ? reply->readAll() : QByteArray());
        reply->deleteLater();
    });
}

void PaymentSheet::setHostProvider(HostProvider value)
{
    provider() = std::move(value);
}

QWidget* PaymentSheet::host()
{
    if (provider())
        return provider()();
    return QApplication::activeWindow();
}

bool PaymentSheet::present(const QString& title, const QString& description, Done done)
{
    QWidget* parent = host();
    if (!parent)
        return false;
    if (currentSheet())
        currentSheet()->deleteLater();
    auto* sheet = new PaymentSheet(parent, title, description, std::move(done));
    currentSheet() = sheet;
    sheet->show();
    sheet->raise();
    return true;
}

PaymentSheet* PaymentSheet::current()
{
    return currentSheet().data();
}

PaymentSheet::PaymentSheet(QWidget* parent, const QString& title, const QString& description, Done done)
    : QWidget(parent)
    , m_done(std::move(done))
{
    setObjectName(QStringLiteral("PaymentSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PaymentSheet{background:#f4f4f4;border-top:1px solid #c8c8c8;}"
                                 "QPushButton{min-height:36px;border-radius:4px;}"
                                 "#pay{background:#2da6ec;color:white;}"));
    const int height = 220;
    setGeometry(0, parent->height() - height, parent->width(), height);

    auto* layout = new QVBoxLayout(this);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* descriptionLabel = new QLabel(description, this);
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionLabel->setAlignment(Qt::AlignCenter);
    descriptionLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(descriptionLabel);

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
        auto* button = new QPushButton(entry.text, this);
        button->setObjectName(QString::fromLatin1(entry.name));
        const Choice choice = entry.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        layout->addWidget(button);
    }
}

void PaymentSheet::choose(Choice choice)
{
    Done done = std::move(m_done);
    m_done = nullptr;
    hide();
    deleteLater();
    if (done)
        done(choice);
}

} // namespace platform
