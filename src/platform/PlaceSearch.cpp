/*
 * Validates a keyword search, builds its GET query for the map server and reads the answer with
 * parseResponse(). Every outcome, a rejected request included, reaches the delegate through a
 * queued call. A factory hook lets create() return another PlaceSearch, and parseResponse() is
 * static so an answer body can be read without a client.
 */
#include "platform/PlaceSearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/PlaceSearchWire.h"

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcPlaceSearch, "chenglan.placesearch")

PlaceSearch::Factory& factory()
{
    static PlaceSearch::Factory instance;
    return instance;
}

QString checkRequest(const PlaceSearchRequest& request)
{
    // Types must be empty or six-digit codes joined by bars, e.g. 050000|060100; such a list, a
    // page below 1 or a size outside 1..50 is rejected.
    static const QRegularExpression typeList(QStringLiteral("^(\\d{6}(\\|\\d{6})*)?$"));
    if (request.page < 1 || request.offset < 1 || request.offset > 50 || !typeList.match(request.types).hasMatch())
        return mapWire::invalidParams();
    // A search needs keyword text or types; whitespace-only keywords with no types fail.
    if (request.keywords.trimmed().isEmpty() && request.types.isEmpty())
        return mapWire::invalidParams();
    return {};
}

Place placeFrom(const QJsonObject& item)
{
    Place place;
    place.uid = item.value(QStringLiteral("id")).toString();
    place.name = item.value(QStringLiteral("name")).toString();
    place.address = item.value(QStringLiteral("address")).toString();
    place.typecode = item.value(QStringLiteral("typecode")).toString();
    place.city = item.value(QStringLiteral("city")).toString();
    place.district = item.value(QStringLiteral("district")).toString();
    // A missing or non-numeric coordinate reads as 0.
    place.latitude = static_cast<float>(item.value(QStringLiteral("lat")).toDouble());
    place.longitude = static_cast<float>(item.value(QStringLiteral("lon")).toDouble());
    return place;
}

} // namespace

PlaceSearch::PlaceSearch() = default;
PlaceSearch::~PlaceSearch() = default;

std::unique_ptr<PlaceSearch> PlaceSearch::create()
{
    // An installed factory is used; an empty one falls back to a plain PlaceSearch.
    if (factory())
        return factory()();
    return std::make_unique<PlaceSearch>();
}

void PlaceSearch::setFactory(Factory value)
{
    factory() = std::move(value);
}

void PlaceSearch::searchKeywords(const PlaceSearchRequest& request)
{
    const QString invalid = checkRequest(request);
    if (!invalid.isEmpty()) {
        deliverFailed(request, invalid);
        return;
    }
    QByteArray query = mapWire::keyQuery();
    // Each value is percent-encoded so bars in types and spaces in keywords survive, e.g. a bar
    // becomes %7C.
    query += "&keywords=" + QUrl::toPercentEncoding(request.keywords);
    query += "&city=" + QUrl::toPercentEncoding(request.city);
    query += "&types=" + QUrl::toPercentEncoding(request.types);
    query += "&page=" + QByteArray::number(request.page);
    query += "&size=" + QByteArray::number(request.offset);
    query += request.cityLimit ? "&citylimit=1" : "&citylimit=0";
    query += request.requireExtension ? "&extensions=all" : "&extensions=base";
    // fromEncoded takes the query as already encoded instead of encoding it again.
    const QUrl url = QUrl::fromEncoded(Config::shared().placeServer().toUtf8() + "/map/place/search?" + query);
    qCDebug(lcPlaceSearch) << "search page" << request.page;
    // The map host is not the application server: none of the client's kept headers (the login token).
    HttpClient::shared().getPage(
        url,
        [this, request](const HttpReply& reply) {
            // The request was captured by value, so its serial comes back unchanged with the
            // result.
            PlaceSearchResponse response;
            QString error;
            if (!reply.answered)
                error = mapWire::noAnswer();
            else if (parseResponse(reply.body, &response, &error))
                return deliverDone(request, response);
            // Reached for no answer or a failed parse, with error set by either.
            qCInfo(lcPlaceSearch) << "search failed:" << error;
            deliverFailed(request, error);
        },
        this);
}

bool PlaceSearch::parseResponse(const QByteArray& body, PlaceSearchResponse* response, QString* error)
{
    QJsonObject root;
    if (!mapWire::readAnswer(body, &root, error))
        return false;
    const QJsonValue places = root.value(QStringLiteral("places"));
    // A missing places key reads as no places, but any other non-array value is an error.
    if (!places.isArray() && !places.isUndefined()) {
        *error = mapWire::badAnswer();
        return false;
    }
    response->places.clear();
    for (const QJsonValue& item : places.toArray()) {
        if (item.isObject())
            response->places.append(placeFrom(item.toObject()));
    }
    // count never drops below the places received; e.g. total 0 with 3 places gives 3, and a
    // missing total reads as 0.
    response->count = qMax(root.value(QStringLiteral("total")).toInt(), int(response->places.size()));
    return true;
}

void PlaceSearch::deliverDone(const PlaceSearchRequest& request, const PlaceSearchResponse& response)
{
    // Queued even on the main thread, so the delegate hears only after searchKeywords() returns;
    // the delegate is read at delivery, so one cleared in the meantime hears nothing.
    QMetaObject::invokeMethod(
        this,
        [this, request, response] {
            if (m_delegate)
                m_delegate->onPlaceSearchDone(this, request, response);
        },
        Qt::QueuedConnection);
}

void PlaceSearch::deliverFailed(const PlaceSearchRequest& request, const QString& error)
{
    // The same queued path as deliverDone, used for rejected requests and for network or parse
    // failures.
    QMetaObject::invokeMethod(
        this,
        [this, request, error] {
            if (m_delegate)
                m_delegate->onPlaceSearchFailed(this, request, error);
        },
        Qt::QueuedConnection);
}

} // namespace platform
