#pragma once

#include "http/RequestParams.h"

#include <functional>

class Store;
namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// Registers one application-server method under "/xq-app-inf". The handler gets the parameters already
// read; a POST whose body is not a JSON object is refused before it. get() and post() run the handler as
// the store's writer (one at a time); a method registered with ReadOnly changes nothing and runs beside
// other readers, on one committed state of the store, so that it never waits behind a long call.
class AppMethod
{
public:
    using Handler =
        std::function<void(const RequestParams& params, const httplib::Request& request, httplib::Response& response)>;

    static constexpr const char* kPrefix = "/xq-app-inf";

    static void get(httplib::Server& server, Store& store, const char* method, Handler handler);
    static void post(httplib::Server& server, Store& store, const char* method, Handler handler);
    struct ReadOnly
    {
        Store& store;
    };
    static void get(httplib::Server& server, ReadOnly readOnly, const char* method, Handler handler);
    static void post(httplib::Server& server, ReadOnly readOnly, const char* method, Handler handler);
};
