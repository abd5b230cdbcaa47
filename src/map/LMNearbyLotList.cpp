#include "map/LMNearbyLotList.h"

#include <QCborMap>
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

// The same object sent again. Compared as the container a JSON object is kept in, element by element,
// which is cheaper than comparing them as JSON values; it is also stricter (3 and 3.0 differ), and a
// lot that differs only so is read again, as any changed lot is.
bool sameObject(const QCborMap& kept, const QCborMap& sent)
{
    return kept.compare(sent) == 0;
}

} // namespace

void LMNearbyLotList::append(const QJsonValue& data, const platform::Coordinate& user)
{
    const QJsonArray elements = data.toArray();
    m_lots.reserve(m_lots.size() + elements.size());
    m_entries.reserve(m_entries.size() + elements.size());
    m_markers.reserve(m_markers.size() + elements.size());
    m_index.reserve(m_index.size() + elements.size());
    QList<qsizetype> order;
    order.reserve(elements.size());
    // Elements are read through the array (no copy of each value): every copy of an object changes its
    // count of owners, a locked write to memory that no other read may pass.
    for (auto element = elements.constBegin(); element != elements.constEnd(); ++element) {
        if (element->type() != QJsonValue::Object) {
            order.append(-1);
            continue;
        }
        QCborMap sent = QCborMap::fromJsonObject(element->toObject());
        // An answer from the same place mostly repeats the last one in the same order: the lot at this
        // place last time is tried first, and an unchanged lot is neither looked up nor read again.
        qsizetype guess = order.size() < m_lastOrder.size() ? m_lastOrder.at(order.size()) : -1;
        if (guess >= 0 && m_entries.at(guess).measuredFrom == user) {
            if (sameObject(m_entries.at(guess).raw, sent)) {
                order.append(guess);
                continue;
            }
        } else {
            guess = -1;
        }
        order.append(take(element->toObject(), std::move(sent), user, guess));
    }
    m_lastOrder = std::move(order);
}

qsizetype LMNearbyLotList::take(const QJsonObject& raw, QCborMap sent, const platform::Coordinate& user,
                                qsizetype differs)
{
    const QJsonValue code = raw.value(QLatin1StringView("sectioncode"));
    const bool coded = !LMTool::sharedServer().checkStringisNULL(code);
    const QString codeText = coded ? ValueText::text(code) : QString();
    auto found = coded ? m_index.constFind(codeText) : m_index.constEnd();
    // Most lots come back as they were, seen from the same place: their record and marker stay.
    // The object sent is compared first, so an unchanged lot is not read into a record at all.
    const bool measuredHere = found != m_index.constEnd() && m_entries.at(*found).measuredFrom == user;
    if (measuredHere && *found != differs && sameObject(m_entries.at(*found).raw, sent))
        return *found;
    LMParklotsForTAVL lot = LMParklotsForTAVL::initWithData(raw);
    if (measuredHere && sameLot(m_lots.at(*found), lot)) {
        m_entries[*found].raw = std::move(sent);
        return *found;
    }
    // A lot that stayed where it was, seen from the same place, keeps its distance.
    if (measuredHere && m_lots.at(*found).lat == lot.lat && m_lots.at(*found).lon == lot.lon)
        lot.setDistance(m_lots.at(*found).distance);
    else
        lot.setDistance(LMNearbyPageViewController::distanceText(user, {double(lot.lat), double(lot.lon)}));
    auto marker = ClusterAnnotation::initWithCoordinate({double(lot.lat), double(lot.lon)}, lot.emptyNum);
    marker->setPark(lot);
    if (!coded)
        found = m_index.constFind(QStringLiteral("@") + marker->identity());
    if (found == m_index.constEnd()) {
        const qsizetype at = m_lots.size();
        m_index.insert(coded ? codeText : QStringLiteral("@") + marker->identity(), at);
        m_lots.append(std::move(lot));
        m_markers.append(marker);
        m_entries.append(Entry{std::move(sent), user, std::move(marker)});
        return at;
    }
    Entry& entry = m_entries[*found];
    // Same position and count: the marker on the map stays, carrying the newest record.
    if (entry.marker->isEqual(*marker))
        entry.marker->setPark(lot);
    else
        entry.marker = std::move(marker);
    entry.measuredFrom = user;
    entry.raw = std::move(sent);
    m_markers[*found] = entry.marker;
    m_lots[*found] = std::move(lot);
    return *found;
}

void LMNearbyLotList::clear()
{
    m_lots.clear();
    m_markers.clear();
    m_entries.clear();
    m_index.clear();
    m_lastOrder.clear();
}
