#pragma once

class Store;
namespace httplib {
class Server;
}

// Complaints and suggestions: "/complain" stores one with its time, "/complain/list" gives the user's
// complaints with their replies (newest first), both for the X-Token's own account. The operator's
// staff answer through "POST /ops/complain/reply", taken from loopback clients only; each new complaint
// is announced on the console as "Complaint <id> from <phone>". Also serves the more-services pages
// "/pages/receipt.html", "/pages/closed.html" and "/pages/question.html".
class ComplainRoutes
{
public:
    static constexpr int kMaxContent = 200;  // UTF-16 units, as the app counts
    static constexpr int kMaxReply = 500;    // UTF-16 units
    static constexpr int kMaxPerUser = 1000; // stored complaints per account
    static constexpr int kMaxTitle = 20;

    static bool install(httplib::Server& server, Store& store);
};
