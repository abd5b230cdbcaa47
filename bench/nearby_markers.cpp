// A lot answer of 10,000 lots applied to the nearby map already holding the markers of 10,000 lots, of
// which 1,000 come back with another free count, against a plain reading of the same answer followed by a
// hash-set difference. Target: at most 3 times the plain side, for the whole update and for the marker
// step alone; the program exits non-zero when either is over.
// Method: the map side is the screen's whole update from the answer's "data" to the markers
// (LMNearbyLotList::append, then the marker step): every lot of the answer compared with the one the
// list keeps, each changed lot read into a record with its distance and marker and merged by code, the
// difference with the map's markers taken by identity and applied (adds, then removes), by the same
// ClusterAnnotationDiff::apply the screen calls. The plain side starts from the same JSON answer too:
// it reads each lot's position and free count, makes its identity text, and takes both differences
// with the identities of the answer before by std::unordered_set.
// Each call swaps between the two answers, so every call changes 1,000 markers each way. An unchanged
// lot keeps the object first stored, which comes from a third answer read only for the first update:
// every comparison is between two objects of their own, as in the app, where the kept lot comes from
// an earlier answer.
// A second figure times the marker step alone (markers of the lot list, difference, apply) against the
// plain difference of identities made beforehand: the part that runs in the later turn of the loop.
// Interleaved rounds (41 rounds of 5 calls after 3 rounds of warm-up; the side going first
// alternates); the median of the per-round ratios and its 10th-90th percentile spread are printed.
// Run: build/release/bench/bench_nearby_markers
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <vector>

#include "MapBenchSupport.h"
#include "map/ClusterAnnotationDiff.h"
#include "map/LMNearbyLotList.h"
#include "platform/Config.h"
#include "platform/MapView.h"

namespace {

constexpr int kLots = 10000;
constexpr int kChanged = 1000;

double latOf(int i)
{
    return 30.2 + (i % 100) * 0.001;
}
double lonOf(int i)
{
    return 120.1 + (i / 100) * 0.001;
}
int freeOf(int i, int answer)
{
    return i >= 4000 && i < 4000 + kChanged ? 100 + answer : i % 50;
}

QJsonArray answer(int which)
{
    QJsonArray lots;
    for (int i = 0; i < kLots; ++i) {
        lots.append(QJsonObject{{QStringLiteral("sectioncode"), QStringLiteral("CL%1").arg(i)},
                                {QStringLiteral("sectionname"), QStringLiteral("停车场%1").arg(i)},
                                {QStringLiteral("seationaddress"), QStringLiteral("中心大道%1号").arg(i)},
                                {QStringLiteral("sectionprice"), QStringLiteral("3元")},
                                {QStringLiteral("lat"), latOf(i)},
                                {QStringLiteral("lng"), lonOf(i)},
                                {QStringLiteral("emptyberth"), freeOf(i, which)},
                                {QStringLiteral("berthnum"), 60}});
    }
    return lots;
}

// The plain reading of an answer: each lot's identity, from its position (kept in single precision, as
// the lot record keeps it) and its free count.
std::vector<QString> identities(const QJsonArray& lots)
{
    std::vector<QString> ids;
    ids.reserve(std::size_t(lots.size()));
    for (const QJsonValue& value : lots) {
        const QJsonObject lot = value.toObject();
        ids.push_back(ClusterAnnotation::identityText({double(float(lot.value(QLatin1StringView("lat")).toDouble())),
                                                       double(float(lot.value(QLatin1StringView("lng")).toDouble()))},
                                                      lot.value(QLatin1StringView("emptyberth")).toInt()));
    }
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    mapbench::Application app(argc, argv);
    platform::Config::shared().setMapTiles(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));

    const QJsonArray answers[2] = {answer(1), answer(2)};
    const std::vector<QString> ids[2] = {identities(answers[0]), identities(answers[1])};
    const platform::Coordinate user{30.25, 120.15};

    platform::MapView map(QRect(0, 0, 414, 736));
    map.setCenterCoordinate(user);
    map.setZoomLevel(16.1f);
    LMNearbyLotList list;
    auto update = [&](const QJsonArray& lots) {
        list.append(lots, user);
        return ClusterAnnotationDiff::apply(map, list.annotations());
    };
    const QJsonArray first = answer(1); // equal to answers[0], but objects of its own
    update(first);

    int mapHolds = 0;
    int plainHolds = 0;
    std::vector<QString> plainHeld = identities(first);
    std::size_t changes = 0;
    int lastAdded = 0;
    const mapbench::Ratio ratio = mapbench::compare(
        [&] {
            mapHolds = 1 - mapHolds;
            lastAdded = int(update(answers[mapHolds]).toAdd.size());
        },
        [&] {
            plainHolds = 1 - plainHolds;
            std::vector<QString> incoming = identities(answers[plainHolds]);
            changes = mapbench::plainDifference(plainHeld, incoming);
            plainHeld = std::move(incoming);
        },
        41, 5);
    if (map.annotations().size() != kLots || list.lots().size() != kLots || changes != 2 * kChanged ||
        lastAdded != kChanged) {
        std::fprintf(stderr, "wrong result: %lld markers, %lld lots, %zu changes, %d added\n",
                     static_cast<long long>(map.annotations().size()), static_cast<long long>(list.lots().size()),
                     changes, lastAdded);
        return 1;
    }
    benchstats::Targets targets;
    mapbench::print(targets, "A 10,000-lot answer applied to a map of 10,000 with 1,000 changed", "answer to markers",
                    "answer read, hash-set difference", ratio, 3.0);

    // The marker step alone, between the markers of the two answers.
    LMNearbyLotList lists[2];
    lists[0].append(answers[0], user);
    lists[1].append(answers[1], user);
    int stepHolds = mapHolds;
    const mapbench::Ratio step = mapbench::compare(
        [&] {
            stepHolds = 1 - stepHolds;
            ClusterAnnotationDiff::apply(map, lists[stepHolds].annotations());
        },
        [&] {
            changes = mapbench::plainDifference(ids[plainHolds], ids[1 - plainHolds]);
            plainHolds = 1 - plainHolds;
        },
        41, 5);
    mapbench::print(targets, "The marker step alone (difference and apply)", "markers to map",
                    "plain hash-set difference", step, 3.0);
    return targets.exitCode();
}
