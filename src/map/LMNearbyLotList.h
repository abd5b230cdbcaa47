#pragma once

#include <QCborMap>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <memory>

#include "map/ClusterAnnotation.h"
#include "map/LMParklotsForTAVL.h"
#include "platform/GeoMath.h"

// The nearby map's lots: one entry per lot code in the order the lots first came, a later answer
// replacing a lot's entry (so its marker follows its free count and the list stays as long as the
// lots seen). Lots without a code are told apart by position and free count.
class LMNearbyLotList
{
public:
    // Adds the lots of one answer's "data" (anything but an array adds nothing; elements that are
    // not objects are skipped), each with its distance from `user`.
    void append(const QJsonValue& data, const platform::Coordinate& user);
    void clear();

    const QList<LMParklotsForTAVL>& lots() const { return m_lots; }
    // One marker per lot, in the list's order. A lot delivered again with the same position and free
    // count keeps its marker object (carrying the newest record), so the map keeps its view.
    const QList<std::shared_ptr<ClusterAnnotation>>& annotations() const { return m_markers; }

private:
    // Adds or updates one lot of an answer (`sent` is `raw` as the container it is kept in);
    // returns its place in the list. `differs` is a place already found to hold another object.
    qsizetype take(const QJsonObject& raw, QCborMap sent, const platform::Coordinate& user, qsizetype differs);

    struct Entry
    {
        QCborMap raw; // the lot as the server last sent it
        platform::Coordinate measuredFrom;
        std::shared_ptr<ClusterAnnotation> marker;
    };
    QList<LMParklotsForTAVL> m_lots;
    QList<Entry> m_entries;
    QList<std::shared_ptr<ClusterAnnotation>> m_markers;
    QHash<QString, qsizetype> m_index;
    QList<qsizetype> m_lastOrder; // the list place of each element of the last answer (-1: skipped)
};
