/*
 * Tests how reachability is judged from a host name or address alone, from whether a link is up,
 * and from whether the app server is local. The static flagsForHost and flagsForAddress are
 * checked against tables. A SystemReachability built while the app server is set to loopback hands
 * out targets that read as Reachable and IsDirect. ReachabilityMonitor is checked to keep calling
 * an added check until it is removed.
 */
#include <gtest/gtest.h>

#include "platform/Config.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/SystemReachability.h"
#include "support/Wait.h"

using platform::ReachabilityFlags;
using platform::SystemReachability;
using namespace platform::ReachabilityFlag;

TEST(SystemReachability, JudgesTargetsWithoutResolvingNames)
{
    // Loopback targets get these three flags whatever the link state, whether written as
    // 127.x.x.x, localhost in any letter case, or bracketed ::1.
    const ReachabilityFlags local = Reachable | IsLocalAddress | IsDirect;
    struct HostCase
    {
        const char* host;
        bool linkUp;
        ReachabilityFlags flags;
    };
    // Each row is a host, whether a link is up, and the expected flags; a plain name or private
    // address reads Reachable only while the link is up, and 0 otherwise.
    const HostCase hosts[] = {
        {"127.0.0.1", false, local},
        {"localhost", false, local},
        {"LOCALHOST", true, local},
        {"[::1]", false, local},
        {"127.9.9.9", false, local},
        {"app.example.com", false, 0},
        {"app.example.com", true, Reachable},
        {"10.1.2.3", true, Reachable},
        {"10.1.2.3", false, 0},
    };
    for (const auto& c : hosts)
        EXPECT_EQ(SystemReachability::flagsForHost(QString::fromLatin1(c.host), c.linkUp), c.flags) << c.host;

    struct AddressCase
    {
        const char* address;
        bool linkUp;
        bool serverIsLocal;
        ReachabilityFlags flags;
    };
    const AddressCase addresses[] = {
        {"0.0.0.0", false, false, 0},
        {"0.0.0.0", true, false, Reachable},
        {"0.0.0.0", false, true, Reachable},
        {"169.254.0.0", false, false, 0},
        {"169.254.0.0", true, false, Reachable | IsDirect},
        {"169.254.0.0", false, true, Reachable | IsDirect},
        {"127.0.0.1", false, false, local},
        {"192.168.1.1", false, true, 0},
        {"192.168.1.1", true, false, Reachable},
    };
    for (const auto& c : addresses) {
        EXPECT_EQ(SystemReachability::flagsForAddress(QHostAddress(QString::fromLatin1(c.address)), c.linkUp,
                                                      c.serverIsLocal),
                  c.flags)
            << c.address << " link " << c.linkUp << " local " << c.serverIsLocal;
    }
}

TEST(SystemReachability, LoopbackServerReadsAsWiFi)
{
    // A loopback app server is why the targets below read Reachable and IsDirect.
    platform::Config::shared().setAppServer(QStringLiteral("http://127.0.0.1:8360"));
    SystemReachability system;
    // An empty host name yields no target at all.
    EXPECT_EQ(system.targetWithHostName(QString()), nullptr);
    EXPECT_EQ(system.currentRadioAccessTechnology(), platform::RadioAccessTechnology::None);

    const auto host = system.targetWithHostName(QStringLiteral("127.0.0.1"));
    const auto linkLocal = system.targetWithAddress(QHostAddress(QStringLiteral("169.254.0.0")));
    ASSERT_TRUE(host && linkLocal);
    // The loopback host also carries IsLocalAddress, so only the two bits are masked out and
    // compared; value_or(0) makes a missing reading fail the check.
    EXPECT_EQ(host->flags().value_or(0) & (Reachable | IsDirect), ReachabilityFlags(Reachable | IsDirect));
    EXPECT_EQ(linkLocal->flags().value_or(0), ReachabilityFlags(Reachable | IsDirect));

    // Scheduling twice keeps one watch; released while scheduled, the target unschedules itself.
    int changes = 0;
    EXPECT_TRUE(host->schedule([&](ReachabilityFlags) { ++changes; }));
    EXPECT_TRUE(host->schedule([&](ReachabilityFlags) { ++changes; }));
    host->unschedule();
    EXPECT_TRUE(linkLocal->schedule([&](ReachabilityFlags) { ++changes; }));
    // schedule does not call back with the current state, so no callback ran here.
    EXPECT_EQ(changes, 0);
}

TEST(ReachabilityMonitor, PollsScheduledChecksUntilRemoved)
{
    platform::ReachabilityMonitor monitor(10);
    int calls = 0;
    const quint64 id = monitor.add([&] { ++calls; });
    // When system network information drives the checks they run on change, not on a timer, so
    // polling cannot be observed.
    if (monitor.usesSystemInformation())
        GTEST_SKIP() << "the system's network information drives the checks here";
    EXPECT_TRUE(testsupport::waitUntil([&] { return calls >= 2; }));
    monitor.remove(id);
    // A snapshot after remove; spinning longer must add no calls.
    const int seen = calls;
    testsupport::spin(50);
    EXPECT_EQ(calls, seen);
}
