#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

#include "parking/Orders.h"

class RateLimit;
class Store;
namespace httplib {
class Server;
}

// Money for stays already under way or ended: "/payment/arrearpayment" pays listed arrears orders from the
// payer's wallet, "/prepay/renew" buys further hours for a running pre-bought stay. Each is one
// transaction (the debits and the orders together), nothing is paid twice, and a refusal leaves every
// balance and order as it was. The X-Token must prove the paying account. Paying another's arrears tells
// whether an order is his, so it takes a turn of the arrears searches (ArrearsListRoutes).
//
// Loopback only, for tests and demos (as the staff routes):
//   POST /dev/order/record {"recordId": "12"}: the order as the order lists deliver it.
class ArrearsRoutes
{
public:
    static bool install(httplib::Server& server, Store& store, RateLimit& searches);

    // One order as the order lists deliver it (a row of the running-order and arrears lists).
    static QJsonObject orderRecord(Store& store, const Orders::Order& order);
};
