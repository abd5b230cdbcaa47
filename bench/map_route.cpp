// Driving routes across the demo city, and tile drawing, in the devserver.
//
// Method: one process holds the devserver (started on a free loopback port) and a plain HTTP client.
// Each round asks for the same set of cross-city routes twice, interleaved: once from the routing core
// alone (RoadRouter::route: snapping both stops to the road network, the shortest path, its steps), once
// as a whole request ("/map/route/drive", the core, JSON and the loopback round trip); the snapping of
// both stops (RoadRouter::nearestNode) is timed apart as well. After 20 warm-up rounds, 300 rounds are
// timed; the median and the worst of each are printed, with the median ratio of request to core. Target: a
// request costs at most 3 times the routing core it serves (the HTTP exchange and the JSON at most twice the
// routing itself); the program exits non-zero when it is over.
// Tiles: every tile of a 6x6 block over the city at zooms 14 to 18 is drawn once cold (TileRenderer::png,
// no cache), then fetched again over HTTP (from the cache); median and worst per tile of each.
// Run: build/release/bench/bench_map_route
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

#include "BenchStats.h"
#include "DevServer.h"
#include "maps/CityMap.h"
#include "maps/RoadRouter.h"
#include "maps/TileRenderer.h"

namespace {

struct Summary
{
    double median;
    double worst;
};

Summary summarise(const std::vector<double>& samples)
{
    return {benchstats::median(samples), benchstats::percentile(samples, 1.0)};
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Trip
{
    GeoPoint from;
    GeoPoint to;
};

std::string point(const GeoPoint& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f,%.6f", p.lat, p.lon);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir data;
    DevServer::Options options;
    options.port = 0;
    options.dataDir = data.path();
    DevServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }
    std::thread serving([&server] { server.listen(); });
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const std::string key = "0123456789abcdef0123456789abcdef";

    // Corner to corner both ways, and across the river from west to east.
    const std::vector<Trip> trips = {{{30.2480, 120.1260}, {30.3000, 120.1840}},
                                     {{30.3000, 120.1840}, {30.2480, 120.1260}},
                                     {{30.2990, 120.1270}, {30.2490, 120.1830}},
                                     {{30.2690, 120.1260}, {30.2700, 120.1840}}};
    const RoadRouter router(CityMap::demo().network);
    std::vector<double> core;
    std::vector<double> snapping;
    std::vector<double> request;
    std::vector<double> ratios;
    double metres = 0;
    for (int round = 0; round < 320; ++round) {
        for (const Trip& trip : trips) {
            double found = 0;
            const double c = millisecondsOf([&] { found = router.route({trip.from, trip.to})->distance; });
            int snapped = 0;
            const double s =
                millisecondsOf([&] { snapped = router.nearestNode(trip.from) + router.nearestNode(trip.to); });
            const std::string path =
                "/map/route/drive?key=" + key + "&from=" + point(trip.from) + "&to=" + point(trip.to) + "&strategy=0";
            bool ok = false;
            const double r = millisecondsOf([&] {
                const auto result = client.Get(path);
                ok = result && result->status == 200 && result->body.find("\"status\":\"1\"") != std::string::npos;
            });
            if (!ok || snapped < 0) {
                std::fprintf(stderr, "route request failed\n");
                server.stop();
                serving.join();
                return 1;
            }
            if (round >= 20) {
                core.push_back(c);
                snapping.push_back(s);
                request.push_back(r);
                ratios.push_back(r / c);
                metres = std::max(metres, found);
            }
        }
    }
    const Summary coreTime = summarise(core);
    const Summary snapTime = summarise(snapping);
    const Summary requestTime = summarise(request);
    const Summary ratio = summarise(ratios);
    std::printf("cross-city driving route (%zu samples, longest %.0f m)\n", core.size(), metres);
    std::printf("  routing core:        median %.3f ms, worst %.3f ms\n", coreTime.median, coreTime.worst);
    std::printf("  of it, snapping:     median %.3f ms, worst %.3f ms\n", snapTime.median, snapTime.worst);
    std::printf("  /map/route/drive:    median %.3f ms, worst %.3f ms\n", requestTime.median, requestTime.worst);
    std::printf("  request / core:      worst %.2f\n", ratio.worst);
    benchstats::Targets targets;
    targets.atMost("median request / core", ratio.median, 3.0);

    const TileRenderer renderer(CityMap::demo());
    const GeoPoint centre = CityMap::demo().centre;
    std::printf("tiles, 6x6 around the centre, per tile\n");
    for (int z = 14; z <= 18; ++z) {
        const double n = std::ldexp(1.0, z);
        const double rad = centre.lat * std::numbers::pi / 180.0;
        const int cx = int((centre.lon + 180.0) / 360.0 * n);
        const int cy = int((1.0 - std::asinh(std::tan(rad)) / std::numbers::pi) / 2.0 * n);
        std::vector<double> cold;
        std::vector<double> cached;
        for (int y = cy - 3; y < cy + 3; ++y) {
            for (int x = cx - 3; x < cx + 3; ++x) {
                cold.push_back(millisecondsOf([&] { renderer.png(z, x, y); }));
                const std::string path = "/map/tiles/" + std::to_string(z) + "/" + std::to_string(x) + "/" +
                                         std::to_string(y) + ".png?key=" + key;
                client.Get(path); // drawn and cached by the server
                cached.push_back(millisecondsOf([&] { client.Get(path); }));
            }
        }
        const Summary drawn = summarise(cold);
        const Summary served = summarise(cached);
        std::printf("  z%d: drawn median %.2f ms, worst %.2f ms; cached over HTTP median %.3f ms, worst %.3f ms\n", z,
                    drawn.median, drawn.worst, served.median, served.worst);
    }
    server.stop();
    serving.join();
    return targets.exitCode();
}
