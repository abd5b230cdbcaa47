#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "map/LMParklotsForTAVL.h"
#include "platform/MapAnnotation.h"

// A lot's marker on the nearby map: its position and free berths. Two markers are the same marker when
// their identity texts match (position to five decimals and the free count), so a lot delivered again
// unchanged keeps its marker and view.
class ClusterAnnotation final : public platform::MapAnnotation
{
public:
    ClusterAnnotation(const platform::Coordinate& coordinate, int count);
    static std::shared_ptr<ClusterAnnotation> initWithCoordinate(const platform::Coordinate& coordinate, int count);

    platform::Coordinate coordinate() const override { return m_coordinate; }
    int count() const { return m_count; }

    const LMParklotsForTAVL& park() const { return m_park; }
    void setPark(const LMParklotsForTAVL& park) { m_park = park; }

    // "%.5F%.5F%ld" of latitude, longitude and count, without the locale.
    const QString& identity() const { return m_identity; }
    size_t hash() const { return m_hash; }
    bool isEqual(const ClusterAnnotation& other) const
    {
        return m_hash == other.m_hash && m_identity == other.m_identity;
    }

    static QString identityText(const platform::Coordinate& coordinate, int count);

private:
    // What a set of markers reads first, beside the object's type.
    size_t m_hash = 0;
    QString m_identity;
    platform::Coordinate m_coordinate;
    int m_count = 0;
    LMParklotsForTAVL m_park;

public:
    QList<QString> pois; // kept for callers; nothing fills it
};
