#pragma once

#include <QString>

class Store;

// Four-digit SMS codes, one live code per phone and purpose. "Sending" one prints it on the console as
// "SMS code for <phone>: <code>". A code is good once, for five minutes; a new request replaces the
// previous code, and five wrong tries void it (four digits are otherwise easy to guess).
class SmsCodes
{
public:
    enum class Purpose { Login, Register, Reset };
    enum class Check { Accepted, Missing, Expired, Wrong };

    static constexpr int kLifetimeSeconds = 300;
    static constexpr int kWrongTriesAllowed = 5;

    static bool installSchema(Store& store);
    // Makes, keeps and prints a new code; returns it (empty when it could not be kept).
    static QString issue(Store& store, const QString& phone, Purpose purpose);
    // Accepted uses the code up; a wrong code counts a try.
    static Check consume(Store& store, const QString& phone, Purpose purpose, const QString& code);
    static QString message(Check check); // the user's text for a refused code
};
