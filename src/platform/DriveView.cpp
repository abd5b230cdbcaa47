/*
 * Builds the driving view's overlay widgets and paints the route, the car and the guidance over a
 * backdrop. The constructor makes a guidance panel at the top and a bar with buttons at the
 * bottom. setRoute and setGuidance store what the driving manager sends, updatePanel fills and
 * shows the labels from the guidance state, and layoutControls places them. Every paint first
 * calls aim to point the backdrop at the car or at the whole route, then draws through the
 * backdrop's toPoint so the lines and markers match what the backdrop drew.
 */
#include "platform/DriveView.h"

#include "platform/Application.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kPanelHeight = 76;
constexpr int kBarHeight = 44;
constexpr double kFollowMetresPerPixel = 1.5;

QLabel* label(QWidget* parent, const char* name, int pointSize, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text, so road names are shown as they are and never read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& title)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QLatin1String(name));
    // NoFocus stops a click from taking keyboard focus away from the rest of the screen.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(40,40,40,200); color: white; border: none; "
                                         "border-radius: 6px; font-size: 15px; }"));
    return button;
}

} // namespace

DriveView::DriveView(QWidget* parent)
    : QWidget(parent)
    , m_backdrop(std::make_unique<PlainDriveBackdrop>())
{
    setObjectName(QStringLiteral("naviDriveView"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("guidancePanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#guidancePanel { background: rgba(30,60,90,230); }"));
    m_turnLabel = label(m_panel, "nextTurnLabel", 18, true);
    m_distanceLabel = label(m_panel, "nextDistanceLabel", 22, true);
    m_roadLabel = label(m_panel, "nextRoadLabel", 14);
    m_remainingLabel = label(this, "remainingLabel", 13);
    m_remainingLabel->setAlignment(Qt::AlignCenter);
    m_remainingLabel->setStyleSheet(QStringLiteral("color: white; background: rgba(40,40,40,200);"));
    m_closeButton = button(this, "closeButton", QStringLiteral("退出"));
    m_modeButton = button(this, "modeButton", QStringLiteral("全览"));
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        // The delegate is a raw, weakly held pointer; a click with none set does nothing.
        if (m_delegate)
            m_delegate->onCloseButtonClicked(this);
    });
    // The switch alternates between mode 2 (whole route) and mode 1 (follow).
    connect(m_modeButton, &QPushButton::clicked, this, [this] { setShowMode(m_showMode == 2 ? 1 : 2); });
    // Run once so the labels' visibility and geometry match the starting state before the first
    // show.
    updatePanel();
}

DriveView::~DriveView() = default;

void DriveView::setShowMode(int mode)
{
    // Any value other than 2 is taken as 1, and the button title changes with the mode.
    m_showMode = mode == 2 ? 2 : 1;
    m_modeButton->setText(m_showMode == 2 ? QStringLiteral("跟随") : QStringLiteral("全览"));
    update();
}

void DriveView::setShowControls(bool show)
{
    m_showControls = show;
    updatePanel();
}

void DriveView::setBackdrop(std::unique_ptr<DriveBackdrop> backdrop)
{
    // A null backdrop restores the plain one instead of leaving the view without one.
    m_backdrop = backdrop ? std::move(backdrop) : std::make_unique<PlainDriveBackdrop>();
    update();
}

void DriveView::setRoute(const DriveRoute& route)
{
    m_route = route;
    update();
}

void DriveView::setGuidance(const DriveGuidanceState& state)
{
    m_state = state;
    updatePanel();
    update();
}

void DriveView::updatePanel()
{
    // The panel and the remaining bar show only while guiding; the two buttons depend only on
    // showControls.
    const bool guiding = m_state.navigating;
    m_panel->setVisible(guiding);
    m_remainingLabel->setVisible(guiding);
    m_closeButton->setVisible(m_showControls);
    m_modeButton->setVisible(m_showControls);
    if (guiding) {
        // On arrival the turn label shows the arrival text and the distance and road are cleared.
        if (m_state.arrived) {
            m_turnLabel->setText(DriveGuidance::turnText(QStringLiteral("arrive")));
            m_distanceLabel->clear();
            m_roadLabel->clear();
        } else {
            m_turnLabel->setText(DriveGuidance::turnText(m_state.nextTurn));
            m_distanceLabel->setText(DriveGuidance::distanceText(m_state.toNextTurn));
            // The road line is left empty when the next road has no name.
            m_roadLabel->setText(m_state.nextRoad.isEmpty() ? QString()
                                                            : QStringLiteral("进入%1").arg(m_state.nextRoad));
        }
        m_remainingLabel->setText(QStringLiteral("剩余 %1  %2")
                                      .arg(DriveGuidance::distanceText(m_state.remaining),
                                           DriveGuidance::durationText(m_state.remainingSeconds)));
    }
    // Layout runs again because showControls changes the width of the bottom bar.
    layoutControls();
}

