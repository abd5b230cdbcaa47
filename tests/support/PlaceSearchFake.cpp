#include "support/PlaceSearchFake.h"

namespace platform {

void PlaceSearchFake::searchKeywords(const PlaceSearchRequest& request)
{
    m_requests.append(request);
}

PlaceSearchRequest PlaceSearchFake::takeOldest()
{
    Q_ASSERT(pendingCount() > 0);
    return m_requests.value(m_answered++);
}

void PlaceSearchFake::answer(const QList<Place>& places, int count)
{
    PlaceSearchResponse response;
    response.places = places;
    response.count = count < 0 ? int(places.size()) : count;
    deliverDone(takeOldest(), response);
}

void PlaceSearchFake::fail(const QString& error)
{
    deliverFailed(takeOldest(), error);
}

PlaceSearchFake::Installed::Installed()
{
    PlaceSearch::setFactory([this] {
        auto fake = std::make_unique<PlaceSearchFake>();
        made.append(fake.get());
        return std::unique_ptr<PlaceSearch>(std::move(fake));
    });
}

PlaceSearchFake::Installed::~Installed()
{
    PlaceSearch::setFactory({});
}

PlaceSearchFake* PlaceSearchFake::Installed::last() const
{
    return made.isEmpty() ? nullptr : made.last().data();
}

} // namespace platform
