#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The demo places for keyword search (data/places.json, made by devserver/tools/make_citymap.py).
class PlaceCatalogue
{
public:
    struct Place
    {
        QString id;
        QString name;
        QString address;
        double lat = 0;
        double lon = 0;
        QString typecode; // six digits: two per level, "090100" a general hospital under "090000" medical
        QString city;
        QString district;
    };

    struct Query
    {
        QString keywords; // a part of the name or the address; empty: any
        QString city;     // with cityLimit: only places of this city ("澄岚" or "澄岚市"); empty: any
        bool cityLimit = false;
        QStringList types; // six-digit codes; a place matches one when its code starts with the code's
                           // leading pairs before the trailing "00" pairs; empty: any type
        int page = 1;      // from 1
        int size = 20;
    };

    struct Page
    {
        int total = 0; // places matching, over all pages
        std::vector<const Place*> places;
    };

    static std::optional<PlaceCatalogue> fromJson(const QByteArray& json, QString* error);
    static const PlaceCatalogue& demo(); // read once; empty (logged) if it cannot be read

    // Places whose name holds the keywords come before those where only the address does; then in
    // catalogue order.
    Page search(const Query& query) const;

    const std::vector<Place>& places() const { return m_places; }

private:
    std::vector<Place> m_places;
};
