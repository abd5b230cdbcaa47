/*
 * Finds driving routes over a RoadNetwork and describes them as named steps with turns. The
 * constructor builds a compact edge list per node, records the first road through each node, and
 * builds a k-d tree over unit-sphere positions of the nodes that lie on roads. route snaps each
 * stop to its nearest node through that tree and joins consecutive nodes with A* shortest paths by
 * length. describe then turns the node sequence into a path, steps, distance and duration. Queries
 * are const and keep their working state in locals.
 */
#include "maps/RoadRouter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>

namespace {

// Speeds are used only for durations; the path itself is chosen by length alone.
constexpr double kMainSpeed = 40.0 / 3.6;   // m/s
constexpr double kStreetSpeed = 25.0 / 3.6; // m/s
// A bend sharper than this along one road still opens a step (a turn back at a way point).
constexpr double kSharpBend = 120.0;

// Signed change of heading in (-180, 180]: positive turns right (clockwise).
double headingChange(double from, double to)
{
    double change = std::fmod(to - from, 360.0);
    if (change <= -180.0)
        change += 360.0;
    else if (change > 180.0)
        change -= 360.0;
    return change;
}

// Places the point on the unit sphere. The straight distance between two such points grows with
// the great-circle angle, so the tree can compare them without trigonometry.
std::array<double, 3> unitOf(const GeoPoint& point)
{
    const double lat = point.lat * std::numbers::pi / 180.0;
    const double lon = point.lon * std::numbers::pi / 180.0;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Squared chord length, left unsquared-rooted for comparisons against a squared limit.
double squaredChord(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

} // namespace

// The best node so far, and how far through the earth a node may lie to be as near along its surface.
// The margin is far above the rounding of either measure, so the tree never passes over a node that the
// great-circle distance would pick; candidates are then compared by that distance alone.
struct RoadRouter::Nearest
{
    // -1 while nothing within the radius has been found.
    int node = -1;
    double metres = 0;
    double chordLimit = 0;

    explicit Nearest(double maxMetres) { setMetres(maxMetres); }
    void setMetres(double value)
    {
        metres = value;
        // The angle is arc over radius, and the chord is 2·sin(angle/2). The angle is capped at π,
        // so a radius over half the globe gives a chord of 2, the diameter. For 1000 m the angle
        // is about 1.57e-4 rad, and the chord about the same.
        const double angle = std::min(value / GeoPoint::kEarthRadius, std::numbers::pi);
        chordLimit = 2 * std::sin(angle / 2) + 1e-9;
    }
};

RoadRouter::RoadRouter(RoadNetwork network)
    : m_network(std::move(network))
{
    const size_t count = m_network.nodes.size();
    std::vector<std::vector<Edge>> adjacent(count);
    // -1 marks a node on no road.
    m_nodeRoad.assign(count, -1);
    for (const GeoPoint& node : m_network.nodes)
        m_unit.push_back(unitOf(node));
    // Edges are built only for a valid network. An invalid one leaves every node roadless, so the
    // tree is empty and no stop can be snapped.
    if (m_network.isValid()) {
        for (size_t r = 0; r < m_network.roads.size(); ++r) {
            const auto& road = m_network.roads[r];
            for (size_t i = 0; i + 1 < road.nodes.size(); ++i) {
                const int a = road.nodes[i];
                const int b = road.nodes[i + 1];
                const double length = GeoPoint::distance(m_network.nodes[size_t(a)], m_network.nodes[size_t(b)]);
                adjacent[size_t(a)].push_back({b, int(r), length});
                // A oneway road gets only the forward edge, so it is drivable from a to b only.
                if (!road.oneway)
                    adjacent[size_t(b)].push_back({a, int(r), length});
            }
            // A node shared by several roads keeps the first of them in road order. describe uses
            // this when a route has no edges.
            for (int node : road.nodes) {
                if (m_nodeRoad[size_t(node)] < 0)
                    m_nodeRoad[size_t(node)] = int(r);
            }
        }
    }
    // Node n's edges occupy [m_firstEdge[n], m_firstEdge[n+1]), and the extra last entry closes
    // the final range. For degrees 2, 0 and 1 the offsets are 0, 2, 2, 3.
    m_firstEdge.reserve(count + 1);
    for (const auto& edges : adjacent) {
        m_firstEdge.push_back(int(m_edges.size()));
        m_edges.insert(m_edges.end(), edges.begin(), edges.end());
    }
    m_firstEdge.push_back(int(m_edges.size()));

    for (size_t n = 0; n < count; ++n) {
        if (m_nodeRoad[n] >= 0) // a node on no road is nowhere to drive from
            m_tree.push_back(int(n));
    }
    m_treeAxis.assign(m_tree.size(), 0);
    // The tree is built in place in m_tree, with no child pointers.
    buildTree(0, m_tree.size());
}

// In this implicit k-d tree, a range's middle element is the split. Smaller values along the axis
// lie in [begin, middle) and larger ones in (middle, end). searchTree recomputes the same middle,
// so both must use the same formula.
void RoadRouter::buildTree(size_t begin, size_t end)
{
    if (end - begin < 2)
        return;
    // Split on the axis along which the range spreads most.
    std::array<double, 3> low = m_unit[size_t(m_tree[begin])];
    std::array<double, 3> high = low;
    for (size_t i = begin; i < end; ++i) {
        for (size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], m_unit[size_t(m_tree[i])][a]);
            high[a] = std::max(high[a], m_unit[size_t(m_tree[i])][a]);
        }
    }
    size_t axis = 0;
    for (size_t a = 1; a < 3; ++a) {
        if (high[a] - low[a] > high[axis] - low[axis])
            axis = a;
    }
    // nth_element places the median along the axis at middle, with nothing larger before it and
    // nothing smaller after it.
    const size_t middle = begin + (end - begin) / 2;
    std::nth_element(m_tree.begin() + std::ptrdiff_t(begin), m_tree.begin() + std::ptrdiff_t(middle),
                     m_tree.begin() + std::ptrdiff_t(end),
                     [&](int a, int b) { return m_unit[size_t(a)][axis] < m_unit[size_t(b)][axis]; });
    // A range of one keeps axis 0; its sub-ranges are empty, so the value does no harm.
    m_treeAxis[middle] = static_cast<unsigned char>(axis);
    buildTree(begin, middle);
    buildTree(middle + 1, end);
}

