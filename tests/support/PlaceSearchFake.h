#pragma once

#include <QList>

#include "platform/PlaceSearch.h"
#include "support/InstalledFakes.h"

namespace testsupport {

using platform::Place;
using platform::PlaceSearch;
using platform::PlaceSearchRequest;

// A place search that sends nothing: it records each request and answers when the test says so.
// `PlaceSearchFake::Installed` makes PlaceSearch::create() hand out fakes while it lives.
class PlaceSearchFake : public PlaceSearch
{
    Q_OBJECT
public:
    void searchKeywords(const PlaceSearchRequest& request) override;

    QList<PlaceSearchRequest> requests() const { return m_requests; }

    // Answers the oldest unanswered request (queued, as the real client does).
    void answer(const QList<Place>& places, int count = -1);
    void fail(const QString& error);
    int pendingCount() const { return int(m_requests.size()) - m_answered; }

    using Installed = testsupport::InstalledFakes<PlaceSearch, PlaceSearchFake>;

private:
    PlaceSearchRequest takeOldest();
    QList<PlaceSearchRequest> m_requests;
    int m_answered = 0;
};

} // namespace testsupport
