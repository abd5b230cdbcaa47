// Replacing the 10,000 markers of a map by a new set of 10,000 of which 1,000 are different, as the
// nearby map does on every lot answer (markers equal by an identity text; kept markers stay, new
// ones are added, gone ones removed), against a plain hash-set difference of the same identities.
// Method: the map side reads the map's markers, finds what to keep, add and remove by identity and
// applies it; the plain side takes the two identity lists and computes the two differences with
// std::unordered_set. Each call swaps between the two sets, so every call changes 1,000 markers
// each way. Interleaved rounds (31 rounds of 20 calls after 3 rounds of warm-up; the side going
// first alternates); the median of the per-round ratios and its 10th-90th percentile spread are
// printed. Target: at most 2; the program exits non-zero when it is over.
// Run: build/release/bench/bench_map_markers
#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MapBenchSupport.h"
#include "platform/Config.h"
#include "platform/MapAnnotation.h"
#include "platform/MapView.h"

using namespace platform;

namespace {

// A lot's marker: equal to another when their identity texts are equal.
class LotMarker : public MapAnnotation
{
public:
    LotMarker(double lat, double lon, int count)
        : m_coordinate{lat, lon}
        , identity(QString::asprintf("%.5F%.5F%d", lat, lon, count))
    {}
    Coordinate coordinate() const override { return m_coordinate; }

private:
    Coordinate m_coordinate;

public:
    const QString identity;
};

using Markers = QList<std::shared_ptr<MapAnnotation>>;

Markers lots(int count, int changedFrom, int changedCount, int seed)
{
    Markers markers;
    for (int i = 0; i < count; ++i) {
        const bool changed = i >= changedFrom && i < changedFrom + changedCount;
        markers.append(std::make_shared<LotMarker>(30.2 + (i % 100) * 0.001, 120.1 + (i / 100) * 0.001,
                                                   changed ? 1000 + seed : i % 50));
    }
    return markers;
}

const QString& identityOf(const std::shared_ptr<MapAnnotation>& annotation)
{
    return static_cast<const LotMarker&>(*annotation).identity;
}

void replaceOnMap(MapView& map, const Markers& incoming)
{
    const Markers current = map.annotations();
    std::unordered_map<QString, const std::shared_ptr<MapAnnotation>*> onMap;
    onMap.reserve(static_cast<std::size_t>(current.size()));
    for (const auto& annotation : current) {
        if (dynamic_cast<const LotMarker*>(annotation.get()))
            onMap.emplace(identityOf(annotation), &annotation);
    }
    std::unordered_set<QString> wanted;
    wanted.reserve(static_cast<std::size_t>(incoming.size()));
    Markers toAdd, toRemove;
    for (const auto& annotation : incoming) {
        const QString& identity = identityOf(annotation);
        if (wanted.insert(identity).second && !onMap.contains(identity))
            toAdd.append(annotation);
    }
    for (const auto& [identity, annotation] : onMap) {
        if (!wanted.contains(identity))
            toRemove.append(*annotation);
    }
    map.addAnnotations(toAdd);
    map.removeAnnotations(toRemove);
}

} // namespace

int main(int argc, char** argv)
{
    mapbench::Application app(argc, argv);
    Config::shared().setMapTiles(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));

    const Markers first = lots(10000, 4000, 1000, 1);
    const Markers second = lots(10000, 4000, 1000, 2);
    std::vector<QString> firstIds, secondIds;
    for (const auto& annotation : first)
        firstIds.push_back(identityOf(annotation));
    for (const auto& annotation : second)
        secondIds.push_back(identityOf(annotation));

    MapView map(QRect(0, 0, 414, 736));
    map.setCenterCoordinate({30.25, 120.15});
    map.setZoomLevel(16.1f);
    map.addAnnotations(first);

    bool mapHoldsFirst = true;
    bool plainHoldsFirst = true;
    std::size_t changes = 0;
    const mapbench::Ratio ratio = mapbench::compare(
        [&] {
            replaceOnMap(map, mapHoldsFirst ? second : first);
            mapHoldsFirst = !mapHoldsFirst;
        },
        [&] {
            changes = mapbench::plainDifference(plainHoldsFirst ? firstIds : secondIds,
                                                plainHoldsFirst ? secondIds : firstIds);
            plainHoldsFirst = !plainHoldsFirst;
        },
        31, 20);
    if (map.annotations().size() != 10000 || changes != 2000) {
        std::fprintf(stderr, "wrong result: %lld markers, %zu changes\n",
                     static_cast<long long>(map.annotations().size()), changes);
        return 1;
    }
    benchstats::Targets targets;
    mapbench::print(targets, "Replacing 10,000 markers by a set with 1,000 different", "map (diff and apply)",
                    "plain hash-set difference", ratio, 2.0);
    return targets.exitCode();
}
