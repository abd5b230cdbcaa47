#pragma once

class Store;
namespace httplib {
class Server;
}

// Starting a stay from the app: "/post/pay" (pay when the car leaves), "/auto/deduction" (the fee taken
// from the balance when the car leaves) and "/prepay/prebuy" (hours bought now). Each is one transaction:
// the order, the berth and the debit happen together or not at all. The X-Token must prove the account.
class PaymentRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
    // The demo user's payment password, bound plates and the opening balances of the ledger.
    static bool seedDemo(Store& store);
};
