#pragma once

class Store;
namespace httplib {
class Server;
}

// "/user/change": a new nickname or a new avatar name for the account that the X-Token proves. The
// avatar must be a file that account uploaded to the file server.
class UserChangeRoutes
{
public:
    static constexpr int kMaxNickname = 12; // UTF-16 units, as the app cuts them

    static void install(httplib::Server& server, Store& store);
};
