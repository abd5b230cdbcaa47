#include "map/ClusterAnnotationDiff.h"

#include <unordered_set>

namespace {

struct ByIdentity
{
    size_t operator()(const ClusterAnnotation* marker) const { return marker->hash(); }
    bool operator()(const ClusterAnnotation* a, const ClusterAnnotation* b) const { return a == b || a->isEqual(*b); }
};
using MarkerSet = std::unordered_set<const ClusterAnnotation*, ByIdentity, ByIdentity>;

} // namespace

ClusterAnnotationDiff ClusterAnnotationDiff::between(const QList<std::shared_ptr<platform::MapAnnotation>>& onMap,
                                                     const QList<std::shared_ptr<ClusterAnnotation>>& wanted)
{
    ClusterAnnotationDiff diff;
    MarkerSet next(size_t(wanted.size()) * 2);
    for (const auto& marker : wanted)
        next.insert(marker.get());

    MarkerSet present(size_t(onMap.size()) * 2);
    for (const auto& annotation : onMap) {
        const auto* marker = dynamic_cast<const ClusterAnnotation*>(annotation.get());
        if (!marker)
            continue;
        if (next.count(marker)) {
            present.insert(marker);
            ++diff.kept;
        } else {
            diff.toRemove.append(annotation);
        }
    }
    for (const auto& marker : wanted) {
        // Inserting marks it present, so an equal later one is not added twice.
        if (present.insert(marker.get()).second)
            diff.toAdd.append(marker);
    }
    return diff;
}
