#include "map/ClusterAnnotationDiff.h"

#include <QHash>

#include <typeinfo>
#include <vector>

#include "platform/MapView.h"

namespace {

// A marker in a set by its identity; the set keeps its entries in flat spans, not a node each, and
// each entry its hash, so that probing past other entries does not read their markers.
struct ByIdentity
{
    explicit ByIdentity(const ClusterAnnotation* of)
        : marker(of)
        , hash(of->hash())
    {}
    const ClusterAnnotation* marker;
    size_t hash;
    bool operator==(const ByIdentity& other) const
    {
        return hash == other.hash && (marker == other.marker || marker->isEqual(*other.marker));
    }
};
size_t qHash(const ByIdentity& key, size_t seed = 0)
{
    return key.hash ^ seed;
}

} // namespace

ClusterAnnotationDiff ClusterAnnotationDiff::between(const QList<std::shared_ptr<platform::MapAnnotation>>& onMap,
                                                     const QList<std::shared_ptr<ClusterAnnotation>>& wanted)
{
    // Each identity wanted, with the place of its first marker (from 1). One pass over each side
    // marks which wanted markers need not be added: a later equal one, or one equal to a marker on the map.
    QHash<ByIdentity, qsizetype> first;
    first.reserve(wanted.size());
    std::vector<bool> placed(static_cast<std::size_t>(wanted.size()));
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        qsizetype& at = first[ByIdentity(wanted.at(i).get())];
        if (at == 0)
            at = i + 1;
        else
            placed[static_cast<std::size_t>(i)] = true;
    }

    ClusterAnnotationDiff diff;
    for (const auto& annotation : onMap) {
        // Markers are one class (final): its type is enough, without a search of the class tree.
        const platform::MapAnnotation* held = annotation.get();
        if (!held || typeid(*held) != typeid(ClusterAnnotation))
            continue;
        const auto found = first.constFind(ByIdentity(static_cast<const ClusterAnnotation*>(held)));
        if (found == first.cend()) {
            diff.toRemove.append(annotation);
        } else {
            placed[static_cast<std::size_t>(*found - 1)] = true;
            ++diff.kept;
        }
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (!placed[static_cast<std::size_t>(i)])
            diff.toAdd.append(wanted.at(i));
    }
    return diff;
}

ClusterAnnotationDiff ClusterAnnotationDiff::apply(platform::MapView& map,
                                                   const QList<std::shared_ptr<ClusterAnnotation>>& wanted)
{
    // The map's markers are read in place: the user's position among them is not one of ours anyway.
    ClusterAnnotationDiff diff = between(map.addedAnnotations(), wanted);
    map.addAnnotations(diff.toAdd);
    map.removeAnnotations(diff.toRemove);
    return diff;
}