// Visits the side holding the query point first, so the best distance shrinks early and the far
// side is often pruned.
void RoadRouter::searchTree(size_t begin, size_t end, const std::array<double, 3>& unit, const GeoPoint& point,
                            Nearest* best) const
{
    if (begin >= end)
        return;
    const size_t middle = begin + (end - begin) / 2;
    const int node = m_tree[middle];
    const auto& here = m_unit[size_t(node)];
    // A cheap chord test filters candidates before the haversine distance is computed.
    if (squaredChord(unit, here) <= best->chordLimit * best->chordLimit) {
        const double d = GeoPoint::distance(point, m_network.nodes[size_t(node)]);
        // Of equally near nodes the last one wins, as it always has.
        if (d < best->metres || (d == best->metres && node > best->node)) {
            best->node = node;
            // Each better node shrinks the chord limit, which prunes more of the remaining tree.
            best->setMetres(d);
        }
    }
    // The signed offset of the query from the split along that node's axis.
    const double across = unit[m_treeAxis[middle]] - here[m_treeAxis[middle]];
    const bool belowFirst = across < 0;
    if (belowFirst)
        searchTree(begin, middle, unit, point, best);
    else
        searchTree(middle + 1, end, unit, point, best);
    // Every node beyond the split lies at least `across` away through the earth.
    if (std::fabs(across) <= best->chordLimit) {
        if (belowFirst)
            searchTree(middle + 1, end, unit, point, best);
        else
            searchTree(begin, middle, unit, point, best);
    }
}

