#pragma once

#include "RequestParams.h"

#include <functional>

class Store;
namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// Registers one application-server method under "/xq-app-inf". The handler runs with the store locked
// and gets the parameters already read; a POST whose body is not a JSON object is refused before it.
class AppMethod
{
public:
    using Handler =
        std::function<void(const RequestParams& params, const httplib::Request& request, httplib::Response& response)>;

    static constexpr const char* kPrefix = "/xq-app-inf";

    static void get(httplib::Server& server, Store& store, const char* method, Handler handler);
    static void post(httplib::Server& server, Store& store, const char* method, Handler handler);
};
