#pragma once

class Store;
namespace httplib {
class Server;
}

// Automatic deduction on ("/overage/set_auto_charging") and off ("/overage/close_auto_charging"): the
// flag of the user's wallet that the balance and password-free answers report as "isauto"/"isAuto".
// The user's own setting: the X-Token must prove the account. Either call may repeat; the flag ends
// as asked.
class AutoChargingRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
};
