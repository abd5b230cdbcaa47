#pragma once

#include <QString>

// The server's own secrets, each a file of 64 hex digits in the data folder, made at the first start and
// read at every later one (files 0600): the staff key that the staff routes ask for, and the stand-in payment
// provider's key with which a payment app's notice proves that it comes from the provider. Loaded once at
// start-up, before the first request.
class ServerKeys
{
public:
    static constexpr const char* kStaffFile = "staff.key";
    static constexpr const char* kProviderFile = "provider.key";

    // Reads both keys from the folder, making the missing ones; false with the reason when a key file cannot
    // be made or holds no key.
    static bool load(const QString& dataDir, QString* error);

    static QString staff();
    static QString provider();

    // Compares two secrets in a time that does not depend on where they differ.
    static bool equal(const QString& given, const QString& expected);
};
