#pragma once

class RateLimit;
class Store;
namespace httplib {
class Server;
}

// "/traarrears/recordlist": the arrears still owed, newest first, of a phone number ("usercode") or of a
// plate ("plate"), a page at a time ("start" is the page number, "length" its size, at most 1000). Any
// signed-in user may look up anyone's arrears, so that he can pay them for the owner: another's rows carry
// the stay and its amount, nothing that names the owner; the caller's own rows carry his "usercode" and
// "userid". One account may search kSearchBurst times at once, then once every kSearchEveryMs; the searches'
// turns are shared with every other call that tells whose arrears an order is (the proxy arrears payment).
class ArrearsListRoutes
{
public:
    static constexpr int kMaxPageLength = 1000;
    static constexpr int kSearchBurst = 30;
    static constexpr int kSearchEveryMs = 2000;
    static constexpr const char* kTooOften = "查询过于频繁，请稍后再试";
    static bool install(httplib::Server& server, Store& store, RateLimit& searches);
};