int RoadRouter::nearestNode(const GeoPoint& point, double maxMetres) const
{
    // A negative or NaN radius finds nothing. The result is -1 when no road node lies within
    // maxMetres.
    if (!(maxMetres >= 0))
        return -1;
    Nearest best(maxMetres);
    searchTree(0, m_tree.size(), unitOf(point), point, &best);
    return best.node;
}

// Runs A* from one node to another and appends the leg to *nodes and *edgeRoads, so edgeRoads[i]
// is the road of the edge from nodes[i] to nodes[i+1]. It returns false and leaves both vectors
// unchanged when the goal is unreachable.
bool RoadRouter::shortestPath(int from, int to, std::vector<int>* nodes, std::vector<int>* edgeRoads) const
{
    const size_t count = m_network.nodes.size();
    // The straight chord through the earth never exceeds the way over its surface: a bound A* may use.
    const auto& goal = m_unit[size_t(to)];
    // Radius times chord never exceeds the way over the surface, and it meets the triangle
    // inequality, so A* may stop the first time it pops the goal.
    const auto lowerBound = [&](int node) {
        const auto& p = m_unit[size_t(node)];
        return GeoPoint::kEarthRadius *
               std::sqrt((p[0] - goal[0]) * (p[0] - goal[0]) + (p[1] - goal[1]) * (p[1] - goal[1]) +
                         (p[2] - goal[2]) * (p[2] - goal[2]));
    };
    // Infinity marks a node not reached yet.
    std::vector<double> cost(count, std::numeric_limits<double>::infinity());
    std::vector<int> previous(count, -1);
    std::vector<int> viaRoad(count, -1);
    std::vector<char> settled(count, 0);
    using Entry = std::pair<double, int>; // estimate through the node, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[size_t(from)] = 0;
    open.push({lowerBound(from), from});
    while (!open.empty()) {
        const int node = open.top().second;
        open.pop();
        // When the goal is popped, its cost is final under this bound.
        if (node == to)
            break;
        if (settled[size_t(node)])
            continue; // an older entry of a node reached more cheaply since
        settled[size_t(node)] = 1;
        const double here = cost[size_t(node)];
        for (int e = m_firstEdge[size_t(node)]; e < m_firstEdge[size_t(node) + 1]; ++e) {
            const Edge& edge = m_edges[size_t(e)];
            const double through = here + edge.length;
            if (through < cost[size_t(edge.to)]) {
                cost[size_t(edge.to)] = through;
                previous[size_t(edge.to)] = node;
                viaRoad[size_t(edge.to)] = edge.road;
                open.push({through + lowerBound(edge.to), edge.to});
            }
        }
    }
    // An infinite cost means no edge sequence leads to the goal, for example against a oneway
    // road.
    if (!std::isfinite(cost[size_t(to)]))
        return false;
    std::vector<int> legNodes;
    std::vector<int> legRoads;
    // Walks back through previous from the goal. When from equals to, the loop does nothing and
    // the leg is [from] with no roads.
    for (int node = to; node != from; node = previous[size_t(node)]) {
        legNodes.push_back(node);
        legRoads.push_back(viaRoad[size_t(node)]);
    }
    legNodes.push_back(from);
    std::reverse(legNodes.begin(), legNodes.end());
    std::reverse(legRoads.begin(), legRoads.end());
    // The leg's first node is the previous leg's last one.
    nodes->insert(nodes->end(), legNodes.begin() + (nodes->empty() ? 0 : 1), legNodes.end());
    edgeRoads->insert(edgeRoads->end(), legRoads.begin(), legRoads.end());
    return true;
}

