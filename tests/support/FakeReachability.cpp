/*
 * Fakes the reachability backend around one State shared by the backend and every target it makes.
 * Setters change the flags, radio and failure switches in that State. Targets read their flags
 * from it by name and register callbacks in its scheduled map under a growing id. emitChange()
 * walks that map and calls each callback with its target's current flags, and the counters report
 * how many targets were made and how many are scheduled.
 */
#include "support/FakeReachability.h"

#include <map>
#include <vector>

using namespace platform;

namespace testsupport {

using namespace ReachabilityFlag;

struct FakeReachability::State
{
    QHash<QString, ReachabilityFlags> flags;
    // The flags a name reads when the flags table has no entry for it.
    ReachabilityFlags defaultFlags = 0;
    RadioAccessTechnology radio = RadioAccessTechnology::None;
    QSet<QString> unavailable;
    QSet<QString> unreadable;
    bool scheduleFails = false;
    // Counts every make() call per name, including those refused as unavailable.
    QHash<QString, int> made;

    struct Scheduled
    {
        QString name;
        ReachabilityTarget::Callback callback;
    };
    // std::map iterates ids in ascending order, so callbacks run in scheduling order; an id is
    // never reused, because nextId only grows.
    std::map<quint64, Scheduled> scheduled; // by a growing id: in the order of scheduling
    quint64 nextId = 1;

    // Unreadable overrides any flags set for the name; otherwise the name's own flags apply, or
    // else the default.
    std::optional<ReachabilityFlags> read(const QString& name) const
    {
        if (unreadable.contains(name))
            return std::nullopt;
        return flags.value(name, defaultFlags);
    }
};

namespace {

class FakeTarget : public ReachabilityTarget
{
public:
    // Holding the State by shared_ptr keeps it valid if the backend is released before the target.
    FakeTarget(std::shared_ptr<FakeReachability::State> state, QString name)
        : m_state(std::move(state))
        , m_name(std::move(name))
    {}
    // Unscheduling on destruction keeps emitChange() from calling the callback of a target that no
    // longer exists.
    ~FakeTarget() override { unschedule(); }

    std::optional<ReachabilityFlags> flags() const override { return m_state->read(m_name); }

    bool schedule(Callback onChange) override
    {
        // A failing schedule leaves any existing registration as it was.
        if (m_state->scheduleFails)
            return false;
        // Scheduling again replaces the callback under the same id, so a target appears at most
        // once in the map and keeps its place in the order.
        if (m_id) {
            m_state->scheduled[m_id].callback = std::move(onChange);
            return true;
        }
        m_id = m_state->nextId++;
        m_state->scheduled.emplace(m_id, FakeReachability::State::Scheduled{m_name, std::move(onChange)});
        return true;
    }

