#pragma once

#include <QByteArray>
#include <QString>

// Hashes and random texts of the server (OpenSSL libcrypto, the system's random source).
class Digest
{
public:
    static QString sha1Hex(const QByteArray& bytes);                              // 40 lower-case hex digits
    static QString sha256Hex(const QByteArray& bytes);                            // 64 lower-case hex digits
    static QString hmacSha256Hex(const QByteArray& key, const QByteArray& bytes); // 64 lower-case hex digits
    static QString randomHex(int bytes);
    static int randomBelow(int bound); // uniform in [0, bound)

    // Passwords are kept salted and hashed, never as typed.
    static QString passwordRecord(const QString& password);
    static bool passwordMatches(const QString& password, const QString& record);
};
