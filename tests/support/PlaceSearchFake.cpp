/*
 * Records each keyword search without sending it and answers the requests strictly in order of
 * arrival. m_answered counts the ones already answered, so each answer or failure goes to the
 * oldest pending request.
 */
#include "support/PlaceSearchFake.h"

using namespace platform;

namespace testsupport {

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
    // A negative count, the default, reports the number of places given: three places with -1
    // report 3.
    response.count = count < 0 ? int(places.size()) : count;
    deliverDone(takeOldest(), response);
}

void PlaceSearchFake::fail(const QString& error)
{
    deliverFailed(takeOldest(), error);
}

} // namespace testsupport
