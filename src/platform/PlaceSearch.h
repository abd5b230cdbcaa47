#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// One keyword search of the map server's place catalogue.
struct PlaceSearchRequest
{
    QString keywords;
    QString city;                  // empty: every city
    QString types;                 // "|"-separated six-digit type codes; empty: every type
    int offset = 20;               // places per page, 1..50
    int page = 1;                  // from 1
    bool cityLimit = false;        // only places of `city`
    bool requireExtension = false; // the extended details (district, type code)
    bool requireSubPOIs = false;   // the server answers no sub-places; kept for callers that ask
    int serial = 0;                // the caller's own number for the search, handed back with its end
};

// A place as found. `distance` is the caller's own text (the search leaves it empty).
struct Place
{
    QString uid;
    QString name;
    QString address;
    QString typecode;
    QString city;
    QString district;
    float latitude = 0;
    float longitude = 0;
    QString distance;
};

struct PlaceSearchResponse
{
    int count = 0; // places matching over all pages
    QList<Place> places;
};

class PlaceSearch;

// Told of each search's end, on the main thread and never from inside searchKeywords(). Held
// weakly: a delegate that goes away first clears itself with setDelegate(nullptr).
class PlaceSearchDelegate
{
public:
    virtual ~PlaceSearchDelegate() = default;
    virtual void onPlaceSearchDone(PlaceSearch* search, const PlaceSearchRequest& request,
                                   const PlaceSearchResponse& response) = 0;
    virtual void onPlaceSearchFailed(PlaceSearch* search, const PlaceSearchRequest& request, const QString& error)
    {
        (void)search;
        (void)request;
        (void)error;
    }
};

// Keyword search client of the map server (GET <placeServer>/map/place/search). Each search ends
// exactly once, in success or failure; searches overlap freely and end in the order the server
// answers. Main thread only; an answer arriving after the client is gone is dropped.
class PlaceSearch : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<PlaceSearch>()>;

    PlaceSearch();
    ~PlaceSearch() override;

    // A new client: ours, or what the installed factory makes (tests install a fake).
    static std::unique_ptr<PlaceSearch> create();
    static void setFactory(Factory factory); // an empty factory restores ours

    PlaceSearchDelegate* delegate() const { return m_delegate; }
    void setDelegate(PlaceSearchDelegate* delegate) { m_delegate = delegate; }

    virtual void searchKeywords(const PlaceSearchRequest& request);

    // The answer body read as a response; the failure text when it is not a success.
    static bool parseResponse(const QByteArray& body, PlaceSearchResponse* response, QString* error);

protected:
    // Queued to the main thread, so a delegate never hears of a search while it is starting one.
    void deliverDone(const PlaceSearchRequest& request, const PlaceSearchResponse& response);
    void deliverFailed(const PlaceSearchRequest& request, const QString& error);

private:
    PlaceSearchDelegate* m_delegate = nullptr;
};

} // namespace platform
