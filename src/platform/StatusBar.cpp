#include "platform/StatusBar.h"

#include <QLabel>

#include "platform/ActivityIndicatorView.h"
#include "platform/Application.h"
#include "platform/Clock.h"

namespace platform {

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent)
    , m_time(new QLabel(this))
    , m_indicator(new ActivityIndicatorView(ActivityIndicatorView::Style::White, this))
{
    setObjectName(QStringLiteral("statusBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_time->setObjectName(QStringLiteral("statusBarTime"));
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setTextFormat(Qt::PlainText);
    QFont font = m_time->font();
    font.setPixelSize(12);
    font.setBold(true);
    m_time->setFont(font);
    m_indicator->setObjectName(QStringLiteral("networkActivityIndicator"));
    m_indicator->resize(14, 14);

    auto& app = Application::shared();
    connect(&app, &Application::statusBarChanged, this, &StatusBar::refresh);
    connect(&app, &Application::networkActivityIndicatorVisibleChanged, this, &StatusBar::refresh);
    m_clock.setInterval(15000);
    connect(&m_clock, &QTimer::timeout, this, &StatusBar::refresh);
    m_clock.start();
    refresh();
}

void StatusBar::resizeEvent(QResizeEvent*)
{
    m_time->setGeometry(rect());
    m_indicator->move(8, (height() - m_indicator->height()) / 2);
}

QString StatusBar::timeText() const
{
    return m_time->text();
}

void StatusBar::refresh()
{
    const auto& app = Application::shared();
    setVisible(!app.isStatusBarHidden());
    const bool light = app.statusBarStyle() == Application::StatusBarStyle::LightContent;
    const QColor ink = light ? QColor(Qt::white) : QColor(Qt::black);
    QPalette palette = m_time->palette();
    palette.setColor(QPalette::WindowText, ink);
    m_time->setPalette(palette);
    m_indicator->setColor(ink);
    m_time->setText(Clock::now().toString(QStringLiteral("HH:mm")));
    if (app.isNetworkActivityIndicatorVisible())
        m_indicator->startAnimating();
    else
        m_indicator->stopAnimating();
}

} // namespace platform