    void unschedule() override
    {
        // Unscheduling twice, or unscheduling a target that was never scheduled, does nothing.
        if (!m_id)
            return;
        m_state->scheduled.erase(m_id);
        m_id = 0;
    }

private:
    std::shared_ptr<FakeReachability::State> m_state;
    QString m_name;
    quint64 m_id = 0;
};

} // namespace

FakeReachability::FakeReachability()
    : m_state(std::make_shared<State>())
{}

FakeReachability::~FakeReachability() = default;

std::shared_ptr<FakeReachability> FakeReachability::install()
{
    auto fake = std::make_shared<FakeReachability>();
    ReachabilityBackend::install(fake);
    return fake;
}

QString FakeReachability::defaultRouteName()
{
    return QStringLiteral("0.0.0.0");
}

QString FakeReachability::linkLocalName()
{
    return QStringLiteral("169.254.0.0");
}

std::unique_ptr<ReachabilityTarget> FakeReachability::make(const QString& name)
{
    // The count is raised before the unavailable check, so a refused make still counts.
    m_state->made[name] += 1;
    if (m_state->unavailable.contains(name))
        return nullptr;
    return std::make_unique<FakeTarget>(m_state, name);
}

std::unique_ptr<ReachabilityTarget> FakeReachability::targetWithHostName(const QString& hostName)
{
    return make(hostName);
}

std::unique_ptr<ReachabilityTarget> FakeReachability::targetWithAddress(const QHostAddress& address)
{
    return make(address.toString());
}

RadioAccessTechnology FakeReachability::currentRadioAccessTechnology() const
{
    return m_state->radio;
}

void FakeReachability::setFlags(const QString& target, ReachabilityFlags flags)
{
    m_state->flags.insert(target, flags);
}

void FakeReachability::setDefaultFlags(ReachabilityFlags flags)
{
    m_state->defaultFlags = flags;
}

void FakeReachability::setRadioAccessTechnology(RadioAccessTechnology technology)
{
    m_state->radio = technology;
}

void FakeReachability::setUnavailable(const QString& target, bool unavailable)
{
    if (unavailable)
        m_state->unavailable.insert(target);
    else
        m_state->unavailable.remove(target);
}

void FakeReachability::setUnreadable(const QString& target, bool unreadable)
{
    if (unreadable)
        m_state->unreadable.insert(target);
    else
        m_state->unreadable.remove(target);
}

void FakeReachability::setScheduleFails(bool fails)
{
    m_state->scheduleFails = fails;
}

void FakeReachability::setNetworkStatus(int status, bool notify)
{
    // Each status sets the two named entries and the default. Status 1 makes link-local
    // Reachable|IsDirect and the route and every other host plain Reachable. Status 3 makes them
    // Reachable|IsWWAN with radio Edge and link-local 0. Status 0, or any unknown number, leaves
    // everything at 0.
    ReachabilityFlags linkLocal = 0;
    ReachabilityFlags route = 0;
    RadioAccessTechnology radio = RadioAccessTechnology::None;
    switch (status) {
    case 1:
        linkLocal = Reachable | IsDirect;
        route = Reachable;
        break;
    case 2:
        route = Reachable | IsWWAN;
        break;
    case 3:
        route = Reachable | IsWWAN;
        radio = RadioAccessTechnology::Edge;
        break;
    case 4:
        route = Reachable | IsWWAN;
        radio = RadioAccessTechnology::WCDMA;
        break;
    case 5:
        route = Reachable | IsWWAN;
        radio = RadioAccessTechnology::LTE;
        break;
    default:
        break;
    }
    // Clearing drops flags set earlier with setFlags, so every host except the two named ones
    // reads the default; the unreadable and unavailable sets are kept.
    m_state->flags.clear();
    m_state->flags.insert(linkLocalName(), linkLocal);
    m_state->flags.insert(defaultRouteName(), route);
    m_state->defaultFlags = route; // any host reads like the default route
    m_state->radio = radio;
    if (notify)
        emitChange();
}

void FakeReachability::emitChange(const QString& target)
{
    // Keep the state alive and snapshot the schedule: a callback may release targets, make new
    // ones or uninstall this backend.
    const std::shared_ptr<State> state = m_state;
    // Ids are gathered first and each is looked up again before its call. A target unscheduled by
    // an earlier callback is skipped, and one scheduled during the walk waits for the next emit.
    std::vector<quint64> ids;
    for (const auto& [id, entry] : state->scheduled) {
        if (target.isEmpty() || entry.name == target)
            ids.push_back(id);
    }
    for (quint64 id : ids) {
        const auto it = state->scheduled.find(id);
        if (it == state->scheduled.end())
            continue;
        // The callback is copied before it runs, so it stays valid if the call unschedules or
        // reschedules its own target.
        const ReachabilityTarget::Callback callback = it->second.callback;
        if (callback)
            callback(state->read(it->second.name).value_or(0));
    }
}

int FakeReachability::scheduledCount(const QString& target) const
{
    int count = 0;
    for (const auto& [id, entry] : m_state->scheduled) {
        if (target.isEmpty() || entry.name == target)
            ++count;
    }
    return count;
}

int FakeReachability::madeCount(const QString& target) const
{
    // A named target gives its own count, which is 0 if it was never made; an empty name sums the
    // counts of all names.
    if (!target.isEmpty())
        return m_state->made.value(target);
    int count = 0;
    for (int made : std::as_const(m_state->made))
        count += made;
    return count;
}

} // namespace testsupport
