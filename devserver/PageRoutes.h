#pragma once

namespace httplib {
class Server;
}

// The static web pages under "/pages/": the user agreement and the value-added services page.
class PageRoutes
{
public:
    static void install(httplib::Server& server);
};
