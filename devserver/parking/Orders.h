#pragma once

#include <QList>
#include <QString>

#include <optional>

class Store;

// Parking orders: one per stay that a driver started from the app. A running order sits on its berth until
// the car leaves; then it is finished, or it carries arrears (overtime of a pre-bought stay, the fee of a
// post-paid stay, an automatic deduction the balance could not cover).
class Orders
{
public:
    // "applytype": how the stay was bought.
    static constexpr int kPreBuy = 0;
    static constexpr int kPostPay = 2;
    static constexpr int kAutoDeduction = 6;
    // "orderstatus".
    static constexpr int kRunning = 0;
    static constexpr int kArrears = 4;
    static constexpr int kFinished = 5;

    struct Order
    {
        qint64 id = 0; // also the parking record id ("recordid")
        QString ocode;
        QString usercode;
        QString berthCode;
        QString sectionCode;
        QString plate;
        int applytype = kPreBuy;
        int status = kRunning;
        qint64 enteredAt = 0;      // seconds since 1970
        qint64 leftAt = 0;         // 0 while the car is there
        qint64 paidUntil = 0;      // pre-buy: the end of the bought time; 0 otherwise
        qint64 prepaidMinutes = 0; // bought minutes
        qint64 paidFen = 0;        // paid so far (pre-buy, deduction, renewals)
        qint64 arrearsFen = 0;     // still owed
        QString startCharge;       // billing start as the app sent it
        qint64 createdAt = 0;
    };

    // "applyactualduration" of a pre-buy or renewal: whole hours in minutes, digits only, at most
    // maxMinutes; none otherwise.
    static std::optional<qint64> boughtMinutes(const QString& text, qint64 maxMinutes);
    // The minutes a finished stay's own fee pays for: the overtime past the bought time of a pre-buy, the
    // whole stay otherwise.
    static qint64 owedMinutes(const Order& order);

    // The order running on the berth, if any.
    static std::optional<Order> running(Store& store, const QString& berthCode);
    static std::optional<Order> byId(Store& store, qint64 id);
    // One page of the user's orders in a status, newest first, and how many there are in all.
    static QList<Order> ofUser(Store& store, const QString& usercode, int status, qint64 offset, int limit);
    static qint64 countOfUser(Store& store, const QString& usercode, int status);

    // The section of a berth; empty when there is no such berth.
    static QString sectionOf(Store& store, const QString& berthCode);
    // When the car on the berth came in; none when no car is there. A demo car, put there "N minutes
    // ago", gets its entry the first time it is asked for (takes the writer once), and keeps it.
    static std::optional<qint64> carEnteredAt(Store& store, const QString& berthCode);
    // A stay that no new payment may start on: a running order, or a paid stay the demo data put there.
    static bool hasPaidOrRunningStay(Store& store, const QString& berthCode);
    // Berths of the section with no car and no running order.
    static int freeBerths(Store& store, const QString& sectionCode);

    // Starts a stay on the berth: the order as given (id, ocode and createdAt are made here) and the
    // berth taken. The entry time is the order's when set, else the car's when one is there, else now. Returns the new
    // order, id 0 on failure. Call inside a Ledger::Transaction.
    static Order start(Store& store, Order order);
    // Writes status, leftAt, paidFen and arrearsFen of an existing order.
    static bool update(Store& store, const Order& order);
    // The berth empty again.
    static bool clearBerth(Store& store, const QString& berthCode);
    // A car on the berth from arrivedAt on (the staff's word); call it for an empty berth.
    static bool carArrives(Store& store, const QString& berthCode, qint64 arrivedAt);
};
