#pragma once

#include <QString>

#include <optional>

namespace httplib {
struct Request;
}

// The one door of every staff route ("/dev/...", "/ops/..."), checked before routing and before the body is
// read. Loopback alone does not prove a caller to be the operator's staff: a web page open in a local browser
// reaches loopback too. So a staff request must also carry the staff key (ServerKeys::staff, the file
// "staff.key" in the data folder) in the "X-Staff-Key" header, must carry no "Origin" header (browsers send
// one with every cross-site POST) and must declare a JSON body ("Content-Type: application/json", which no
// page can send elsewhere without the server's consent).
class StaffGate
{
public:
    static constexpr const char* kKeyHeader = "X-Staff-Key";

    struct Refusal
    {
        int status;
        QString message;
    };

    static bool isStaffPath(const std::string& path);
    // Why the request may not reach a staff route; none for any other path or an admitted request.
    static std::optional<Refusal> refusal(const httplib::Request& request);
};
