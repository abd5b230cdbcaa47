/*
 * Decides whether a request may reach a staff route. It checks in order the path prefix, a
 * loopback peer, no Origin header, the staff key, and a POST with a JSON media type; the first
 * check that fails gives the refusal.
 */
#include "http/StaffGate.h"

#include "DevServer.h"
#include "ServerKeys.h"

#include <httplib.h>

bool StaffGate::isStaffPath(const std::string& path)
{
    // rfind from 0 is a prefix test: "/dev/x" matches, but "/devx" and "/api/dev/" do not.
    return path.rfind("/dev/", 0) == 0 || path.rfind("/ops/", 0) == 0;
}

std::optional<StaffGate::Refusal> StaffGate::refusal(const httplib::Request& request)
{
    if (!isStaffPath(request.path))
        return std::nullopt;
    if (!DevServer::isLoopback(QString::fromStdString(request.remote_addr)))
        return Refusal{403, QStringLiteral("loopback clients only")};
    if (request.has_header("Origin"))
        return Refusal{403, QStringLiteral("staff routes refuse requests from web pages (Origin)")};
    if (!ServerKeys::equal(QString::fromStdString(request.get_header_value(kKeyHeader)), ServerKeys::staff()))
        return Refusal{403, QStringLiteral("staff key required: X-Staff-Key from staff.key in the data folder")};
    const std::string type = request.get_header_value("Content-Type");
    // Parameters after ';' are cut, so "application/json; charset=utf-8" passes. With no ';', find
    // gives npos and substr keeps the whole value.
    const std::string mediaType = type.substr(0, type.find(';'));
    if (request.method != "POST" || mediaType != "application/json")
        return Refusal{415, QStringLiteral("staff routes take a POST with a JSON body (application/json)")};
    return std::nullopt;
}
