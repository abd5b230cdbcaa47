/*
 * Turns a route into a sorted list of spoken announcements when built, then hands them out as the
 * car moves forward. For each turn step, the constructor adds far prompts at 500 m and 200 m when
 * the stretch before it is long enough, and a near prompt 30 m before it. It also adds a
 * destination prompt, then sorts everything by position. advanceTo() moves a cursor through that
 * list and drops prompts that a later one of the same turn outdoes. state() derives what the view
 * shows from the furthest distance reached.
 */
#include "platform/DriveGuidance.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kNow = 30;     // metres before a turn at which it is announced as "now"
constexpr double kArrival = 15; // metres before the destination that count as there
constexpr double kFar[] = {500, 200};
constexpr double kLead = 150; // a far prompt needs this much road before it

QString intoRoad(const QString& road)
{
    return road.isEmpty() ? QString() : QStringLiteral("，进入%1").arg(road);
}

} // namespace

QString DriveGuidance::distanceText(double metres)
{
    // Below 995 m it rounds to tens of metres; from there to whole or one-decimal kilometres. For
    // example, 344 gives 340 m, 994 gives 990 m, 995 gives 1 km and 1240 gives 1.2 km.
    if (std::lround(metres / 10) < 100)
        return QStringLiteral("%1米").arg(int(std::lround(metres / 10)) * 10);
    const double km = std::round(metres / 100) / 10;
    return QStringLiteral("%1公里").arg(km == std::floor(km) ? QString::number(int(km)) : QString::number(km, 'f', 1));
}

QString DriveGuidance::durationText(int seconds)
{
    // Rounds to the nearest minute, at least 1. For example, 29 s and 89 s give 1 minute, 90 s
    // gives 2, and 3900 s gives 1 hour 5 minutes.
    const int minutes = std::max(1, (seconds + 30) / 60);
    if (minutes < 60)
        return QStringLiteral("%1分钟").arg(minutes);
    return minutes % 60 ? QStringLiteral("%1小时%2分钟").arg(minutes / 60).arg(minutes % 60)
                        : QStringLiteral("%1小时").arg(minutes / 60);
}

QString DriveGuidance::turnText(const QString& turn)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("left"), QStringLiteral("左转")},
        {QStringLiteral("right"), QStringLiteral("右转")},
        {QStringLiteral("slight-left"), QStringLiteral("向左前方行驶")},
        {QStringLiteral("slight-right"), QStringLiteral("向右前方行驶")},
        {QStringLiteral("u-turn"), QStringLiteral("掉头")},
        {QStringLiteral("arrive"), QStringLiteral("到达目的地")},
    };
    return texts.value(turn, QStringLiteral("直行"));
}

DriveGuidance::DriveGuidance(const DriveRoute& route)
    : m_route(route)
{
    const double total = m_route.pathLength();
    for (int i = 1; i < m_route.steps.size(); ++i) {
        const DriveStep& step = m_route.steps[i];
        // A step with no recorded start is placed at the route's end. `before` is the length of
        // the stretch leading into this turn.
        const double at = m_route.stepStart.value(i, total);
        const double before = at - m_route.stepStart.value(i - 1, 0);
        if (step.turn == QLatin1String("arrive"))
            continue; // the destination is announced below, wherever the last step begins
        for (int level = 0; level < 2; ++level) {
            // A 700 m stretch gets both far prompts (700 ≥ 650 and ≥ 350), a 400 m one only the
            // 200 m prompt, and a 300 m one neither.
            if (before >= kFar[level] + kLead)
                m_announcements.append({at - kFar[level], at, i, level,
                                        QStringLiteral("前方%1%2%3")
                                            .arg(distanceText(kFar[level]), turnText(step.turn), intoRoad(step.road))});
        }
        // The near prompt is always added, clamped to 0 for a turn within 30 m of the start.
        m_announcements.append({std::max(at - kNow, 0.0), at, i, 2, turnText(step.turn) + intoRoad(step.road)});
    }
    double lastTurn = 0; // where the last stretch before the destination begins
    for (int i = 0; i < m_route.steps.size(); ++i) {
        if (m_route.steps[i].turn != QLatin1String("arrive"))
            lastTurn = m_route.stepStart.value(i, 0);
    }
    const int last = int(m_route.steps.size());
    // Needs a last stretch of at least 350 m. Its maneuver, steps.size(), matches no step, so no
    // turn prompt can outdo it.
    if (total - lastTurn >= kFar[1] + kLead)
        m_announcements.append(
            {total - kFar[1], total, last, 0, QStringLiteral("前方%1到达目的地").arg(distanceText(kFar[1]))});
    std::stable_sort(m_announcements.begin(), m_announcements.end(),
                     [](const Announcement& a, const Announcement& b) { return a.at < b.at; });
    // Prompts due before the car sets off would only repeat the start.
    while (m_nextAnnouncement < m_announcements.size() && m_announcements[m_nextAnnouncement].at <= 0 &&
           m_announcements[m_nextAnnouncement].level < 2)
        ++m_nextAnnouncement;
}

