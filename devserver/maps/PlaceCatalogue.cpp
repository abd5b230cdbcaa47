/*
 * Loads the demo places from a JSON array and answers keyword searches over them. fromJson keeps
 * the places in file order and refuses the whole list at the first incomplete entry; demo reads
 * the built-in resource once. search filters by city and by type prefix, puts name matches ahead
 * of address-only matches, and cuts one page from that list. The page holds pointers into the
 * catalogue.
 */
#include "maps/PlaceCatalogue.h"

#include "Console.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Strips trailing "00" pairs: "090100" becomes "0901" and "090000" becomes "09". "000000" becomes
// empty, and an empty prefix matches every code.
QString typePrefix(QString code)
{
    while (code.endsWith(QLatin1String("00")))
        code.chop(2);
    return code;
}

bool sameCity(const QString& placeCity, const QString& asked)
{
    // The asked name matches alone or with 市 appended. An asked name that already ends in 市
    // matches only a place with exactly that name.
    return placeCity == asked || placeCity == asked + QStringLiteral("市");
}

} // namespace

std::optional<PlaceCatalogue> PlaceCatalogue::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isArray()) {
        *error = QStringLiteral("not a JSON array: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    PlaceCatalogue catalogue;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        Place place;
        place.id = object[QLatin1String("id")].toString();
        place.name = object[QLatin1String("name")].toString();
        place.address = object[QLatin1String("address")].toString();
        // A missing or non-numeric coordinate defaults to 1000, outside every valid range, so the
        // check below refuses the place.
        place.lat = object[QLatin1String("lat")].toDouble(1000);
        place.lon = object[QLatin1String("lon")].toDouble(1000);
        place.typecode = object[QLatin1String("typecode")].toString();
        place.city = object[QLatin1String("city")].toString();
        place.district = object[QLatin1String("district")].toString();
        // The place number in the message is its 1-based position in the file.
        if (place.id.isEmpty() || place.name.isEmpty() || place.typecode.size() != 6 || place.lat < -90 ||
            place.lat > 90 || place.lon < -180 || place.lon > 180) {
            *error = QStringLiteral("place %1 is incomplete").arg(catalogue.m_places.size() + 1);
            return std::nullopt;
        }
        catalogue.m_places.push_back(std::move(place));
    }
    return catalogue;
}

const PlaceCatalogue& PlaceCatalogue::demo()
{
    // Built once on the first call; a read or parse failure gives an empty catalogue after
    // logging.
    static const PlaceCatalogue catalogue = [] {
        QFile file(QStringLiteral(":/devserver/places.json"));
        QString error = QStringLiteral("cannot open it");
        if (file.open(QIODevice::ReadOnly)) {
            if (auto read = fromJson(file.readAll(), &error))
                return std::move(*read);
        }
        Console::error(QStringLiteral("the demo places are unusable (%1): searches find nothing").arg(error));
        return PlaceCatalogue{};
    }();
    return catalogue;
}

PlaceCatalogue::Page PlaceCatalogue::search(const Query& query) const
{
    QStringList prefixes;
    for (const QString& code : query.types)
        prefixes.append(typePrefix(code));
    // Keywords that are only spaces act as empty and match every place.
    const QString keywords = query.keywords.trimmed();
    std::vector<const Place*> byName;
    std::vector<const Place*> byAddress;
    for (const Place& place : m_places) {
        // The city filter applies only when cityLimit is set and a city was given.
        if (query.cityLimit && !query.city.isEmpty() && !sameCity(place.city, query.city))
            continue;
        if (!prefixes.isEmpty() && std::none_of(prefixes.begin(), prefixes.end(), [&](const QString& prefix) {
                return place.typecode.startsWith(prefix);
            }))
            continue;
        // With empty keywords every place that passes the filters lands in byName, in catalogue
        // order.
        if (keywords.isEmpty() || place.name.contains(keywords, Qt::CaseInsensitive))
            byName.push_back(&place);
        else if (place.address.contains(keywords, Qt::CaseInsensitive))
            byAddress.push_back(&place);
    }
    // Appending the address-only matches after the name matches gives the result order.
    byName.insert(byName.end(), byAddress.begin(), byAddress.end());

    Page page;
    page.total = int(byName.size());
    // The index of the page's first entry, computed in 64 bits so the product cannot overflow;
    // page 3 of size 20 starts at 40.
    const qint64 first = qint64(query.page - 1) * query.size;
    // A page past the end returns no places but still reports the total. For example, with total
    // 45, page 3 of size 20 runs from 40 to min(60, 45) = 45, giving 5 places.
    if (query.page >= 1 && query.size >= 1 && first < page.total) {
        const qint64 last = std::min<qint64>(first + query.size, page.total);
        page.places.assign(byName.begin() + first, byName.begin() + last);
    }
    return page;
}
