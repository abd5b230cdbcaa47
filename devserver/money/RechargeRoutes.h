#pragma once

class Store;
namespace httplib {
class Server;
}

// The payment server's recharges: a prepay per payment-app order (a pending recharge), the payment
// apps' notices that it was paid (only then is the balance credited, once), and the application
// server's list of a user's recharges.
//   POST /xq-alipay/alipay/prepay   {"userCode", "totalFee": "50.00"}  → {"data": order fields, sign}
//   POST /xq-alipay/alipay/notify   form: out_trade_no, trade_status, total_fee     → "success" / "fail"
//   POST /xq-wx/wx/app/prepay       {"userCode", "totalFee": "105"} (fen) → {"data": pay request}
//   POST /xq-wx/wx/notify           {"prepayid", "result_code"} → {"return_code": "SUCCESS" / "FAIL"}
//   GET  /xq-app-inf/blc_recharge/pagination  usercode, draw, start (page), length
class RechargeRoutes
{
public:
    static bool install(httplib::Server& server, Store& store);
};
