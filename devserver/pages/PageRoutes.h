#pragma once

#include <string>

namespace httplib {
class Server;
}

// The static web pages under "/pages/": the user agreement, the value-added services page and the
// explanation of quick park's pay styles.
class PageRoutes
{
public:
    static void install(httplib::Server& server);
    // A whole page of ours: the title as heading and the given HTML body.
    static std::string page(const char* title, const char* body);
};
