/*
 * Draws the strip's time and drives its network activity indicator from the application's shared
 * state. The constructor connects refresh() to the application's status-bar and indicator signals
 * and to a 15-second timer. Each refresh() call sets visibility, the ink colour, the "HH:mm" text
 * and the indicator's animation, then asks for a repaint. paintEvent only draws what refresh()
 * last stored, so nothing needs to be pushed to the strip from outside.
 */
#include "platform/StatusBar.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/ActivityIndicatorView.h"
#include "platform/Application.h"
#include "platform/Clock.h"

namespace platform {

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent)
    , m_indicator(new ActivityIndicatorView(ActivityIndicatorView::Style::White, this))
{
    setObjectName(QStringLiteral("statusBar"));
    // The strip lies over the screens, so clicks on it must reach the view underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeFont = font();
    m_timeFont.setPixelSize(12);
    m_timeFont.setBold(true);
    m_indicator->setObjectName(QStringLiteral("networkActivityIndicator"));
    m_indicator->resize(14, 14);

    auto& app = Application::shared();
    connect(&app, &Application::statusBarChanged, this, &StatusBar::refresh);
    connect(&app, &Application::networkActivityIndicatorVisibleChanged, this, &StatusBar::refresh);
    // The time is read only on these ticks, so the minute shown can lag by up to 15 s: after a
    // refresh at 10:04:52, "10:04" stays until 10:05:07.
    m_clock.setInterval(15000);
    connect(&m_clock, &QTimer::timeout, this, &StatusBar::refresh);
    m_clock.start();
    // Run once here so that the first paint already has the time, the colour and the visibility,
    // before any signal or tick arrives.
    refresh();
}

void StatusBar::resizeEvent(QResizeEvent*)
{
    // The indicator stays 8 px from the left edge and is centred vertically: in a 20 px strip it
    // sits at y = 3.
    m_indicator->move(8, (height() - m_indicator->height()) / 2);
}

QString StatusBar::timeText() const
{
    return m_timeText;
}

// The strip has no background of its own: the time is drawn with an outline of the opposite colour,
// so that it stays legible on whatever the screen under it shows, light or dark.
void StatusBar::paintEvent(QPaintEvent*)
{
    if (m_timeText.isEmpty())
        return;
    QPainterPath path;
    const QFontMetricsF metrics(m_timeFont);
    // addText takes a baseline point, so the line box is centred and then moved down by the
    // ascent.
    const QPointF origin((width() - metrics.horizontalAdvance(m_timeText)) / 2,
                         (height() - metrics.height()) / 2 + metrics.ascent());
    path.addText(origin, m_timeFont, m_timeText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor halo = m_ink == QColor(Qt::white) ? QColor(0, 0, 0, 170) : QColor(255, 255, 255, 200);
    // The stroke comes before the fill, so the fill covers the inner half of the 2.5 px pen and
    // only an outer rim of about 1.25 px stays visible.
    painter.strokePath(path, QPen(halo, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, m_ink);
}

void StatusBar::refresh()
{
    const auto& app = Application::shared();
    setVisible(!app.isStatusBarHidden());
    const bool light = app.statusBarStyle() == Application::StatusBarStyle::LightContent;
    m_ink = light ? QColor(Qt::white) : QColor(Qt::black);
    m_indicator->setColor(m_ink);
    m_timeText = Clock::now().toString(QStringLiteral("HH:mm"));
    update();
    if (app.isNetworkActivityIndicatorVisible())
        m_indicator->startAnimating();
    else
        m_indicator->stopAnimating();
}

} // namespace platform
