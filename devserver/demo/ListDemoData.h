#pragma once

class Store;

// The demo user's history for the order lists: 48 finished orders of every kind (the table
// "order_history") and a dozen unpaid arrears orders; written once per data folder.
class ListDemoData
{
public:
    static constexpr int kHistoryRows = 48;
    static constexpr int kArrearsOrders = 12;

    static bool seed(Store& store);
};
