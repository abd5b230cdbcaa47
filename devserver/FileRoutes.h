#pragma once

class Store;
namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The file server: "/xq-file-server/upload.do" takes a multipart part "file" with its file name and
// answers {"code":"00"} or a code with "msg"; "/xq-file-server/download.do?file=NAME" gives the bytes.
// Uploads need a valid X-Token, and a name another account uploaded is not overwritten.
class FileRoutes
{
public:
    static constexpr int kMaxImageBytes = 2 * 1024 * 1024;
    static constexpr const char* kPrefix = "/xq-file-server/";

    // The answer to an upload too large to be read at all.
    static void tooLarge(httplib::Response& response);
    static bool install(httplib::Server& server, Store& store);
    // Run on every request before routing (the server has one such hook for all areas).
    static void beforeRouting(const httplib::Request& request);
};
