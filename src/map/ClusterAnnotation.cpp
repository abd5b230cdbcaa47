#include "map/ClusterAnnotation.h"

#include <QHash>

#include <cctype>
#include <charconv>
#include <cmath>

ClusterAnnotation::ClusterAnnotation(const platform::Coordinate& coordinate, int count)
    : m_identity(identityText(coordinate, count))
    , m_coordinate(coordinate)
    , m_count(count)
{
    m_hash = qHash(m_identity);
}

std::shared_ptr<ClusterAnnotation> ClusterAnnotation::initWithCoordinate(const platform::Coordinate& coordinate,
                                                                         int count)
{
    return std::make_shared<ClusterAnnotation>(coordinate, count);
}

namespace {

// "%.5F" of one number: std::to_chars knows no locale; infinities and NaN upper-cased as printf does.
char* fixedFive(char* at, char* end, double value)
{
    char* written = std::to_chars(at, end, value, std::chars_format::fixed, 5).ptr;
    if (!std::isfinite(value)) {
        for (char* c = at; c != written; ++c)
            *c = char(std::toupper(static_cast<unsigned char>(*c)));
    }
    return written;
}

} // namespace

QString ClusterAnnotation::identityText(const platform::Coordinate& coordinate, int count)
{
    // Markers are made for every lot of every answer: formatted by hand rather than by asprintf.
    char text[2 * 330 + 16];
    char* const end = text + sizeof text;
    char* at = fixedFive(text, end, coordinate.latitude);
    at = fixedFive(at, end, coordinate.longitude);
    at = std::to_chars(at, end, count).ptr;
    return QString::fromLatin1(text, at - text);
}
