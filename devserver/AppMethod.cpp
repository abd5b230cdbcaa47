/*
 * Turns each application method into a cpp-httplib GET or POST route whose path is the prefix plus
 * the method name. Each route's handler takes the store's lock, reads the request parameters and
 * answers a bad-params envelope if they cannot be read; only then does the registered handler run,
 * still under that lock.
 */
#include "AppMethod.h"

#include "Envelope.h"
#include "Store.h"

#include <QRegularExpression>

#include <httplib.h>

namespace {

std::string pattern(const char* method)
{
    // cpp-httplib matches paths as regular expressions: the dots and dashes of a method are literal.
    return QRegularExpression::escape(QString::fromLatin1(AppMethod::kPrefix) + QString::fromLatin1(method))
        .toStdString();
}

httplib::Server::Handler wrap(Store& store, AppMethod::Handler handler)
{
    // The store is captured by reference, so it must outlive the server's routes.
    return [&store, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        // The guard is held until the lambda returns, covering both the parameter reading and the
        // handler.
        auto guard = store.lock();
        const auto params = RequestParams::read(request);
        if (!params) {
            Envelope::failure(response, Envelope::kBadParams, QStringLiteral("请求参数格式错误"));
            return;
        }
        handler(*params, request, response);
    };
}

} // namespace

void AppMethod::get(httplib::Server& server, Store& store, const char* method, Handler handler)
{
    server.Get(pattern(method), wrap(store, std::move(handler)));
}

void AppMethod::post(httplib::Server& server, Store& store, const char* method, Handler handler)
{
    server.Post(pattern(method), wrap(store, std::move(handler)));
}
