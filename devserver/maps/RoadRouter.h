#pragma once

#include "maps/GeoPoint.h"
#include "maps/RoadNetwork.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// Driving routes over a road network: shortest by length (A* on great-circle distances), one-way roads
// only in their own direction. A route is cut into steps, one per stretch of road under one name, each
// opened by the manoeuvre that leads into it; the last step is a zero-length "arrive".
class RoadRouter
{
public:
    struct Step
    {
        QString road;
        double distance = 0; // metres
        double duration = 0; // seconds
        QString turn;        // start, straight, slight-left, slight-right, left, right, u-turn, arrive
        std::vector<GeoPoint> path;
    };

    struct Route
    {
        double distance = 0;
        double duration = 0;
        std::vector<GeoPoint> path;
        std::vector<Step> steps;
    };

    // Stops farther than this from every node are off the map: no route.
    static constexpr double kMaxSnapMetres = 1000.0;

    explicit RoadRouter(RoadNetwork network);

    // The node on a road nearest to a position, or -1 when none lies within maxMetres; of nodes equally
    // near, the last in the network's order.
    int nearestNode(const GeoPoint& point, double maxMetres = kMaxSnapMetres) const;

    // A route through the stops in order (start, way points, end), each snapped to its nearest node;
    // none when a stop is off the map or a leg has no path.
    std::optional<Route> route(const std::vector<GeoPoint>& stops) const;

    // The manoeuvre between a stretch ending at bearing `from` and one starting at bearing `to`.
    static QString turnBetween(double from, double to);

    const RoadNetwork& network() const { return m_network; }

private:
    struct Edge
    {
        int to;
        int road;
        double length;
    };

    // Nodes and road indices of the edges between them (edgeRoads.size() == nodes.size() - 1).
    bool shortestPath(int from, int to, std::vector<int>* nodes, std::vector<int>* edgeRoads) const;
    double speedOf(int road) const;
    struct Nearest;
    void buildTree(size_t begin, size_t end);
    void searchTree(size_t begin, size_t end, const std::array<double, 3>& unit, const GeoPoint& point,
                    Nearest* best) const;
    Route describe(const std::vector<int>& nodes, const std::vector<int>& edgeRoads) const;

    RoadNetwork m_network;
    std::vector<int> m_firstEdge; // edges of node n: m_edges[m_firstEdge[n] .. m_firstEdge[n + 1])
    std::vector<Edge> m_edges;
    std::vector<int> m_nodeRoad;               // a road through each node (-1: none)
    std::vector<std::array<double, 3>> m_unit; // each node on the unit sphere
    // The nodes on a road as a k-d tree over their unit vectors, so that snapping a stop visits a few
    // nodes near it instead of all: the middle of each range splits the rest on m_treeAxis[middle].
    std::vector<int> m_tree;
    std::vector<unsigned char> m_treeAxis;
};
