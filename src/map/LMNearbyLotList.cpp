#include "map/LMNearbyLotList.h"

#include <QJsonArray>
#include <QJsonObject>

#include "map/LMNearbyPageViewController.h"
#include "services/LMTool.h"
#include "services/ValueText.h"

namespace {

// Everything the server sent of a lot (the distance is the list's own).
bool sameLot(const LMParklotsForTAVL& a, const LMParklotsForTAVL& b)
{
    return a.emptyNum == b.emptyNum && a.lat == b.lat && a.lon == b.lon && a.totalNum == b.totalNum &&
           a.code == b.code && a.curPrice == b.curPrice && a.name == b.name && a.address == b.address;
}

} // namespace

void LMNearbyLotList::append(const QJsonValue& data, const platform::Coordinate& user)
{
    const QJsonArray elements = data.toArray();
    const LMTool& tool = LMTool::sharedServer();
    for (const QJsonValue& element : elements) {
        if (!element.isObject())
            continue;
        LMParklotsForTAVL lot = LMParklotsForTAVL::initWithData(element.toObject());
        const bool coded = !tool.checkStringisNULL(lot.code);
        const QString codeText = coded ? ValueText::text(lot.code) : QString();
        auto found = coded ? m_index.constFind(codeText) : m_index.constEnd();
        // Most lots come back as they were, seen from the same place: their record and marker stay.
        if (found != m_index.constEnd() && m_entries.at(*found).measuredFrom == user && sameLot(m_lots.at(*found), lot))
            continue;
        lot.setDistance(LMNearbyPageViewController::distanceText(user, {double(lot.lat), double(lot.lon)}));
        auto marker = ClusterAnnotation::initWithCoordinate({double(lot.lat), double(lot.lon)}, lot.emptyNum);
        marker->setPark(lot);
        if (!coded)
            found = m_index.constFind(QStringLiteral("@") + marker->identity());
        if (found == m_index.constEnd()) {
            m_index.insert(coded ? codeText : QStringLiteral("@") + marker->identity(), m_lots.size());
            m_lots.append(std::move(lot));
            m_markers.append(marker);
            m_entries.append(Entry{user, std::move(marker)});
            continue;
        }
        Entry& entry = m_entries[*found];
        // Same position and count: the marker on the map stays, carrying the newest record.
        if (entry.marker->isEqual(*marker))
            entry.marker->setPark(lot);
        else
            entry.marker = std::move(marker);
        entry.measuredFrom = user;
        m_markers[*found] = entry.marker;
        m_lots[*found] = std::move(lot);
    }
}

void LMNearbyLotList::clear()
{
    m_lots.clear();
    m_markers.clear();
    m_entries.clear();
    m_index.clear();
}
