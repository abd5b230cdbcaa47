/*
 * Judges reachability from the local interfaces and the configured server's host, without ever
 * resolving a name. Each SystemTarget holds either a host name or an address and computes its
 * flags through the static judging functions. Once scheduled, a target registers check() with the
 * monitor that all targets of one backend share. check() calls back only when the flags differ
 * from the last ones seen. unschedule(), which the destructor also runs, removes that
 * registration, so the monitor does not call into a destroyed target.
 */
#include "platform/SystemReachability.h"

#include <QNetworkInterface>
#include <QUrl>

#include "platform/Config.h"
#include "platform/ReachabilityMonitor.h"

namespace platform {

namespace {

using namespace ReachabilityFlag;

bool linkUp()
{
    // The link counts as up when any non-loopback interface is up, running and has at least one
    // address; a machine with only loopback gives false.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const auto& interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

bool serverIsLocal()
{
    // The server is read afresh on each flags() call, so a change in the configuration shows on
    // the next poll.
    return SystemReachability::isLoopbackHost(QUrl(Config::shared().appServer()).host());
}

class SystemTarget : public ReachabilityTarget
{
public:
    SystemTarget(std::shared_ptr<ReachabilityMonitor> monitor, QString hostName)
        : m_monitor(std::move(monitor))
        , m_hostName(std::move(hostName))
        , m_isHost(true)
    {}
    SystemTarget(std::shared_ptr<ReachabilityMonitor> monitor, QHostAddress address)
        : m_monitor(std::move(monitor))
        , m_address(std::move(address))
        , m_isHost(false)
    {}
    ~SystemTarget() override { unschedule(); }

    std::optional<ReachabilityFlags> flags() const override
    {
        return m_isHost ? SystemReachability::flagsForHost(m_hostName, linkUp())
                        : SystemReachability::flagsForAddress(m_address, linkUp(), serverIsLocal());
    }

    bool schedule(Callback onChange) override
    {
        m_callback = std::move(onChange);
        // A second schedule() only swaps the callback. The registration and the baseline stay, so
        // a repeat call reports no spurious change.
        if (m_checkId)
            return true;
        // The baseline is taken before registering, so the first poll calls back only when the
        // flags have moved since scheduling.
        m_last = flags();
        m_checkId = m_monitor->add([this] { check(); });
        return true;
    }

    void unschedule() override
    {
        if (!m_checkId)
            return;
        m_monitor->remove(m_checkId);
        m_checkId = 0;
    }

private:
    void check()
    {
        const auto now = flags();
        if (now == m_last)
            return;
        m_last = now;
        // The callback may release this target; nothing of it is touched afterwards.
        const Callback callback = m_callback;
        if (callback)
            callback(now.value_or(0));
    }

    std::shared_ptr<ReachabilityMonitor> m_monitor;
    QString m_hostName;
    QHostAddress m_address;
    bool m_isHost;
    Callback m_callback;
    std::optional<ReachabilityFlags> m_last;
    quint64 m_checkId = 0;
};

} // namespace

SystemReachability::SystemReachability()
    : m_monitor(std::make_shared<ReachabilityMonitor>(kPollIntervalMs))
{}

SystemReachability::~SystemReachability() = default;

std::unique_ptr<ReachabilityTarget> SystemReachability::targetWithHostName(const QString& hostName)
{
    // Blank names give no target. The stored name is trimmed, so " localhost " is judged as
    // loopback.
    if (hostName.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<SystemTarget>(m_monitor, hostName.trimmed());
}

std::unique_ptr<ReachabilityTarget> SystemReachability::targetWithAddress(const QHostAddress& address)
{
    if (address.isNull())
        return nullptr;
    return std::make_unique<SystemTarget>(m_monitor, address);
}

RadioAccessTechnology SystemReachability::currentRadioAccessTechnology() const
{
    return RadioAccessTechnology::None;
}

bool SystemReachability::isLoopbackHost(const QString& hostName)
{
    QString host = hostName.trimmed();
    // Brackets from a URL host are removed: "[::1]" becomes "::1", which QHostAddress parses as
    // loopback.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // A name that is not an address parses to a null QHostAddress, so a host such as "server" is
    // never loopback here.
    return !address.isNull() && address.isLoopback();
}

ReachabilityFlags SystemReachability::flagsForHost(const QString& hostName, bool linkUp)
{
    if (isLoopbackHost(hostName))
        return Reachable | IsLocalAddress | IsDirect;
    // Without a link the name could not be reached; with one it is taken as reachable without
    // asking a name server.
    return linkUp ? ReachabilityFlags(Reachable) : 0;
}

ReachabilityFlags SystemReachability::flagsForAddress(const QHostAddress& address, bool linkUp, bool serverIsLocal)
{
    if (address.isLoopback())
        return Reachable | IsLocalAddress | IsDirect;
    const bool serverReachable = linkUp || serverIsLocal;
    if (address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6))
        return serverReachable ? ReachabilityFlags(Reachable) : 0;
    if (address.isLinkLocal())
        return serverReachable ? ReachabilityFlags(Reachable | IsDirect) : 0;
    // Any other address follows the link alone, whatever the server is.
    return linkUp ? ReachabilityFlags(Reachable) : 0;
}

} // namespace platform
