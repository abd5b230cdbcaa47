#pragma once

class Store;
namespace httplib {
class Server;
}

// "/plate/add" and "/plate/delete": binding and unbinding a user's plates. The X-Token must prove the
// account; a plate is bound to one user at most, and once per user.
class PlateChangeRoutes
{
public:
    static constexpr int kMaxPlatesPerUser = 10;

    static void install(httplib::Server& server, Store& store);
};
