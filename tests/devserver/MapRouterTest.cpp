// The routing core on a small hand-made street plan, and the demo city's own network.
#include "maps/CityMap.h"
#include "maps/RoadRouter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <numbers>
#include <queue>
#include <random>

namespace {

// A position x metres east and y metres north of 30 N, 120 E.
GeoPoint at(double x, double y)
{
    const double metresPerDegree = GeoPoint::kEarthRadius * std::numbers::pi / 180.0;
    return {30.0 + y / metresPerDegree, 120.0 + x / (metresPerDegree * std::cos(30.0 * std::numbers::pi / 180.0))};
}

//   D(0,100) ---北路--- E(100,100) ---北路--- F(200,100)        G(0,600) --孤路-- H(100,600)
//   |  西街 bends west     ^ 中街, one way north      | 东街
//   A(0,0) ----南路---- B(100,0) -----南路----- C(200,0)
enum Node { A, B, C, D, E, F, G, H, W };

RoadNetwork plan()
{
    RoadNetwork network;
    network.nodes = {at(0, 0),     at(100, 0), at(200, 0),   at(0, 100), at(100, 100),
                     at(200, 100), at(0, 600), at(100, 600), at(-80, 50)};
    using Class = RoadNetwork::RoadClass;
    network.roads = {
        {QStringLiteral("南路"), Class::Street, false, false, {A, B, C}},
        {QStringLiteral("北路"), Class::Street, false, false, {D, E, F}},
        {QStringLiteral("西街"), Class::Street, false, false, {A, W, D}},
        {QStringLiteral("中街"), Class::Street, true, false, {B, E}},
        {QStringLiteral("东街"), Class::Street, false, false, {C, F}},
        {QStringLiteral("孤路"), Class::Main, false, false, {G, H}},
    };
    return network;
}

struct StepView
{
    QString road;
    QString turn;
    long distance;
    bool operator==(const StepView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StepView& step)
{
    return out << step.road.toStdString() << ' ' << step.turn.toStdString() << ' ' << step.distance;
}

std::vector<StepView> stepsOf(const RoadRouter::Route& route)
{
    std::vector<StepView> steps;
    for (const auto& step : route.steps)
        steps.push_back({step.road, step.turn, std::lround(step.distance)});
    return steps;
}

// Plain Dijkstra from one node to every other, written apart from the router to check it against.
std::vector<double> referenceDistances(const RoadNetwork& network, int from)
{
    std::vector<std::vector<std::pair<int, double>>> next(network.nodes.size());
    for (const auto& road : network.roads) {
        for (size_t i = 0; i + 1 < road.nodes.size(); ++i) {
            const int a = road.nodes[i];
            const int b = road.nodes[i + 1];
            const double length = GeoPoint::distance(network.nodes[size_t(a)], network.nodes[size_t(b)]);
            next[size_t(a)].push_back({b, length});
            if (!road.oneway)
                next[size_t(b)].push_back({a, length});
        }
    }
    std::vector<double> best(network.nodes.size(), std::numeric_limits<double>::infinity());
    std::priority_queue<std::pair<double, int>, std::vector<std::pair<double, int>>, std::greater<>> open;
    best[size_t(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
        const auto [d, node] = open.top();
        open.pop();
        if (d > best[size_t(node)])
            continue;
        for (const auto& [to, length] : next[size_t(node)]) {
            if (d + length < best[size_t(to)]) {
                best[size_t(to)] = d + length;
                open.push({d + length, to});
            }
        }
    }
    return best;
}

} // namespace

TEST(MapRouter, ShortestRouteTurnsAndKeepsOneWayStreets)
{
    const RoadRouter router(plan());
    const auto n = [&](Node node) { return router.network().nodes[node]; };
    struct Case
    {
        const char* name;
        std::vector<GeoPoint> stops;
        std::vector<StepView> steps;
    };
    const Case cases[] = {
        // Up the one-way street beats the long way round by the bent western street.
        {"with the one-way",
         {n(A), n(F)},
         {{"南路", "start", 100}, {"中街", "left", 100}, {"北路", "right", 100}, {"北路", "arrive", 0}}},
        // Against it the route goes round by the east: 300 m instead of 100.
        {"against the one-way",
         {n(E), n(B)},
         {{"北路", "start", 100}, {"东街", "right", 100}, {"南路", "right", 100}, {"南路", "arrive", 0}}},
        // Stops off the road snap to the nearest node: 20 m beside A and B.
        {"snapped", {at(-15, -12), at(110, 15)}, {{"南路", "start", 100}, {"南路", "arrive", 0}}},
        // A way point, then back along the same road: the turn back is a step of its own.
        {"way point and back",
         {n(B), n(C), n(B)},
         {{"南路", "start", 100}, {"南路", "u-turn", 100}, {"南路", "arrive", 0}}},
        {"no distance", {n(A), n(A)}, {{"南路", "start", 0}, {"南路", "arrive", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto route = router.route(c.stops);
        ASSERT_TRUE(route);
        EXPECT_EQ(stepsOf(*route), c.steps);
        long sum = 0;
        for (const auto& step : route->steps)
            sum += std::lround(step.distance);
        EXPECT_NEAR(route->distance, double(sum), 1.0);
        // The path runs through every step's points, each step starting where the one before ended.
        for (size_t i = 1; i < route->steps.size(); ++i)
            EXPECT_EQ(route->steps[i].path.front(), route->steps[i - 1].path.back());
        EXPECT_EQ(route->path.back(), route->steps.back().path.back());
    }

    // Streets at 25 km/h: 300 m take 43.2 s.
    EXPECT_NEAR(router.route({n(A), n(F)})->duration, 43.2, 0.1);
}

TEST(MapRouter, NoRouteBetweenUnconnectedOrOffMapPoints)
{
    const RoadRouter router(plan());
    const auto& nodes = router.network().nodes;
    EXPECT_FALSE(router.route({nodes[A], nodes[G]}));
    EXPECT_FALSE(router.route({nodes[H], nodes[C]}));
    EXPECT_FALSE(router.route({nodes[A], nodes[C], nodes[G]})); // one leg without a path spoils the route
    EXPECT_TRUE(router.route({nodes[G], nodes[H]}));
    // Farther than a kilometre from every road: nowhere to start (an app without a fix sends 0, 0).
    EXPECT_FALSE(router.route({GeoPoint{0, 0}, nodes[C]}));
    EXPECT_FALSE(router.route({nodes[A], at(0, 1700)}));
    EXPECT_FALSE(router.route({nodes[A]}));
    EXPECT_EQ(router.nearestNode(at(0, 1700)), -1);
}

TEST(MapRouter, TurnsFromBearings)
{
    struct Case
    {
        double from;
        double to;
        const char* turn;
    };
    const Case cases[] = {
        {90, 90, "straight"},    {90, 105, "straight"},    {350, 10, "straight"}, {90, 130, "slight-right"},
        {90, 50, "slight-left"}, {10, 330, "slight-left"}, {90, 180, "right"},    {90, 0, "left"},
        {10, 280, "left"},       {270, 20, "right"},       {90, 270, "u-turn"},   {0, 165, "u-turn"},
        {0, 149, "right"},       {180, 31, "left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoadRouter::turnBetween(c.from, c.to).toStdString(), c.turn) << c.from << " -> " << c.to;
}

TEST(MapRouter, DemoCityOneWayStreetsAreNotDrivenBackwards)
{
    const CityMap& city = CityMap::demo();
    const RoadRouter router(city.network);
    int oneWays = 0;
    for (const auto& road : city.network.roads) {
        if (!road.oneway)
            continue;
        ++oneWays;
        // From the second node back to the first: never along the road itself.
        const GeoPoint& first = city.network.nodes[size_t(road.nodes[0])];
        const GeoPoint& second = city.network.nodes[size_t(road.nodes[1])];
        const auto back = router.route({second, first});
        ASSERT_TRUE(back) << road.name.toStdString();
        EXPECT_GT(back->distance, 3 * GeoPoint::distance(first, second)) << road.name.toStdString();
        const auto ahead = router.route({first, second});
        ASSERT_TRUE(ahead);
        EXPECT_NEAR(ahead->distance, GeoPoint::distance(first, second), 0.5);
    }
    EXPECT_GE(oneWays, 3);
}

TEST(MapRouter, DemoCityRoutesAreTheShortest)
{
    const CityMap& city = CityMap::demo();
    const RoadRouter router(city.network);
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pick(0, city.network.nodes.size() - 1);
    for (int trial = 0; trial < 4; ++trial) {
        const int from = int(pick(random));
        const std::vector<double> best = referenceDistances(city.network, from);
        for (int k = 0; k < 10; ++k) {
            const size_t to = pick(random);
            const auto route = router.route({city.network.nodes[size_t(from)], city.network.nodes[to]});
            ASSERT_TRUE(route) << from << " -> " << to; // every street reaches every other
            EXPECT_NEAR(route->distance, best[to], 0.01) << from << " -> " << to;
        }
    }
}

namespace {

// The node a scan of every node on a road picks: the nearest within the limit, the last of equals.
int scannedNearest(const RoadNetwork& network, const GeoPoint& point, double maxMetres)
{
    std::vector<char> onRoad(network.nodes.size(), 0);
    for (const auto& road : network.roads) {
        for (int node : road.nodes)
            onRoad[size_t(node)] = 1;
    }
    int best = -1;
    double bestDistance = maxMetres;
    for (size_t n = 0; n < network.nodes.size(); ++n) {
        const double d = GeoPoint::distance(point, network.nodes[n]);
        if (onRoad[n] && d <= bestDistance) {
            bestDistance = d;
            best = int(n);
        }
    }
    return best;
}

} // namespace

TEST(MapRouter, SnappingPicksTheNodeAScanOfEveryNodePicks)
{
    const CityMap& city = CityMap::demo();
    const RoadRouter router(city.network);
    double south = 90, north = -90, west = 180, east = -180;
    for (const GeoPoint& node : city.network.nodes) {
        south = std::min(south, node.lat);
        north = std::max(north, node.lat);
        west = std::min(west, node.lon);
        east = std::max(east, node.lon);
    }
    // The city and 0.03 degrees (about 3 km) around it, so that some points lie beyond every limit.
    std::mt19937 random(29);
    std::uniform_real_distribution<double> lat(south - 0.03, north + 0.03);
    std::uniform_real_distribution<double> lon(west - 0.03, east + 0.03);
    std::uniform_int_distribution<size_t> pick(0, city.network.nodes.size() - 1);
    const double limits[] = {RoadRouter::kMaxSnapMetres, 30.0, 0.0, 1e8};
    int snapped = 0;
    for (int i = 0; i < 4000; ++i) {
        // Every fourth point on a node itself, where the distance is exactly zero.
        const GeoPoint point = i % 4 == 0 ? city.network.nodes[pick(random)] : GeoPoint{lat(random), lon(random)};
        const double limit = limits[size_t(i) % std::size(limits)];
        const int expected = scannedNearest(city.network, point, limit);
        ASSERT_EQ(router.nearestNode(point, limit), expected)
            << std::setprecision(17) << point.lat << ", " << point.lon << " within " << limit;
        snapped += expected >= 0 ? 1 : 0;
    }
    EXPECT_GT(snapped, 2000); // most points are near a road, and some are not
    EXPECT_LT(snapped, 4000);
    // Far from the city, at either pole and on the far side of the earth, nothing is near; everything is
    // within half the earth's round.
    for (const GeoPoint far : {GeoPoint{0, 0}, GeoPoint{90, 0}, GeoPoint{-90, 45}, GeoPoint{-30.27, -59.85}}) {
        EXPECT_EQ(router.nearestNode(far), -1);
        EXPECT_EQ(router.nearestNode(far, 3e7), scannedNearest(city.network, far, 3e7));
    }

    // Nodes on one spot: the last of them, and never a node on no road.
    RoadNetwork twins;
    twins.nodes = {at(0, 0), at(0, 0), at(300, 0), at(0, 0), at(5, 0)};
    twins.roads = {{QStringLiteral("甲路"), RoadNetwork::RoadClass::Street, false, false, {0, 2}},
                   {QStringLiteral("乙路"), RoadNetwork::RoadClass::Street, false, false, {2, 1}}};
    const RoadRouter twinRouter(twins);
    EXPECT_EQ(twinRouter.nearestNode(at(0, 0)), 1);
    EXPECT_EQ(twinRouter.nearestNode(at(4, 0)), 1);
    EXPECT_EQ(twinRouter.nearestNode(at(200, 0)), 2);
    EXPECT_EQ(twinRouter.nearestNode(at(0, 0), -1), -1);
    EXPECT_EQ(RoadRouter(RoadNetwork{}).nearestNode(at(0, 0)), -1);
}