void DriveView::layoutControls()
{
    const int w = width();
    const int h = height();
    // The status strip's clock lies over the top of the window: the turn panel starts below it.
    const int top =
        std::max(0, Application::shared().statusBarHeight() - (window() ? mapTo(window(), QPoint()).y() : 0));
    m_panel->setGeometry(0, 0, w, top + kPanelHeight);
    m_distanceLabel->setGeometry(12, top + 6, w / 2 - 12, 36);
    // The distance takes the left half of the panel and the turn text the right half.
    m_turnLabel->setGeometry(w / 2, top + 6, w / 2 - 12, 36);
    m_roadLabel->setGeometry(12, top + 44, w - 24, 26);
    // With controls shown, the bar leaves 70 px on each side for the two 62 px buttons. At w = 400
    // the bar starts at 78 and is 400 - 140 - 16 = 244 px wide.
    const int controls = m_showControls ? 70 : 0;
    m_remainingLabel->setGeometry(controls + 8, h - kBarHeight - 8, std::max(w - 2 * controls - 16, 0), kBarHeight);
    m_closeButton->setGeometry(8, h - kBarHeight - 8, 62, kBarHeight);
    m_modeButton->setGeometry(w - 70, h - kBarHeight - 8, 62, kBarHeight);
}

void DriveView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void DriveView::aim()
{
    // With no route the backdrop is aimed at a zero coordinate at scale 1.
    if (m_route.isEmpty()) {
        m_backdrop->aim({}, 1, size());
        return;
    }
    // Follow mode applies only while navigating; before guidance the whole route is framed
    // whatever the mode.
    if (m_state.navigating && m_showMode == 1) {
        m_backdrop->aim(m_state.car, kFollowMetresPerPixel, size());
        return;
    }
    // The whole route, with room for the panel and the bar.
    double south = 90, north = -90, west = 180, east = -180;
    // The bounding box of the path in degrees; its centre becomes the view's centre.
    for (const DriveCoordinate& point : m_route.path) {
        south = std::min(south, point.latitude);
        north = std::max(north, point.latitude);
        west = std::min(west, point.longitude);
        east = std::max(east, point.longitude);
    }
    const DriveCoordinate centre{(south + north) / 2, (west + east) / 2};
    const double spanNorth = DriveRoute::distance({south, centre.longitude}, {north, centre.longitude});
    const double spanEast = DriveRoute::distance({centre.latitude, west}, {centre.latitude, east});
    // Both usable sizes are floored at 40 px so a tiny view never divides by zero or a negative
    // size.
    const double usableWidth = std::max(width() - 40, 40);
    const double usableHeight = std::max(height() - kPanelHeight - kBarHeight - 56, 40);
    // Takes the metres-per-pixel that fits both spans, at least 0.5. For example, 4000 m east
    // across 360 usable pixels gives about 11.1.
    m_backdrop->aim(centre, std::max({spanEast / usableWidth, spanNorth / usableHeight, 0.5}), size());
}

void DriveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Aimed on every paint so follow mode tracks the latest car position and the current size.
    aim();
    m_backdrop->paint(painter, rect());
    if (m_route.isEmpty())
        return;

    QPolygonF ahead;
    QPolygonF behind;
    for (qsizetype i = 0; i < m_route.path.size(); ++i) {
        const QPointF point = m_backdrop->toPoint(m_route.path[i]);
        (m_state.navigating && m_route.along[i] < m_state.travelled ? behind : ahead).append(point);
    }
    // The car ends the grey line and starts the blue one, so the two lines meet at the car and not
    // at the last vertex passed.
    if (m_state.navigating) {
        const QPointF car = m_backdrop->toPoint(m_state.car);
        behind.append(car);
        ahead.prepend(car);
    }
    painter.setPen(QPen(QColor(0x9a, 0xa4, 0xae), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(behind);
    painter.setPen(QPen(QColor(0x2d, 0xa6, 0xec), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(ahead);

    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0x3c, 0xb3, 0x71));
    // Start and end markers are drawn after the lines so they sit on top.
    painter.drawEllipse(m_backdrop->toPoint(m_route.path.first()), 7, 7);
    painter.setBrush(QColor(0xe0, 0x4b, 0x3a));
    painter.drawEllipse(m_backdrop->toPoint(m_route.path.last()), 7, 7);

    if (m_state.navigating) {
        painter.save();
        painter.translate(m_backdrop->toPoint(m_state.car));
        // The arrow's tip is drawn pointing up, at (0, -14), and is then turned clockwise by the
        // heading in degrees.
        painter.rotate(m_state.heading);
        QPainterPath arrow;
        arrow.moveTo(0, -14);
        arrow.lineTo(10, 11);
        arrow.lineTo(0, 5);
        arrow.lineTo(-10, 11);
        arrow.closeSubpath();
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(0x1e, 0x6f, 0xd9));
        painter.drawPath(arrow);
        painter.restore();
    }
}

} // namespace platform
