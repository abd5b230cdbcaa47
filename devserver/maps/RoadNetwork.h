#pragma once

#include "maps/GeoPoint.h"

#include <QString>

#include <vector>

// A street network: positions, and roads as runs of node indices. Two roads meet where they share a node.
struct RoadNetwork
{
    enum class RoadClass { Main, Street };

    struct Road
    {
        QString name;
        RoadClass roadClass = RoadClass::Street;
        bool oneway = false; // drivable only in the order of its nodes
        bool bridge = false;
        std::vector<int> nodes;
    };

    std::vector<GeoPoint> nodes;
    std::vector<Road> roads;

    // Every road refers to existing nodes and has at least two of them.
    bool isValid() const
    {
        for (const Road& road : roads) {
            if (road.nodes.size() < 2)
                return false;
            for (int node : road.nodes) {
                if (node < 0 || size_t(node) >= nodes.size())
                    return false;
            }
        }
        return true;
    }
};
