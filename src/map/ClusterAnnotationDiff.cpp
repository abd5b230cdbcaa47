#include "map/ClusterAnnotationDiff.h"

#include <QSet>

namespace {

// A marker in a set by its identity; the set keeps its entries in flat spans, not a node each.
struct ByIdentity
{
    const ClusterAnnotation* marker;
    bool operator==(const ByIdentity& other) const { return marker == other.marker || marker->isEqual(*other.marker); }
};
size_t qHash(const ByIdentity& key, size_t seed = 0)
{
    return key.marker->hash() ^ seed;
}
using MarkerSet = QSet<ByIdentity>;

} // namespace

ClusterAnnotationDiff ClusterAnnotationDiff::between(const QList<std::shared_ptr<platform::MapAnnotation>>& onMap,
                                                     const QList<std::shared_ptr<ClusterAnnotation>>& wanted)
{
    ClusterAnnotationDiff diff;
    MarkerSet next;
    next.reserve(wanted.size());
    for (const auto& marker : wanted)
        next.insert({marker.get()});

    MarkerSet present;
    present.reserve(onMap.size());
    for (const auto& annotation : onMap) {
        const auto* marker = dynamic_cast<const ClusterAnnotation*>(annotation.get());
        if (!marker)
            continue;
        if (next.contains({marker})) {
            present.insert({marker});
            ++diff.kept;
        } else {
            diff.toRemove.append(annotation);
        }
    }
    for (const auto& marker : wanted) {
        // Inserting marks it present, so an equal later one is not added twice.
        const qsizetype before = present.size();
        present.insert({marker.get()});
        if (present.size() != before)
            diff.toAdd.append(marker);
    }
    return diff;
}
