/*
 * Reads JSON degree values as floats and supplies the one empty text every new lot record starts
 * with.
 */
#include "map/LMParklots.h"

#include <cmath>
#include <limits>

#include "services/ValueText.h"

float LMParklots::floatValue(const QJsonValue& value)
{
    const double degrees = ValueText::decimalValue(value);
    // Casting a value beyond float's range is undefined, so its sign picks an infinity instead.
    if (std::fabs(degrees) > std::numeric_limits<float>::max())
        return degrees > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(degrees);
}

QJsonValue LMParklots::emptyText()
{
    static const QJsonValue empty(QLatin1String(""));
    return empty;
}
