#pragma once

class Store;
namespace httplib {
class Server;
}

// Login (by password or SMS code), registration, the SMS-code requests, the login-password change and
// reset, and the user detail.
class UserRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
};
