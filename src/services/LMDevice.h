#pragma once

#include <QString>

// Device values and layout factors.
class LMDevice
{
public:
    // Layout factors of a 320 x 518-point design: screen width / 320, screen height / 518.
    static float screenBLWithWidth();
    static float screenBLWithHeight();

    static QString systemUUID();  // the vendor identifier, upper-case UUID text
    static QString softVersion(); // "version(build)" of the application, from the build
    static QString systemCurTimeWithFormat(const QString& pattern); // now, in the device's time zone
    // 1: the avatar folder "<temporary folder>headimage/", made when missing; otherwise the temporary folder.
    static QString getStorepath(int kind);
};
