#pragma once

class Store;
namespace httplib {
class Server;
}

// Berth queries: "/charge_rules/berth_price" answers one berth with its stay and charging rules.
class ParkingRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
};
