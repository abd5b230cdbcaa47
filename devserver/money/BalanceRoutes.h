#pragma once

class Store;
namespace httplib {
class Server;
}

// The user's balance ("/overage/detail_money") and password-free state ("/overage/get_no_pay_money").
// Both are the user's own money matters: the X-Token must prove the account asked about.
class BalanceRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
};
