#pragma once

#include <QString>

class Store;

// What a fresh data folder starts with, made once (see README.md in this folder for the list).
class DemoData
{
public:
    static inline const QString kUser = QStringLiteral("13800138000");
    static inline const QString kPassword = QStringLiteral("123456");
    static inline const QString kNickname = QStringLiteral("澄岚车主");
    static inline const QString kAvatarName = QStringLiteral("avatar_13800138000.png");

    static bool install(Store& store);
    // Adds the demo berths a folder's demo lots lack (made by an earlier server), as a fresh folder has them;
    // berths it has, and lots it does not have, are left alone.
    static bool addMissingBerths(Store& store);
};
