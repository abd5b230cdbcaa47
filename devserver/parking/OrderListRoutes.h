#pragma once

class Store;
namespace httplib {
class Server;
}

// The order lists of one user, page by page ("start" the page number from 0, "length" the page size, at
// most 1000; "iTotalRecords" the count of all rows):
//   GET /traarrears/orderrecordlist: running orders (to renew), newest first;
//   GET /traacom/orderlist: finished payments, newest first: each payment of the ledger that belongs to an
//       order (pre-buy 0, post-paid fee 1, renewal 3, overtime arrears 4, automatic deduction 5) and the
//       demo history (which also holds refunds, 2, and other kinds);
//   GET /consume/total ("phoneNum"): "consume" all paid so far and "sum" the balance, yuan texts.
// Each checks the X-Token against the user it reads.
class OrderListRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
};