std::optional<RoadRouter::Route> RoadRouter::route(const std::vector<GeoPoint>& stops) const
{
    // At least an origin and a destination are needed.
    if (stops.size() < 2)
        return std::nullopt;
    std::vector<int> snapped;
    for (const GeoPoint& stop : stops) {
        const int node = nearestNode(stop);
        if (node < 0)
            return std::nullopt;
        // Consecutive stops that snap to the same node merge, so a via point beside the start adds
        // no leg. If every stop snaps to one node, the result is a single node with no edges.
        if (snapped.empty() || snapped.back() != node)
            snapped.push_back(node);
    }
    // Starting nodes with the first snapped node makes each leg's insertion skip its duplicated
    // first node.
    std::vector<int> nodes{snapped.front()};
    std::vector<int> edgeRoads;
    for (size_t i = 0; i + 1 < snapped.size(); ++i) {
        if (!shortestPath(snapped[i], snapped[i + 1], &nodes, &edgeRoads))
            return std::nullopt;
    }
    return describe(nodes, edgeRoads);
}

double RoadRouter::speedOf(int road) const
{
    return m_network.roads[size_t(road)].roadClass == RoadNetwork::RoadClass::Main ? kMainSpeed : kStreetSpeed;
}

// Up to 20 degrees is straight, over 150 is a u-turn, up to 60 is slight, and the rest is a plain
// turn. For example, +90 gives "right" and -45 gives "slight-left".
QString RoadRouter::turnBetween(double from, double to)
{
    const double change = headingChange(from, to);
    const double size = std::fabs(change);
    if (size <= 20.0)
        return QStringLiteral("straight");
    if (size > 150.0)
        return QStringLiteral("u-turn");
    if (size <= 60.0)
        return change > 0 ? QStringLiteral("slight-right") : QStringLiteral("slight-left");
    return change > 0 ? QStringLiteral("right") : QStringLiteral("left");
}

RoadRouter::Route RoadRouter::describe(const std::vector<int>& nodes, const std::vector<int>& edgeRoads) const
{
    Route route;
    for (int node : nodes)
        route.path.push_back(m_network.nodes[size_t(node)]);
    // Read only for edges after the first, whose step turn is "start".
    double previousBearing = 0;
    for (size_t e = 0; e < edgeRoads.size(); ++e) {
        const GeoPoint& a = route.path[e];
        const GeoPoint& b = route.path[e + 1];
        const double bearing = GeoPoint::bearing(a, b);
        const QString& name = m_network.roads[size_t(edgeRoads[e])].name;
        // A new step opens on the first edge, on a change of road name, or on a bend of at least
        // kSharpBend degrees. Separate roads that share a name merge into one step.
        const bool opens = e == 0 || name != route.steps.back().road ||
                           std::fabs(headingChange(previousBearing, bearing)) >= kSharpBend;
        if (opens) {
            Step step;
            step.road = name;
            step.turn = e == 0 ? QStringLiteral("start") : turnBetween(previousBearing, bearing);
            step.path.push_back(a);
            route.steps.push_back(std::move(step));
        }
        Step& step = route.steps.back();
        const double length = GeoPoint::distance(a, b);
        step.distance += length;
        // Duration is length over the road's speed: 500 m on a main road (about 11.1 m/s) takes 45
        // s, and on a street (about 6.9 m/s) 72 s.
        step.duration += length / speedOf(edgeRoads[e]);
        step.path.push_back(b);
        route.distance += length;
        route.duration += length / speedOf(edgeRoads[e]);
        previousBearing = bearing;
    }
    const GeoPoint& end = route.path.back();
    // With no edges the route is one node. That node came from the tree, so it lies on a road and
    // m_nodeRoad gives a real index.
    const int lastRoad = edgeRoads.empty() ? m_nodeRoad[size_t(nodes.back())] : edgeRoads.back();
    const QString lastName = m_network.roads[size_t(lastRoad)].name;
    if (route.steps.empty()) // start and end on one node
        route.steps.push_back({lastName, 0, 0, QStringLiteral("start"), {end}});
    // The route always ends with an "arrive" step of zero length at the final point.
    route.steps.push_back({lastName, 0, 0, QStringLiteral("arrive"), {end}});
    return route;
}
