#pragma once

#include <QString>

class Store;

// Each user's six-digit payment password, kept salted and hashed. A user may have none yet.
class PayPasswords
{
public:
    static bool installSchema(Store& store);

    static bool isWellFormed(const QString& password); // exactly six ASCII digits
    static bool isSet(Store& store, const QString& usercode);
    static bool matches(Store& store, const QString& usercode, const QString& password);
    // Sets or replaces the password; refuses one that is not well formed.
    static bool set(Store& store, const QString& usercode, const QString& password);
};
