/*
 * Tests the LMNet singleton, which watches the application server's host through LMReachability
 * and posts "LMNetworkChangeNotification" with an integer "LMNetworkStatus" in its user info. The
 * fixture points the config at a fixed server and installs the FakeReachability backend, from
 * which every reachability target reads its flags. It also records each posted status in order.
 * Tests drive flag changes through that backend and then check the posted list, the singleton's
 * current status and its text, the log lines and the toast. TearDown stops the listen and
 * uninstalls the backend, so the next SetUp installs a fresh one.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>

#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/Toast.h"
#include "services/LMLog.h"
#include "services/LMNet.h"
#include "support/FakeReachability.h"

using testsupport::FakeReachability;
using namespace platform::ReachabilityFlag;

namespace {

// Records every "LMNetworkChangeNotification" the way the login screen observes it.
class LMNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Config::shared().setAppServer(QStringLiteral("http://127.0.0.7:8360"));
        // The backend is installed before any LMNet call, so every target LMNet makes reads flags
        // from it. The returned pointer lets tests set flags and count the targets made and
        // scheduled per host.
        fake = FakeReachability::install();
        // Each post must carry the status key. Its integer is appended so a test can compare the
        // exact sequence of posts, not just the last one.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QStringLiteral("LMNetworkChangeNotification"), [this](const platform::Notification& n) {
                EXPECT_TRUE(n.userInfo.contains(QStringLiteral("LMNetworkStatus")));
                posted.append(n.userInfo.value(QStringLiteral("LMNetworkStatus")).toInt());
            });
    }
    void TearDown() override
    {
        // Stops the watch first, then clears the backend, so no test leaves a scheduled target
        // behind for the next.
        LMNet::sharedServer().stopNetworkListen();
        platform::ReachabilityBackend::install(nullptr);
    }

    std::shared_ptr<FakeReachability> fake;
    QObject observer;
    // Statuses in posting order. Tests clear it before each step they check.
    QList<int> posted;
};

} // namespace

// Before the first startNetworkListen no target exists, even though the backend already reports
// status 1. The status reads 0 with the status-0 text, and no target has been made.
TEST_F(LMNetTest, NoStatusBeforeTheFirstStart)
{
    fake->setNetworkStatus(1, false);
    EXPECT_EQ(LMNet::sharedServer().reachability(), nullptr);
    EXPECT_EQ(LMNet::sharedServer().curNetworkStatus(), 0);
    EXPECT_EQ(LMNet::sharedServer().curNetstatusDescription(), QStringLiteral("无网络连接状态!"));
    EXPECT_EQ(fake->madeCount(), 0);
}

TEST_F(LMNetTest, WatchesTheConfiguredServerHost)
{
    auto& net = LMNet::sharedServer();
    // watchedHostName is static and derived from Config alone, so it is known before any listen
    // starts.
    EXPECT_EQ(LMNet::watchedHostName(), QStringLiteral("127.0.0.7"));
    EXPECT_TRUE(net.startNetworkListen());
    // One start makes exactly one target for the host and schedules it once.
    EXPECT_EQ(fake->madeCount(QStringLiteral("127.0.0.7")), 1);
    EXPECT_EQ(fake->scheduledCount(QStringLiteral("127.0.0.7")), 1);

    // curNetworkStatus reads the target's flags on demand. Reachable alone gives 1, and flags that
    // cannot be read give 0 rather than the last known value.
    fake->setFlags(QStringLiteral("127.0.0.7"), Reachable);
    EXPECT_EQ(net.curNetworkStatus(), 1);
    fake->setUnreadable(QStringLiteral("127.0.0.7"));
    EXPECT_EQ(net.curNetworkStatus(), 0);
}

TEST_F(LMNetTest, ChangePostsTheComputedStatus)
{
    ASSERT_TRUE(LMNet::sharedServer().startNetworkListen());
    // Covers every status 0 to 5 and ends on a second 1. Each set must post exactly one
    // notification carrying that status, and the current status must agree with it.
    for (int status : {1, 0, 2, 3, 4, 5, 1}) {
        posted.clear();
        fake->setNetworkStatus(status);
        EXPECT_EQ(posted, QList<int>{status}) << status;
        EXPECT_EQ(LMNet::sharedServer().curNetworkStatus(), status) << status;
    }
}

// The posted status comes from fresh link-local and default-route targets, whichever object changed.
TEST_F(LMNetTest, ChangeStatusRules)
{
    using R = platform::RadioAccessTechnology;
    // One row gives the flags of both targets LMNet reads, the radio the backend reports, and the
    // status the change must post.
    struct Case
    {
        const char* what;
        platform::ReachabilityFlags linkLocal;
        platform::ReachabilityFlags route;
        R radio;
        int status;
    };
    // Traced rule: a link-local target that is Reachable|IsDirect gives 1 whatever the route says.
    // Otherwise the default route decides: a reachable route counts as 2 even without IsWWAN, a
    // WCDMA radio gives 4, and a transient required cellular route with no radio gives 3. An
    // unreachable route gives 0.
    const Case cases[] = {
        {"Wi-Fi wins over a cellular route", Reachable | IsDirect, Reachable | IsWWAN, R::LTE, 1},
        {"3G radio without Wi-Fi", 0, Reachable | IsWWAN, R::WCDMA, 4},
        {"a plain route without a direct link counts as cellular", Reachable, Reachable, R::None, 2},
        {"link-local unreachable, route unreachable", Reachable, 0, R::None, 0},
        {"transient cellular with a required connection", 0,
         Reachable | IsWWAN | TransientConnection | ConnectionRequired, R::None, 3},
    };
    ASSERT_TRUE(LMNet::sharedServer().startNetworkListen());
    for (const auto& c : cases) {
        posted.clear();
        fake->setFlags(FakeReachability::linkLocalName(), c.linkLocal);
        fake->setFlags(FakeReachability::defaultRouteName(), c.route);
        fake->setRadioAccessTechnology(c.radio);
        // Called directly with an empty argument. The posted status still follows the rows, so it
        // is computed from the two targets, not from the argument.
        LMNet::sharedServer().changeNetworkNotify({});
        EXPECT_EQ(posted, QList<int>{c.status}) << c.what;
    }

    posted.clear();
    // With neither target available, the change still posts, and the status it posts is 0.
    fake->setUnavailable(FakeReachability::linkLocalName());
    fake->setUnavailable(FakeReachability::defaultRouteName());
    LMNet::sharedServer().changeNetworkNotify({});
    EXPECT_EQ(posted, QList<int>{0});
}

// The login screen starts the watch each time it appears and stops it each time it leaves.
TEST_F(LMNetTest, RestartingObservesOnceAndStopSilences)
{
    auto& net = LMNet::sharedServer();
    // Three start/stop cycles. Each start must leave exactly one scheduled target and one observer
    // of the reachability-changed notification on net, so restarts do not stack observers and each
    // change posts once.
    for (int appearance = 0; appearance < 3; ++appearance) {
        ASSERT_TRUE(net.startNetworkListen());
        EXPECT_EQ(fake->scheduledCount(), 1);
        posted.clear();
        fake->setNetworkStatus(0);
        fake->setNetworkStatus(1);
        EXPECT_EQ(posted, (QList<int>{0, 1})) << appearance;
        EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(
                      &net, QStringLiteral("kQXNetworkReachabilityChangedNotification")),
                  1);

        // After stop a change posts nothing, yet curNetworkStatus still reads 4 through the kept
        // target.
        net.stopNetworkListen();
        posted.clear();
        fake->setNetworkStatus(4);
        EXPECT_TRUE(posted.isEmpty());
        // Stopped, the object stays and still reads the host on demand.
        EXPECT_EQ(net.curNetworkStatus(), 4);
    }
    // Each start makes a new target for the host, so three appearances give three made.
    EXPECT_EQ(fake->madeCount(QStringLiteral("127.0.0.7")), 3);
}

// Covers both ways a start fails: the target cannot be scheduled, or the host has no target at
// all.
TEST_F(LMNetTest, StartFailsWithoutATargetOrASchedule)
{
    auto& net = LMNet::sharedServer();
    fake->setNetworkStatus(1, false);
    fake->setScheduleFails(true);
    EXPECT_FALSE(net.startNetworkListen());

    fake->setScheduleFails(false);
    fake->setUnavailable(QStringLiteral("127.0.0.7"));
    EXPECT_FALSE(net.startNetworkListen());
    // After the host target is unavailable, reachability() is null, the status is 0, and a stop
    // with no target does nothing.
    EXPECT_EQ(net.reachability(), nullptr);
    EXPECT_EQ(net.curNetworkStatus(), 0);
    net.stopNetworkListen(); // nothing to stop
}

TEST(LMNetDescription, StatusTexts)
{
    // Statuses 0 to 5 each have their own text. Any other value, above or below that range, gets
    // the same fallback text.
    const std::pair<int, QString> cases[] = {
        {0, QStringLiteral("无网络连接状态!")},   {1, QStringLiteral("wifi网络连接状态!")},
        {2, QStringLiteral("WWAN网络连接状态!")}, {3, QStringLiteral("2G网络连接状态!")},
        {4, QStringLiteral("3G网络连接状态!")},   {5, QStringLiteral("4G网络连接状态!")},
        {6, QStringLiteral("网络异常")},          {-1, QStringLiteral("网络异常")},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(LMNet::descriptionForStatus(status), text) << status;
}

TEST_F(LMNetTest, ToastShowsTheCurrentStatusText)
{
    auto& net = LMNet::sharedServer();
    // With a null view nothing is shown, and the toast list is not touched.
    net.showNetworkStatusWithContentView(nullptr, 30); // nothing, no crash

    ASSERT_TRUE(net.startNetworkListen());
    fake->setNetworkStatus(4, false);
    QWidget view;
    view.resize(320, 568);
    view.show();
    net.showNetworkStatusWithContentView(&view, 30);
    // The toast text is descriptionForStatus of the current status, here 4.
    EXPECT_EQ(platform::Toast::recentTexts(), QStringList{QStringLiteral("3G网络连接状态!")});
}

namespace {

// Points at the capturing test's list only while captureSystemLog is installed. It is null at all
// other times, so stray messages are dropped.
QStringList* g_logged = nullptr;

void captureSystemLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // Keeps only messages in the "chenglan.system" category. Other categories are ignored even
    // while capture is on.
    if (g_logged && QByteArray(context.category) == "chenglan.system")
        g_logged->append(text);
}

} // namespace

TEST_F(LMNetTest, LogsTheStartAndEachChange)
{
    QStringList logged;
    g_logged = &logged;
    LMLog::setLMLogType(3);
    // The previous handler is kept and restored before the assertions, so later Qt output goes
    // back to it.
    const auto previous = qInstallMessageHandler(captureSystemLog);

    // Expected log: a successful start logs its text, the change to 1 logs the status-1 text, and
    // the start with scheduling failing logs the failure text. Status 5, set before the start,
    // adds no line.
    fake->setNetworkStatus(5, false);
    EXPECT_TRUE(LMNet::sharedServer().startNetworkListen());
    fake->setNetworkStatus(1);
    fake->setScheduleFails(true);
    EXPECT_FALSE(LMNet::sharedServer().startNetworkListen());

    qInstallMessageHandler(previous);
    g_logged = nullptr;
    // The change logs the watched host's text, which here reads like the default route.
    EXPECT_EQ(logged, (QStringList{QStringLiteral("网络监听开启成功！"), QStringLiteral("wifi网络连接状态!"),
                                   QStringLiteral("网络监听开启失败! ")}));
}
