#pragma once

class Store;
namespace httplib {
class Server;
}

// "/plate/list": the plates the user has bound. The X-Token must prove the account.
class PlateRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
};
