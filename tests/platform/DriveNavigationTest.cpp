/*
 * These tests cover route planning through DriveManager against a scripted map server, the
 * DriveGuidance prompt logic on its own, simulated and position-driven guidance, the DriveView's
 * labels and buttons, and the installable DriveManagerFake. The Drive fixture points Config's
 * place server at the scripted server and answers every route request with kRoute. Heard records
 * each delegate callback, plus whether it came while the manager call was still running or off the
 * main thread. A test calculates a route and waits for success, optionally attaches a view, then
 * starts navigation. It moves the car with advanceSimulation or a hand-driven position source and
 * ends with stopNavi.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QUrlQuery>

#include "platform/Config.h"
#include "platform/DriveGuidance.h"
#include "platform/DriveManager.h"
#include "platform/DrivePositionSource.h"
#include "platform/DriveView.h"
#include "support/DriveManagerFake.h"
#include "support/Screenshots.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using platform::DriveGuidance;
using platform::DriveManager;
using platform::DriveRoute;
using platform::NaviPoint;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// A small hand-made route: 961 m east on 文三路, left into 学院路 for 890 m, right into 文二路 for
// 289 m, then the destination.
const QByteArray kRoute = R"({"status":"1","distance":2140,"duration":300,
  "path":[[30.27,120.15],[30.27,120.16],[30.278,120.16],[30.278,120.163]],
  "steps":[
    {"road":"文三路","distance":961,"duration":135,"turn":"start","path":[[30.27,120.15],[30.27,120.16]]},
    {"road":"学院路","distance":890,"duration":125,"turn":"left","path":[[30.27,120.16],[30.278,120.16]]},
    {"road":"文二路","distance":289,"duration":40,"turn":"right","path":[[30.278,120.16],[30.278,120.163]]},
    {"road":"","distance":0,"duration":0,"turn":"arrive","path":[[30.278,120.163]]}]})";

// The whole route, 2140 m, is spoken rounded to 2.1公里 and 300 s as 5分钟, followed by the first
// step's road.
const QString kStart = QStringLiteral("开始导航，全程2.1公里，预计用时5分钟，请沿文三路行驶");
const QString kArrival = QStringLiteral("您已到达目的地附近，本次导航结束");

// Every prompt of a drive along kRoute in small steps.
const QStringList kWholeDrive = {
    QStringLiteral("前方500米左转，进入学院路"),
    QStringLiteral("前方200米左转，进入学院路"),
    QStringLiteral("左转，进入学院路"),
    QStringLiteral("前方500米右转，进入文二路"),
    QStringLiteral("前方200米右转，进入文二路"),
    QStringLiteral("右转，进入文二路"),
    kArrival,
};

DriveRoute handMadeRoute()
{
    DriveRoute route;
    QString error;
    // A parse failure is reported as a test failure, but a default route is still returned.
    EXPECT_TRUE(DriveRoute::parse(kRoute, &route, &error)) << error.toStdString();
    return route;
}

struct Heard : platform::DriveManagerDelegate
{
    int successes = 0;
    QStringList failures;
    QStringList errors;
    QStringList prompts;
    int arrivals = 0;
    // The test sets this only around a call into the manager, so any callback arriving during that
    // call marks reentered.
    bool inside = false;
    bool reentered = false;
    bool offMainThread = false;

    // Each override calls this first through the comma operator, before recording its own data.
    void note()
    {
        reentered = reentered || inside;
        // Compares the calling thread with the application object's thread to catch callbacks from
        // worker threads.
        offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }
    void onCalculateRouteSuccess(DriveManager*) override { note(), ++successes; }
    void onCalculateRouteFailure(DriveManager*, const QString& error) override { note(), failures.append(error); }
    void onNaviError(DriveManager*, const QString& error) override { note(), errors.append(error); }
    void onSpeakPrompt(DriveManager*, const QString& text) override { note(), prompts.append(text); }
    void onArrivedDestination(DriveManager*) override { note(), ++arrivals; }
};

class Drive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Config::shared().setPlaceServer(server.url());
        server.setAnswer("/map/route/drive", ScriptedAnswer::json(kRoute));
        manager.setDelegate(&heard);
        // With an hour between simulation ticks, the timer never fires within a test.
        manager.setSimulationInterval(3600 * 1000); // the test moves the car itself
    }

    // Asks for the route and waits for it.
    void calculate()
    {
        heard.inside = true;
        ASSERT_TRUE(manager.calculateDriveRoute({NaviPoint::locationWithLatitude(30.27f, 120.15f)},
                                                {NaviPoint::locationWithLatitude(30.278f, 120.163f)}, {}, 0));
        heard.inside = false;
        // Success is expected exactly once; a duplicate callback would keep successes at 2 and
        // fail the wait.
        ASSERT_TRUE(waitUntil([&] { return heard.successes == 1; }));
    }

    ScriptedServer server;
    DriveManager manager;
    Heard heard;
};

// A position source the test moves by hand.
class HandPositions : public platform::DrivePositionSource
{
public:
    // The live flag decides whether the manager follows this source or falls back to simulating.
    explicit HandPositions(bool live)
        : m_live(live)
    {}
    bool isLive() const override { return m_live; }
    void startUpdates() override { running = true; }
    void stopUpdates() override { running = false; }
    // The live test checks prompts right after each move, so the manager must handle the signal
    // before moveTo returns.
    void moveTo(double latitude, double longitude) { emit positionUpdated(latitude, longitude); }
    bool running = false;

private:
    bool m_live;
};

} // namespace

TEST_F(Drive, RouteRequestCarriesThePointsAndAnswersTheSteps)
{
    heard.inside = true;
    // The two via points go between start and end.
    ASSERT_TRUE(manager.calculateDriveRoute(
        {NaviPoint::locationWithLatitude(30.27f, 120.15f)}, {NaviPoint::locationWithLatitude(30.278f, 120.163f)},
        {NaviPoint::locationWithLatitude(30.274f, 120.16f), NaviPoint::locationWithLatitude(30.276f, 120.16f)}, 0));
    heard.inside = false;
    ASSERT_TRUE(waitUntil([&] { return heard.successes == 1; }));
    // The success arrived after calculateDriveRoute returned and on the main thread.
    EXPECT_FALSE(heard.reentered);
    EXPECT_FALSE(heard.offMainThread);

    const QUrlQuery query(QString::fromLatin1(server.lastRequest().query));
    // Coordinates go out from float at six decimals, so the expected text is built the same way;
    // for example, 30.27f prints as 30.270000.
    auto text = [](float value) { return QString::number(double(value), 'f', 6); };
    EXPECT_EQ(query.queryItemValue(QStringLiteral("key")), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("from")), text(30.27f) + QLatin1Char(',') + text(120.15f));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("to")), text(30.278f) + QLatin1Char(',') + text(120.163f));
    // Via points are joined by '|', each one "lat,lon". FullyDecoded undoes any percent-encoding
    // of the '|' in the query.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("via"), QUrl::FullyDecoded),
              text(30.274f) + QLatin1Char(',') + text(120.16f) + QLatin1Char('|') + text(30.276f) + QLatin1Char(',') +
                  text(120.16f));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("strategy")), QStringLiteral("0"));

    const DriveRoute& route = manager.route();
    ASSERT_EQ(route.steps.size(), 4);
    EXPECT_EQ(route.steps[1].road, QStringLiteral("学院路"));
    EXPECT_EQ(route.steps[1].turn, QStringLiteral("left"));
    EXPECT_EQ(route.steps[2].length, 289);
    // Path length comes from the coordinates, about 961.6 + 889.6 + 288.8 ≈ 2140 m, not from the
    // step distances 961/890/289. stepStart holds the path length up to each step.
    EXPECT_NEAR(route.pathLength(), 961.6 + 889.6 + 288.8, 3);
    EXPECT_NEAR(route.stepStart[2], 961.6 + 889.6, 3);
}

TEST_F(Drive, RouteFailuresReachTheDelegateOnce)
{
    // A status of "0" hands its info text on as the error. A one-point path with no steps, a
    // latitude of 91, and an HTTP 500 page all count as bad data. A dropped connection is a
    // network error. A call without a start returns false and sends nothing, yet still reports
    // INVALID_PARAMS.
    const struct
    {
        ScriptedAnswer answer;
        bool withStart;
        QString error;
    } rows[] = {
        {ScriptedAnswer::json(QByteArray(R"({"status":"0","info":"NO_ROUTE"})")), true, QStringLiteral("NO_ROUTE")},
        {ScriptedAnswer::json(QByteArray(R"({"status":"0","info":"INVALID_KEY"})")), true,
         QStringLiteral("INVALID_KEY")},
        {ScriptedAnswer::json(QByteArray(R"({"status":"1","path":[[30.27,120.15]],"steps":[]})")), true,
         QStringLiteral("地图服务返回的数据有误")},
        {ScriptedAnswer::json(QByteArray(R"({"status":"1","path":[[91,0],[30,120]],"steps":[{}]})")), true,
         QStringLiteral("地图服务返回的数据有误")},
        {ScriptedAnswer::html(500), true, QStringLiteral("地图服务返回的数据有误")},
        {ScriptedAnswer::close(), true, QStringLiteral("网络连接失败，请稍后再试")},
        {ScriptedAnswer::json(kRoute), false, QStringLiteral("INVALID_PARAMS")},
    };
    for (const auto& row : rows) {
        server.setAnswer("/map/route/drive", row.answer);
        server.clearRequests();
        // A fresh recorder for each row keeps failures from one answer out of the next row's
        // counts.
        Heard local;
        manager.setDelegate(&local);
        QList<NaviPoint> starts;
        if (row.withStart)
            starts.append(NaviPoint::locationWithLatitude(30.27f, 120.15f));
        local.inside = true;
        EXPECT_EQ(manager.calculateDriveRoute(starts, {NaviPoint::locationWithLatitude(30.278f, 120.163f)}, {}, 0),
                  row.withStart);
        local.inside = false;
        ASSERT_TRUE(waitUntil([&] { return !local.failures.isEmpty(); })) << row.error.toStdString();
        // Spinning a little longer lets any second failure arrive, so the "once" check can catch
        // it.
        testsupport::spin(30);
        EXPECT_FALSE(local.reentered);
        EXPECT_EQ(local.successes, 0);
        EXPECT_EQ(local.failures, QStringList{row.error});
        // A request reaches the server exactly when a start point was given.
        EXPECT_EQ(server.requestCount() > 0, row.withStart);
    }
}

TEST(DriveGuidance, PromptsComeOnceInRouteOrderEndingInArrival)
{
    const struct
    {
        double stride; // metres the car moves between looks
        QStringList prompts;
    } rows[] = {
        {5, kWholeDrive},
        // Looks 120 m apart: the right turn is passed between two looks (at 1800 m and 1920 m).
        {120, QStringList(kWholeDrive).mid(0, 5) + QStringList{kArrival}},
        // Everything passed at once: turns behind the car are not worth saying.
        {5000, {kArrival}},
        {1400, {QStringLiteral("前方500米右转，进入文二路"), kArrival}},
    };
    for (const auto& row : rows) {
        // Each row needs a fresh guidance, because prompts already said are never said again.
        DriveGuidance guidance(handMadeRoute());
        EXPECT_EQ(guidance.startPrompt(), kStart);
        QStringList prompts;
        // The loop stops at arrival or at 10000 m. At the 1400 m stride, the looks at 0 and 1400
        // put the left turn (≈962 m) behind, so it is not said. The right turn (≈1851 m) is about
        // 451 m ahead and gets its 500 m prompt; the look at 2800 then arrives.
        for (double at = 0; !guidance.arrived() && at < 10000; at += row.stride)
            prompts += guidance.advanceTo(at);
        EXPECT_EQ(prompts, row.prompts) << "stride " << row.stride;
        // Once arrived, further progress says nothing, and the remaining distance is pinned at
        // zero.
        EXPECT_TRUE(guidance.advanceTo(100000).isEmpty());
        EXPECT_EQ(guidance.state().remaining, 0);
    }
}

TEST(DriveGuidance, TextsOfDistanceAndTime)
{
    // Short distances are spoken in metres, so 4 m says 0米 and 296 m says 300米. From about a
    // kilometre they switch to kilometres with at most one decimal: 1049 m says 1公里 and 1250 m
    // says 1.3公里.
    const std::pair<double, const char*> distances[] = {{4, "0米"},      {296, "300米"},    {995, "1公里"},
                                                        {1049, "1公里"}, {1250, "1.3公里"}, {12000, "12公里"}};
    for (const auto& [metres, text] : distances)
        EXPECT_EQ(DriveGuidance::distanceText(metres), QString::fromUtf8(text)) << metres;
    // Zero seconds still says 1分钟. 3930 s is 65.5 minutes and is spoken as 1小时6分钟.
    const std::pair<int, const char*> times[] = {{0, "1分钟"}, {300, "5分钟"}, {3600, "1小时"}, {3930, "1小时6分钟"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(DriveGuidance::durationText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST_F(Drive, SimulatedCarDrivesTheRouteEndToEnd)
{
    calculate();
    platform::DriveView view;
    view.resize(320, 568);
    manager.attachView(&view);
    // 36000 km/h is 10000 m/s, and a 2 ms tick then moves 20 m.
    manager.setSimulationSpeed(36000); // 20 m per tick
    manager.setSimulationInterval(2);

    heard.inside = true;
    manager.startGPSNavi();
    heard.inside = false;
    EXPECT_TRUE(manager.isSimulating());
    EXPECT_TRUE(heard.prompts.isEmpty()); // queued, never inside the call
    // Up to 20 s is allowed for the whole simulated drive to reach arrival.
    ASSERT_TRUE(waitUntil([&] { return heard.arrivals == 1; }, 20000));
    testsupport::spin(30);

    EXPECT_FALSE(heard.reentered);
    EXPECT_FALSE(heard.offMainThread);
    // The start prompt comes first, then every turn prompt in route order, then arrival.
    EXPECT_EQ(heard.prompts, QStringList{kStart} + kWholeDrive);
    EXPECT_TRUE(view.guidance().arrived);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("nextTurnLabel"))->text(), QStringLiteral("到达目的地"));
    manager.stopNavi();
    // Stopping hides the view's guidance panel.
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("guidancePanel"))->isVisibleTo(&view));
}

TEST_F(Drive, PromptsOnlyBetweenStartAndStop)
{
    // Without a route there is nothing to guide along: an error, never a prompt.
    heard.inside = true;
    manager.startGPSNavi();
    heard.inside = false;
    ASSERT_TRUE(waitUntil([&] { return !heard.errors.isEmpty(); }));
    // Without a route, starting reports this error asynchronously and never begins navigating.
    EXPECT_EQ(heard.errors, QStringList{QStringLiteral("尚未规划路线")});
    EXPECT_FALSE(manager.isNavigating());
    EXPECT_FALSE(heard.reentered);

    calculate();
    // Stopped before the start prompt was delivered: nothing at all.
    manager.startGPSNavi();
    // Stopping straight away drops the start prompt that was still queued.
    manager.stopNavi();
    testsupport::spin(30);
    EXPECT_TRUE(heard.prompts.isEmpty());

    manager.startGPSNavi();
    ASSERT_TRUE(waitUntil([&] { return heard.prompts.size() == 1; }));
    // 470 m at 40 km/h is 470 / 11.11 ≈ 42.3 s of simulation. That leaves the car about 492 m
    // short of the left turn, just inside the 500 m prompt.
    manager.advanceSimulation(470 / (40 / 3.6)); // 470 m at the default 40 km/h
    EXPECT_EQ(heard.prompts, (QStringList{kStart, kWholeDrive[0]}));
    manager.stopNavi();
    // After stopNavi, advancing the simulation says nothing and never arrives.
    manager.advanceSimulation(3600);
    testsupport::spin(30);
    EXPECT_EQ(heard.prompts.size(), 2);
    EXPECT_EQ(heard.arrivals, 0);

    // A new guidance starts over from the start of the route.
    manager.startGPSNavi();
    // A single hour-long step passes every turn at once, so only the start and arrival prompts
    // follow.
    manager.advanceSimulation(3600);
    ASSERT_TRUE(waitUntil([&] { return heard.arrivals == 1; }));
    EXPECT_EQ(heard.prompts.mid(2), (QStringList{kStart, kArrival}));
}

TEST_F(Drive, SimulatedCarKeepsTheConfiguredSpeed)
{
    const std::pair<const char*, double> rows[] = {{nullptr, 40}, {"72", 72}, {"12.5", 12.5},
                                                   {"fast", 40},  {"-5", 40}, {"0", 40}};
    for (const auto& [text, kmh] : rows) {
        if (text)
            qputenv("CHENGLAN_DRIVE_SPEED", text);
        else
            qunsetenv("CHENGLAN_DRIVE_SPEED");
        DriveManager local;
        local.setSimulationInterval(3600 * 1000);
        ASSERT_TRUE(local.calculateDriveRoute({NaviPoint::locationWithLatitude(30.27f, 120.15f)},
                                              {NaviPoint::locationWithLatitude(30.278f, 120.163f)}, {}, 0));
        ASSERT_TRUE(waitUntil([&] { return local.hasRoute(); }));
        platform::DriveView view;
        local.attachView(&view);
        local.startGPSNavi();
        local.advanceSimulation(10);
        // Distance travelled is the speed in km/h / 3.6 × 10 s; for example, 72 km/h covers 200 m.
        EXPECT_NEAR(view.guidance().travelled, kmh / 3.6 * 10, 0.01) << (text ? text : "unset");
    }
    qunsetenv("CHENGLAN_DRIVE_SPEED");
}

TEST_F(Drive, LiveGuidanceFollowsThePositionAndAFixedOneIsSimulated)
{
    calculate();
    HandPositions fixed(false);
    manager.setPositionSource(&fixed);
    manager.startGPSNavi();
    // A source that is not live is never started, and the manager simulates instead.
    EXPECT_TRUE(manager.isSimulating());
    EXPECT_FALSE(fixed.running);
    manager.stopNavi();

    HandPositions live(true);
    manager.setPositionSource(&live);
    manager.startGPSNavi();
    EXPECT_FALSE(manager.isSimulating());
    EXPECT_TRUE(live.running);
    ASSERT_TRUE(waitUntil([&] { return heard.prompts.size() == 1; }));

    live.moveTo(30.2701, 120.1552); // about 500 m along 文三路
    EXPECT_EQ(heard.prompts.last(), kWholeDrive[0]);
    // A fix this far from the route is not matched to it, so no prompt is said.
    live.moveTo(30.2600, 120.1580); // a kilometre off the route: not taken as progress
    EXPECT_EQ(heard.prompts.size(), 2);
    // This point is about 445 m up 学院路, about 1406 m along the route. The right turn at ≈1851 m is
    // then about 445 m ahead, and the skipped left-turn prompts stay unsaid.
    live.moveTo(30.2740, 120.1601); // half way up 学院路: the left turn is behind, the right one ahead
    EXPECT_EQ(heard.prompts.last(), QStringLiteral("前方500米右转，进入文二路"));
    EXPECT_EQ(heard.prompts.size(), 3);
    live.moveTo(30.2780, 120.1630); // there
    EXPECT_EQ(heard.prompts.last(), kArrival);
    EXPECT_EQ(heard.arrivals, 1);
    // Arrival stops the live source.
    EXPECT_FALSE(live.running);
}

TEST_F(Drive, ViewShowsGuidanceAndHandsTheCloseButtonToItsDelegate)
{
    calculate();
    struct Closer : platform::DriveViewDelegate
    {
        int closes = 0;
        void onCloseButtonClicked(platform::DriveView*) override { ++closes; }
    } closer;
    platform::DriveView view;
    view.resize(320, 568);
    view.setDelegate(&closer);
    manager.attachView(&view);
    EXPECT_EQ(view.route().path.size(), 4);
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("guidancePanel"))->isVisibleTo(&view));

    manager.startGPSNavi();
    // 700 m at 40 km/h leaves ≈262 m to the left turn, shown as 260米, and ≈1440 m to go, shown as
    // 1.4公里.
    manager.advanceSimulation(700 / (40 / 3.6));
    auto labelText = [&](const char* name) { return view.findChild<QLabel*>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(labelText("nextTurnLabel"), QStringLiteral("左转"));
    EXPECT_EQ(labelText("nextDistanceLabel"), QStringLiteral("260米"));
    EXPECT_EQ(labelText("nextRoadLabel"), QStringLiteral("进入学院路"));
    EXPECT_EQ(labelText("remainingLabel"), QStringLiteral("剩余 1.4公里  3分钟"));
    testsupport::Screenshots::save(&view, QStringLiteral("drive_view_guiding"));

    // The close button only tells the delegate, which counts one click.
    view.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_EQ(closer.closes, 1);
    // The mode button switches the view to show mode 2, which draws the whole route with the car
    // on it.
    view.findChild<QPushButton*>(QStringLiteral("modeButton"))->click();
    EXPECT_EQ(view.showMode(), 2);
    view.grab(); // paints the whole route with the car on it
    testsupport::Screenshots::save(&view, QStringLiteral("drive_view_overview"));

    // The route preview: the whole route, none of the view's own controls.
    view.setShowControls(false);
    // With controls off, both the close and mode buttons are hidden.
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("closeButton"))->isVisibleTo(&view));
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("modeButton"))->isVisibleTo(&view));
    manager.stopNavi();
    view.grab();
    testsupport::Screenshots::save(&view, QStringLiteral("drive_view_preview"));

    manager.startGPSNavi();
    // Detaching while guiding clears the view's route and guidance, and later simulation steps no
    // longer reach it.
    manager.detachView(&view);
    EXPECT_TRUE(view.route().isEmpty());
    EXPECT_FALSE(view.guidance().navigating);
    manager.advanceSimulation(60);
    EXPECT_FALSE(view.guidance().navigating);
    view.grab();
}

TEST(DriveManagerFake, RecordsRequestsAndHandsPromptsOnlyWhileGuiding)
{
    // While Installed is in scope, DriveManager::create hands out a fake, and last() returns the
    // newest one.
    testsupport::DriveManagerFake::Installed installed;
    auto manager = DriveManager::create();
    ASSERT_EQ(installed.last(), manager.get());
    Heard heard;
    manager->setDelegate(&heard);
    manager->calculateDriveRoute({NaviPoint::locationWithLatitude(1, 2)}, {NaviPoint::locationWithLatitude(3, 4)}, {},
                                 0);
    ASSERT_EQ(installed.last()->routeRequests().size(), 1);
    EXPECT_EQ(installed.last()->routeRequests().front().ends.front().latitude, 3.0f);
    installed.last()->answerRoute(handMadeRoute());
    // This prompt comes before startGPSNavi, so it must not reach the delegate.
    installed.last()->speak(QStringLiteral("不该听到"));
    ASSERT_TRUE(waitUntil([&] { return heard.successes == 1; }));
    manager->startGPSNavi();
    installed.last()->speak(QStringLiteral("前方路口左转"));
    ASSERT_TRUE(waitUntil([&] { return heard.prompts.size() == 1; }));
    testsupport::spin(20);
    // Only the prompt spoken while guiding was delivered, and only once.
    EXPECT_EQ(heard.prompts, QStringList{QStringLiteral("前方路口左转")});
    EXPECT_EQ(manager->route().steps.size(), 4);
}
