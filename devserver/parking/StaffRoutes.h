#pragma once

#include <QString>

class Store;
namespace httplib {
class Server;
}

// What the operator's staff and sensors do, for tests and demos; behind StaffGate (loopback, staff key):
//   POST /dev/berth/leave   {"berthCode": "100101", "leaveTime": "yyyy-MM-dd HH:mm:ss" (optional, now)}
//       the car on the berth leaves; its running order ends (see leave).
//   POST /dev/berth/arrive  {"berthCode": "100302", "arriveTime": "yyyy-MM-dd HH:mm:ss" (optional, now)}
//       a car comes onto the empty berth (see arrive).
//   POST /dev/ledger/credit {"userCode": "13800138000", "amount": "50.00"}
//       credits the user's balance (a test credit in the ledger).
class StaffRoutes
{
public:
    static constexpr const char* kPrefix = "/dev";

    static void install(httplib::Server& server, Store& store);

    // Ends the stay on the berth at leftAt, in one transaction: a pre-bought stay that ran over its bought
    // time owes the overtime, a post-paid stay its whole fee (both as arrears); an automatic-deduction
    // stay is debited its fee, or owes it when the balance is short. The berth is empty afterwards.
    // Returns an empty text on success, else the reason.
    static QString leave(Store& store, const QString& berthCode, qint64 leftAt);
    // A car onto the empty berth at arrivedAt, not later than now: its stay can then be paid from the app.
    // Returns an empty text on success, else the reason.
    static QString arrive(Store& store, const QString& berthCode, qint64 arrivedAt);
};