QString DriveGuidance::startPrompt() const
{
    QString text = QStringLiteral("开始导航，全程%1，预计用时%2")
                       .arg(distanceText(m_route.length > 0 ? m_route.length : m_route.pathLength()),
                            durationText(m_route.duration));
    if (!m_route.steps.isEmpty() && !m_route.steps.first().road.isEmpty())
        text += QStringLiteral("，请沿%1行驶").arg(m_route.steps.first().road);
    return text;
}

QStringList DriveGuidance::advanceTo(double travelled)
{
    QStringList prompts;
    if (m_arrived)
        return prompts;
    // Kept as the larger of the old and new values and clamped to the path, so a fix behind the
    // car or past the end never moves it back or beyond.
    m_travelled = std::clamp(std::max(travelled, m_travelled), 0.0, m_route.pathLength());
    while (m_nextAnnouncement < m_announcements.size() && m_announcements[m_nextAnnouncement].at <= m_travelled) {
        const Announcement& due = m_announcements[m_nextAnnouncement++];
        // Passed at once with a later prompt of the same turn, only the later one is worth saying; a
        // turn already behind the car is not worth saying at all.
        const bool superseded = m_nextAnnouncement < m_announcements.size() &&
                                m_announcements[m_nextAnnouncement].maneuver == due.maneuver &&
                                m_announcements[m_nextAnnouncement].at <= m_travelled;
        // For example, take a turn at 700 m with prompts at 200, 500 and 670. A jump from 0 to 520
        // outdoes the 200 prompt, so only the 500 one is said. A jump to 720 says none, because
        // the turn is already behind.
        if (!superseded && due.turnAt >= m_travelled)
            prompts.append(due.text);
    }
    // Arrival counts within 15 m of the end; after it, advanceTo() returns nothing more.
    if (m_travelled >= m_route.pathLength() - kArrival) {
        m_arrived = true;
        prompts.append(QStringLiteral("您已到达目的地附近，本次导航结束"));
    }
    return prompts;
}

DriveGuidanceState DriveGuidance::state() const
{
    DriveGuidanceState state;
    state.navigating = true;
    state.travelled = m_travelled;
    state.car = m_route.pointAt(m_travelled, &state.heading);
    const double total = m_route.pathLength();
    state.remaining = m_arrived ? 0 : std::max(total - m_travelled, 0.0);
    // Scales the route's duration by the share left. For example, 600 s over 3000 m with 1000 m
    // left gives 200 s.
    state.remainingSeconds = total > 0 ? int(std::lround(m_route.duration * state.remaining / total)) : 0;
    state.arrived = m_arrived;
    const int current = m_route.stepAt(m_travelled);
    int next = current + 1;
    if (next >= m_route.steps.size() || m_route.steps[next].turn == QLatin1String("arrive")) {
        state.nextStep = int(m_route.steps.size()) - 1;
        state.nextTurn = QStringLiteral("arrive");
        state.toNextTurn = state.remaining;
    } else {
        state.nextStep = next;
        state.nextTurn = m_route.steps[next].turn;
        state.nextRoad = m_route.steps[next].road;
        state.toNextTurn = std::max(m_route.stepStart.value(next) - m_travelled, 0.0);
    }
    return state;
}

} // namespace platform
