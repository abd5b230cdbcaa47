#include "map/ClusterAnnotation.h"

#include <QHash>

ClusterAnnotation::ClusterAnnotation(const platform::Coordinate& coordinate, int count)
    : m_coordinate(coordinate)
    , m_count(count)
    , m_identity(identityText(coordinate, count))
    , m_hash(qHash(m_identity))
{}

std::shared_ptr<ClusterAnnotation> ClusterAnnotation::initWithCoordinate(const platform::Coordinate& coordinate,
                                                                         int count)
{
    return std::make_shared<ClusterAnnotation>(coordinate, count);
}

QString ClusterAnnotation::identityText(const platform::Coordinate& coordinate, int count)
{
    // QString::asprintf formats numbers in the C locale whatever the process locale is.
    return QString::asprintf("%.5F%.5F%ld", coordinate.latitude, coordinate.longitude, long(count));
}
