/*
 * Tests LMReachability, which wraps a reachability target from the platform backend and turns its
 * flag set, plus the backend's current radio technology, into an integer status. The fixture
 * installs the FakeReachability backend for each test and removes it afterwards, so every
 * constructor reads the flags, availability and radio the test sets. Tests cover the pure rules,
 * the same rules read through live targets, constructors that yield nothing, and the notifier. The
 * notifier posts "kQXNetworkReachabilityChangedNotification" with the LMReachability itself as the
 * notification object.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "platform/NotificationCenter.h"
#include "services/LMReachability.h"
#include "support/FakeReachability.h"

using platform::RadioAccessTechnology;
using platform::ReachabilityFlags;
using testsupport::FakeReachability;
using namespace platform::ReachabilityFlag;

namespace {

class LMReachabilityTest : public ::testing::Test
{
protected:
    void SetUp() override { fake = FakeReachability::install(); }
    void TearDown() override { platform::ReachabilityBackend::install(nullptr); }

    std::shared_ptr<FakeReachability> fake;
};

// One row of the network rule: flags and radio in, expected status out. The what field labels
// failures.
struct FlagsCase
{
    const char* what;
    ReachabilityFlags flags;
    RadioAccessTechnology radio;
    int status;
};

} // namespace

TEST_F(LMReachabilityTest, FlagsToStatus)
{
    using R = RadioAccessTechnology;
    // Traced rule: without Reachable the status is 0. Reachable with ConnectionRequired is 0
    // unless ConnectionOnTraffic or ConnectionOnDemand is also set and InterventionRequired is
    // not. With IsWWAN a known radio decides even over ConnectionRequired: LTE gives 5, Edge and
    // GPRS give 3, and the WCDMA, HSDPA, CDMA1x and eHRPD rows give 4. With no known radio the
    // status is 2, or 4 when transient, or 3 when transient and required.
    const FlagsCase cases[] = {
        {"nothing", 0, R::None, 0},
        {"reachable", Reachable, R::None, 1},
        {"connection required", Reachable | ConnectionRequired, R::None, 0},
        {"on traffic", Reachable | ConnectionRequired | ConnectionOnTraffic, R::None, 1},
        {"on traffic, intervention", Reachable | ConnectionRequired | ConnectionOnTraffic | InterventionRequired,
         R::None, 0},
        {"on demand", Reachable | ConnectionRequired | ConnectionOnDemand, R::None, 1},
        {"on demand, intervention", Reachable | ConnectionRequired | ConnectionOnDemand | InterventionRequired, R::None,
         0},
        {"intervention without requirement", Reachable | InterventionRequired, R::None, 1},
        {"transient without WWAN", Reachable | TransientConnection, R::None, 1},
        {"not reachable but on traffic", ConnectionRequired | ConnectionOnTraffic, R::None, 0},
        {"WWAN not reachable", IsWWAN, R::LTE, 0},
        {"WWAN LTE", Reachable | IsWWAN, R::LTE, 5},
        {"WWAN EDGE", Reachable | IsWWAN, R::Edge, 3},
        {"WWAN GPRS", Reachable | IsWWAN, R::GPRS, 3},
        {"WWAN WCDMA", Reachable | IsWWAN, R::WCDMA, 4},
        {"WWAN HSDPA", Reachable | IsWWAN, R::HSDPA, 4},
        {"WWAN CDMA 1x", Reachable | IsWWAN, R::CDMA1x, 4},
        {"WWAN eHRPD", Reachable | IsWWAN, R::eHRPD, 4},
        {"WWAN radio wins over a required connection", Reachable | ConnectionRequired | IsWWAN, R::LTE, 5},
        {"WWAN unknown radio", Reachable | IsWWAN, R::None, 2},
        {"WWAN unknown radio, transient", Reachable | IsWWAN | TransientConnection, R::None, 4},
        {"WWAN unknown radio, transient, required", Reachable | IsWWAN | TransientConnection | ConnectionRequired,
         R::None, 3},
        {"WWAN unknown radio, required", Reachable | IsWWAN | ConnectionRequired, R::None, 2},
    };
    // The internet-connection constructor reads the default-route target, which the loop below
    // rewrites for each row.
    const auto reachability = LMReachability::reachabilityForInternetConnection();
    ASSERT_TRUE(reachability);
    for (const auto& c : cases) {
        fake->setRadioAccessTechnology(c.radio);
        // The pure rule, given the flags directly. Only the radio comes from the backend.
        EXPECT_EQ(reachability->networkStatusForFlags(c.flags), c.status) << c.what;
        // The same flags read from the target give the same status.
        fake->setFlags(FakeReachability::defaultRouteName(), c.flags);
        // The same flags read through the live default-route target must give the same status, so
        // reading from the target adds no rule of its own.
        EXPECT_EQ(reachability->currentReachabilityStatus(), c.status) << c.what;
    }
}

TEST_F(LMReachabilityTest, LocalWiFiRuleNeedsReachableAndDirect)
{
    // The local Wi-Fi rule needs both Reachable and IsDirect. All bits set (0xFFFFFFFF) includes
    // both, so it gives 1 despite every other flag.
    const auto wifi = LMReachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(wifi);
    EXPECT_TRUE(wifi->alwaysReturnLocalWiFiStatus());
    EXPECT_EQ(wifi->localWiFiStatusForFlags(Reachable | IsDirect), 1);
    EXPECT_EQ(wifi->localWiFiStatusForFlags(Reachable), 0);
    EXPECT_EQ(wifi->localWiFiStatusForFlags(IsDirect), 0);
    EXPECT_EQ(wifi->localWiFiStatusForFlags(0xFFFFFFFFu), 1);

    // The link-local target reads through the local rule: plain Reachable is not Wi-Fi there.
    fake->setFlags(FakeReachability::linkLocalName(), Reachable);
    // The link-local target that reachabilityForLocalWiFi reads applies the local rule, so
    // Reachable alone is 0 here while the network rule would give 1.
    EXPECT_EQ(wifi->currentReachabilityStatus(), 0);
    fake->setFlags(FakeReachability::linkLocalName(), Reachable | IsDirect);
    EXPECT_EQ(wifi->currentReachabilityStatus(), 1);

    // Every other constructor uses the network rule.
    fake->setDefaultFlags(Reachable);
    // Each of the other three constructors uses the network rule, so Reachable alone gives 1.
    for (const auto& other : {LMReachability::reachabilityForInternetConnection(),
                              LMReachability::reachabilityWithHostName(QStringLiteral("127.0.0.1")),
                              LMReachability::reachabilityWithAddress(QHostAddress(QStringLiteral("10.0.0.1")))}) {
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->alwaysReturnLocalWiFiStatus());
        EXPECT_EQ(other->currentReachabilityStatus(), 1);
    }
    // The internet-connection object made one default-route target, and the address object made
    // one target named by the address text.
    EXPECT_EQ(fake->madeCount(FakeReachability::defaultRouteName()), 1);
    EXPECT_EQ(fake->madeCount(QStringLiteral("10.0.0.1")), 1);
}

TEST_F(LMReachabilityTest, MissingTargetsAndUnreadableFlags)
{
    fake->setUnavailable(QStringLiteral("app.example"));
    // A host whose target the backend cannot make gives a null pointer, not an object with status
    // 0.
    EXPECT_EQ(LMReachability::reachabilityWithHostName(QStringLiteral("app.example")), nullptr);

    fake->setDefaultFlags(Reachable);
    // Flags that cannot be read give 0, even though the default flags say Reachable.
    fake->setUnreadable(FakeReachability::defaultRouteName());
    const auto internet = LMReachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    EXPECT_EQ(internet->currentReachabilityStatus(), 0);
}

TEST_F(LMReachabilityTest, NotifierPostsEachChangeUntilStoppedOrReleased)
{
    QObject observer;
    QList<QObject*> senders;
    // Records the object of each notification so the test can check which LMReachability sent it.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("kQXNetworkReachabilityChangedNotification"),
        [&](const platform::Notification& n) { senders.append(n.object.value<QObject*>()); });

    auto host = LMReachability::reachabilityWithHostName(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(host);
    // A change before startNotifier posts nothing.
    fake->emitChange();
    EXPECT_TRUE(senders.isEmpty()); // not started

    EXPECT_TRUE(host->startNotifier());
    // Once started, each change posts one notification, and the sender is the host object itself.
    fake->setNetworkStatus(1);
    fake->setNetworkStatus(0);
    ASSERT_EQ(senders.size(), 2);
    EXPECT_EQ(senders[0], host.get());

    // After stopNotifier, further changes post nothing, so the count stays at 2.
    host->stopNotifier();
    fake->emitChange();
    EXPECT_EQ(senders.size(), 2);

    // Destroying a started object unschedules its target: scheduledCount goes from 1 to 0, and
    // later changes reach no one.
    EXPECT_TRUE(host->startNotifier());
    EXPECT_EQ(fake->scheduledCount(), 1);
    host.reset();
    EXPECT_EQ(fake->scheduledCount(), 0);
    fake->emitChange();
    EXPECT_EQ(senders.size(), 2);

    fake->setScheduleFails(true);
    // startNotifier reports false when the backend cannot schedule the target.
    EXPECT_FALSE(LMReachability::reachabilityForInternetConnection()->startNotifier());
}
