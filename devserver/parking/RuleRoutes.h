#pragma once

class Store;
namespace httplib {
class Server;
}

// Section rules: "/charge_rules/berth_section_price" answers a lot (berth section) with its charging rules.
class RuleRoutes
{
public:
    static constexpr int kMaxCodeLength = 32;
    static void install(httplib::Server& server, Store& store);
};
