#pragma once

class Store;
namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The file server: "/xq-file-server/upload.do" takes a multipart part "file" with its file name and
// answers {"code":"00"} or a code with "msg"; "/xq-file-server/download.do?file=NAME" gives the bytes.
// Both need a valid X-Token; an upload's name must be the caller's own (Files::ownerOfName), and each
// account keeps a bounded number of files.
class FileRoutes
{
public:
    static constexpr int kMaxImageBytes = 2 * 1024 * 1024;
    // A download is sent in parts of this size, one at a time in memory.
    static constexpr long long kPartBytes = 64 * 1024;
    static constexpr const char* kPrefix = "/xq-file-server/";

    // The answer to an upload too large to be read at all.
    static void tooLarge(httplib::Response& response);
    static bool install(httplib::Server& server, Store& store);
    // Run on every request before routing (the server has one such hook for all areas).
    static void beforeRouting(const httplib::Request& request);
};
