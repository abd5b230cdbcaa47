#pragma once

class Store;
namespace httplib {
class Server;
}

// The payment password ("/user/set_pay_psw" once, "/user/change_pay_psw" with the old one) and the
// password-free limit: the offered limits ("/sys_dictionary/dic_list"), switching password-free payment
// off ("/overage/close_no_pay"), choosing an offered limit ("/overage/set_no_pay") or a limit of one's
// own ("/overage/custom_no_pay"), the last two only with the payment password. The limit is the wallet's
// password-free state that every payment checks. Each call changes the caller's own account, so the
// X-Token must prove it; passwords are never logged nor sent back.
class PayPasswordRoutes
{
public:
    static constexpr const char* kFreeLimitsName = "MEB_OVERAGE_FREE_SECRET_VALUE";
    static constexpr int kMaxCustomYuan = 1000; // the highest limit of one's own, whole yuan

    static bool install(httplib::Server& server, Store& store);
};
