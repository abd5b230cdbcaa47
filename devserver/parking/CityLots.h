#pragma once

#include <QJsonArray>

class Store;
namespace httplib {
class Server;
}

// The lots of the whole demo city and "/sys_section/get_list", which answers the lots around a point,
// nearest first, with their free berths as stays start and end.
class CityLots
{
public:
    static constexpr double kRadiusMetres = 5000; // lots farther from the point are not listed
    static constexpr int kMaxLots = 100;

    // Seeds the city's lots once and registers the method.
    static bool install(httplib::Server& server, Store& store);

    // The lots within kRadiusMetres of the point in the answer's form, nearest first.
    static QJsonArray around(Store& store, double lat, double lng);
};
