#pragma once

#include <QString>

class Store;

// Four-digit SMS codes, one live code per phone and purpose. "Sending" one prints it on the console as
// "SMS code for <phone>: <code>". A code is good once, for five minutes; a new request replaces the
// previous code, and five wrong tries void it.
//
// Four digits are easy to guess, so a number is guarded across its codes and purposes:
//  - one code per kResendSeconds, at most kCodesPerHour in any hour and kCodesPerDay in any 24 hours;
//  - kWrongBeforeLock wrong codes within kWrongWindowSeconds lock the number for kLockSeconds: while
//    locked, no code is sent and every code (the right one too) is refused.
// The limits hold across restarts: they are kept in the store.
class SmsCodes
{
public:
    enum class Purpose { Login, Register, Reset };

    static constexpr int kLifetimeSeconds = 300;
    static constexpr int kWrongTriesAllowed = 5;
    static constexpr int kResendSeconds = 30; // the app offers a new code after 30 seconds
    static constexpr int kCodesPerHour = 5;
    static constexpr int kCodesPerDay = 10;
    static constexpr int kWrongBeforeLock = 10;
    static constexpr int kWrongWindowSeconds = 3600;
    static constexpr int kLockSeconds = 3600;

    // The outcome of a request or a check: refused when message is not empty (the user's text).
    struct Verdict
    {
        QString code; // the code sent (issue only)
        QString message;
        bool refused() const { return !message.isEmpty(); }
    };

    // Makes, keeps and prints a new code unless the number's limits refuse it.
    static Verdict issue(Store& store, const QString& phone, Purpose purpose);
    // A right code is used up; a wrong one counts against the code and against the number.
    static Verdict consume(Store& store, const QString& phone, Purpose purpose, const QString& code);
};
