// Drawing the demo city's tiles in process: names only at the higher zooms, the same bytes whichever
// handler thread draws them.
#include "maps/CityMap.h"
#include "maps/TileRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// A tile address in the z/x/y numbering that TileRenderer::render and png take.
struct Tile
{
    int z;
    int x;
    int y;
};

// The same Web Mercator numbering as the HTTP tests: n = 2^z, x from the longitude and y from the
// projected latitude, both truncated.
Tile tileAt(int z, const GeoPoint& point)
{
    const double n = std::ldexp(1.0, z);
    const double rad = point.lat * std::numbers::pi / 180.0;
    return {z, int((point.lon + 180.0) / 360.0 * n),
            int((1.0 - std::asinh(std::tan(rad)) / std::numbers::pi) / 2.0 * n)};
}

// Pixels as dark as the names' ink; nothing else on the map is.
int inkPixels(const QImage& image)
{
    // Counts pixels whose red, green and blue values are all below 0x60. Only name ink is that
    // dark, so zero means no name was drawn.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) < 0x60 && qGreen(p) < 0x60 && qBlue(p) < 0x60;
        }
    }
    return count;
}

} // namespace

TEST(MapTiles, RoadNamesOnlyAtTheHigherZooms)
{
    const TileRenderer renderer(CityMap::demo());
    const GeoPoint centre = CityMap::demo().centre;
    // At the centre, zooms 12 to 14 must draw no names, and zooms 16 to 18 must draw some.
    for (int z : {12, 13, 14}) {
        const Tile t = tileAt(z, centre);
        EXPECT_EQ(inkPixels(renderer.render(t.z, t.x, t.y)), 0) << z;
    }
    for (int z : {16, 17, 18}) {
        const Tile t = tileAt(z, centre);
        const QImage image = renderer.render(t.z, t.x, t.y);
        EXPECT_EQ(image.size(), QSize(256, 256));
        EXPECT_GT(inkPixels(image), 10) << z; // a name or more
    }
}

TEST(MapTiles, SameBytesFromConcurrentThreads)
{
    const TileRenderer renderer(CityMap::demo());
    const Tile centre = tileAt(16, CityMap::demo().centre);
    std::vector<Tile> tiles;
    // A 4 by 4 block of zoom-16 tiles at offsets -2 to 1 around the centre tile, 16 tiles in all.
    for (int dy = -2; dy <= 1; ++dy) {
        for (int dx = -2; dx <= 1; ++dx)
            tiles.push_back({16, centre.x + dx, centre.y + dy});
    }
    // The results drawn one after another are the reference that the concurrent results must equal
    // byte for byte.
    std::vector<QByteArray> serial;
    for (const Tile& t : tiles)
        serial.push_back(renderer.png(t.z, t.x, t.y));

    // Sized in advance so that each thread writes only its own slots. Worker w takes indices w,
    // w+4, w+8 and w+12, so no two threads touch the same element while all four share the one
    // const renderer.
    std::vector<QByteArray> concurrent(tiles.size());
    std::vector<std::thread> threads;
    for (size_t worker = 0; worker < 4; ++worker) {
        threads.emplace_back([&, worker] {
            for (size_t i = worker; i < tiles.size(); i += 4)
                concurrent[i] = renderer.png(tiles[i].z, tiles[i].x, tiles[i].y);
        });
    }
    // All threads must finish before the comparison reads their results.
    for (auto& thread : threads)
        thread.join();
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(concurrent[i], serial[i]) << tiles[i].x << '/' << tiles[i].y;
}
