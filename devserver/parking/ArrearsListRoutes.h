#pragma once

class Store;
namespace httplib {
class Server;
}

// "/traarrears/recordlist": the arrears still owed, newest first, of a phone number ("usercode") or of a
// plate ("plate"), a page at a time ("start" is the page number, "length" its size, at most 1000). Any
// signed-in user may look up anyone's arrears, so that he can pay them for the owner; each row carries the
// owner's "userid" beside the order as the order lists deliver it.
class ArrearsListRoutes
{
public:
    static constexpr int kMaxPageLength = 1000;
    static bool install(httplib::Server& server, Store& store);
};
