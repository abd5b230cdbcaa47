/*
 * Registers application-server methods with cpp-httplib. Each path is the escaped prefix plus the
 * method name. Each handler is wrapped so that it runs under the store's writer lock, or under a
 * read access for ReadOnly registrations, and only after the request's parameters have been read.
 * A request whose parameters cannot be read gets the bad-format envelope and never reaches the
 * handler.
 */
#include "http/AppMethod.h"

#include "http/Envelope.h"
#include "store/Store.h"

#include <QRegularExpression>

#include <httplib.h>

namespace {

std::string pattern(const char* method)
{
    // cpp-httplib matches paths as regular expressions: the dots and dashes of a method are literal.
    return QRegularExpression::escape(QString::fromLatin1(AppMethod::kPrefix) + QString::fromLatin1(method))
        .toStdString();
}

httplib::Server::Handler wrap(Store& store, AppMethod::Handler handler, bool writes = true)
{
    // The store is captured by reference, so it must outlive the server's handlers.
    return
        [&store, handler = std::move(handler), writes](const httplib::Request& request, httplib::Response& response) {
            // The guard is taken before the parameters are read and lives until the lambda
            // returns, so the handler's whole answer is built inside it.
            auto guard = writes ? store.lock() : store.read();
            const auto params = RequestParams::read(request);
            if (!params) {
                Envelope::badFormat(response);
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

void AppMethod::get(httplib::Server& server, ReadOnly readOnly, const char* method, Handler handler)
{
    // Passing false makes the wrapper take store.read() instead of the writer lock.
    server.Get(pattern(method), wrap(readOnly.store, std::move(handler), false));
}

void AppMethod::post(httplib::Server& server, ReadOnly readOnly, const char* method, Handler handler)
{
    server.Post(pattern(method), wrap(readOnly.store, std::move(handler), false));
}
