#pragma once

#include <QStringList>

class Store;

// The plates each user has bound, in the order they were bound.
class Plates
{
public:
    static QStringList list(Store& store, const QString& usercode);
    static bool add(Store& store, const QString& usercode, const QString& plate);
    // The user who bound the plate first; empty when no one has.
    static QString owner(Store& store, const QString& plate);

    // A province character followed by six letters and digits ("澜A12345"): seven characters.
    static bool isWellFormed(const QString& plate);
};
