#include "map/LMNearbyLotList.h"

#include <QJsonArray>

#include "map/LMNearbyPageViewController.h"
#include "services/LMTool.h"
#include "services/ValueText.h"

void LMNearbyLotList::append(const QJsonValue& data, const platform::Coordinate& user)
{
    const QJsonArray elements = data.toArray();
    const LMTool& tool = LMTool::sharedServer();
    for (const QJsonValue& element : elements) {
        if (!element.isObject())
            continue;
        LMParklotsForTAVL lot = LMParklotsForTAVL::initWithData(element.toObject());
        lot.setDistance(LMNearbyPageViewController::distanceText(user, {double(lot.lat), double(lot.lon)}));
        auto marker = ClusterAnnotation::initWithCoordinate({double(lot.lat), double(lot.lon)}, lot.emptyNum);
        const QString key =
            tool.checkStringisNULL(lot.code) ? QStringLiteral("@") + marker->identity() : ValueText::text(lot.code);
        const auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) {
            marker->setPark(lot);
            m_index.insert(key, m_lots.size());
            m_lots.append(std::move(lot));
            m_markers.append(std::move(marker));
            continue;
        }
        std::shared_ptr<ClusterAnnotation>& held = m_markers[*found];
        if (held->isEqual(*marker))
            held->setPark(lot);
        else
            (held = std::move(marker))->setPark(lot);
        m_lots[*found] = std::move(lot);
    }
}

void LMNearbyLotList::clear()
{
    m_lots.clear();
    m_markers.clear();
    m_index.clear();
}
