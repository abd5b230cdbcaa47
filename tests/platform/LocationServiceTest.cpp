/*
 * Checks the kinds of LocationService: a fixed position read from CHENGLAN_POSITION, an NMEA track
 * replayed from CHENGLAN_NMEA, a positioning service built on a given source, and a scriptable
 * fake. Each test hands an Answers recorder to a service, as delegate for running updates and as
 * completion for one-off fixes, then runs the event loop until the expected answers arrive.
 * Answers notes whether any answer came off the main thread or inside the request call, and every
 * service must answer later and on the main thread. LocationService::create picks its kind from
 * the environment or an installed factory, so EnvironmentGuard resets both when a test ends.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

#include "platform/FixedLocationService.h"
#include "platform/LocationService.h"
#include "platform/PositioningLocationService.h"
#include "support/FakeLocationService.h"
#include "support/Wait.h"

using platform::Coordinate;
using platform::Location;
using platform::LocationService;
using platform::LocationServiceDelegate;
using testsupport::FakeLocationService;
using testsupport::waitUntil;

namespace {

// Every answer of a service, with whether it came on the main thread.
struct Answers : LocationServiceDelegate
{
    std::vector<std::optional<Location>> fixes;
    std::vector<QString> fixErrors;
    std::vector<Location> updates;
    std::vector<QString> failures;
    bool offMainThread = false;
    // insideCall is true only while ask() runs. Any answer noted then sets answeredInsideCall,
    // which marks a service that answered synchronously.
    bool insideCall = false;
    bool answeredInsideCall = false;

    LocationService::Completion completion()
    {
        return [this](const std::optional<Location>& location, const QString& error) {
            note();
            fixes.push_back(location);
            fixErrors.push_back(error);
        };
    }
    void didUpdateLocation(LocationService*, const Location& location) override
    {
        note();
        updates.push_back(location);
    }
    void didFailWithError(LocationService*, const QString& error) override
    {
        note();
        failures.push_back(error);
    }
    void note()
    {
        // With |=, the flag stays set once any single answer has come off the main thread.
        offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        answeredInsideCall |= insideCall;
    }
    void ask(LocationService& service)
    {
        insideCall = true;
        service.requestLocation(completion());
        insideCall = false;
    }
};

// Clears both variables and the factory when the scope ends, so a failed assertion in mid-test
// cannot leave them set for later tests.
class EnvironmentGuard
{
public:
    ~EnvironmentGuard()
    {
        qunsetenv("CHENGLAN_POSITION");
        qunsetenv("CHENGLAN_NMEA");
        LocationService::setFactory({});
    }
};

QByteArray nmea(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body)
        sum ^= static_cast<quint8>(c);
    // The checksum is the XOR of every body byte, written as two uppercase hex digits. For a body
    // of "AB", 0x41 ^ 0x42 = 0x03, padded to "03", giving "$AB*03\r\n".
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

} // namespace

TEST(LocationService, FixedPositionAnswersLaterOnTheMainThread)
{
    EnvironmentGuard guard;
    // The spaces around the numbers must be trimmed when the value is read.
    qputenv("CHENGLAN_POSITION", " 30.2741, 120.1551 ");
    const auto service = LocationService::create();
    Answers answers;
    service->setDelegate(&answers);
    service->setDesiredAccuracy(100);
    service->setPausesLocationUpdatesAutomatically(false);
    answers.ask(*service);
    EXPECT_TRUE(answers.fixes.empty()); // never inside the call
    ASSERT_TRUE(waitUntil([&] { return answers.fixes.size() == 1; }));
    ASSERT_TRUE(answers.fixes[0].has_value());
    EXPECT_EQ(answers.fixes[0]->coordinate, (Coordinate{30.2741, 120.1551}));
    EXPECT_TRUE(answers.fixErrors[0].isEmpty());
    EXPECT_TRUE(answers.updates.empty()); // a fix is not an update
    service->startUpdatingLocation();
    ASSERT_TRUE(waitUntil([&] { return answers.updates.size() == 1; }));
    EXPECT_FALSE(answers.offMainThread);
    EXPECT_FALSE(answers.answeredInsideCall);
}

TEST(LocationService, NoSourceAnswersNoLocationWithItsError)
{
    EnvironmentGuard guard;
    const struct
    {
        const char* position;
        const char* track;
    } rows[] = {
        {"30.2741", nullptr},    // not "lat,lon"
        {"95.0,120.0", nullptr}, // out of range
        {nullptr, "/nonexistent/track.nmea"},
    };
    for (const auto& row : rows) {
        qunsetenv("CHENGLAN_POSITION");
        qunsetenv("CHENGLAN_NMEA");
        if (row.position)
            qputenv("CHENGLAN_POSITION", row.position);
        if (row.track)
            qputenv("CHENGLAN_NMEA", row.track);
        const auto service = LocationService::create();
        Answers answers;
        service->setDelegate(&answers);
        answers.ask(*service);
        service->startUpdatingLocation();
        // failures may hold more than one entry, so only the first is checked, along with the
        // single fix.
        ASSERT_TRUE(waitUntil([&] { return answers.fixes.size() == 1 && answers.failures.size() >= 1; }));
        EXPECT_FALSE(answers.fixes[0].has_value());
        EXPECT_EQ(answers.fixErrors[0], LocationService::noSourceError());
        EXPECT_EQ(answers.failures[0], LocationService::noSourceError());
        EXPECT_FALSE(answers.answeredInsideCall);
    }
    // The same without any configuration, as when the system has no source.
    platform::PositioningLocationService none(nullptr);
    Answers answers;
    answers.ask(none);
    ASSERT_TRUE(waitUntil([&] { return answers.fixes.size() == 1; }));
    EXPECT_FALSE(answers.fixes[0].has_value());
}

TEST(LocationService, NmeaTrackIsReplayedInOrder)
{
    EnvironmentGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.nmea"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three fixes a tenth of a second apart, heading north along a street.
    file.write(nmea("GPRMC,080000.00,A,3016.4460,N,12009.3060,E,10.0,0.0,121226,,,A"));
    file.write(nmea("GPRMC,080000.10,A,3016.4560,N,12009.3060,E,10.0,0.0,121226,,,A"));
    file.write(nmea("GPRMC,080000.20,A,3016.4660,N,12009.3060,E,10.0,0.0,121226,,,A"));
    file.close();
    qputenv("CHENGLAN_NMEA", path.toLocal8Bit());

    const auto service = LocationService::create();
    Answers answers;
    service->setDelegate(&answers);
    answers.ask(*service); // one fix: the track's first
    ASSERT_TRUE(waitUntil([&] { return answers.fixes.size() == 1; }));
    ASSERT_TRUE(answers.fixes[0].has_value());
    service->startUpdatingLocation(); // then the rest, in order
    // The two updates are the track's second and third lines, because the first line was already
    // given to the fix.
    ASSERT_TRUE(waitUntil([&] { return answers.updates.size() >= 2; }));
    const double latitudes[] = {30 + 16.446 / 60, 30 + 16.456 / 60, 30 + 16.466 / 60};
    EXPECT_NEAR(answers.fixes[0]->coordinate.latitude, latitudes[0], 1e-6);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(answers.updates[i].coordinate.latitude, latitudes[i + 1], 1e-6);
        EXPECT_NEAR(answers.updates[i].coordinate.longitude, 120 + 9.306 / 60, 1e-6);
    }
    EXPECT_FALSE(answers.offMainThread);
    // After the replay, the service remembers the third and last position.
    ASSERT_TRUE(service->lastLocation().has_value());
    EXPECT_NEAR(service->lastLocation()->coordinate.latitude, latitudes[2], 1e-6);
}

TEST(LocationService, FixAfterTheTrackEndsIsItsLastPositionOrATimeout)
{
    QTemporaryDir dir;
    const struct
    {
        QByteArray track;
        bool located;
    } rows[] = {
        {nmea("GPRMC,080000.00,A,3016.4460,N,12009.3060,E,0.0,0.0,121226,,,A"), true},
        {QByteArray(), false},
    };
    for (const auto& row : rows) {
        // Each row gets its own file. Making the file a child of the source means it is deleted
        // along with the source.
        auto* file = new QFile(dir.filePath(QStringLiteral("track%1.nmea").arg(row.located)));
        ASSERT_TRUE(file->open(QIODevice::WriteOnly));
        file->write(row.track);
        file->close();
        // The file is reopened for reading, so the source replays from the start of what was
        // written.
        ASSERT_TRUE(file->open(QIODevice::ReadOnly));
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        file->setParent(source);
        source->setDevice(file);
        platform::PositioningLocationService service(source);
        // A 150 ms limit makes the empty track time out well inside the wait, and the 200 ms spin
        // below outlasts it.
        service.setFixTimeoutMs(150);
        Answers answers;
        answers.ask(service);
        // Two requests in a row must each get an answer of their own.
        answers.ask(service);
        ASSERT_TRUE(waitUntil([&] { return answers.fixes.size() == 2; })) << row.located;
        testsupport::spin(200);
        answers.ask(service); // the track has ended by now
        ASSERT_TRUE(waitUntil([&] { return answers.fixes.size() == 3; })) << row.located;
        for (const auto& fix : answers.fixes) {
            EXPECT_EQ(fix.has_value(), row.located);
            if (fix) {
                EXPECT_NEAR(fix->coordinate.latitude, 30 + 16.446 / 60, 1e-6);
            }
        }
        // Only the empty track ends in an error, and that error is the timeout.
        if (!row.located) {
            EXPECT_EQ(answers.fixErrors.back(), LocationService::timeoutError());
        }
    }
}

TEST(LocationService, AnswerIsDroppedWhenItsContextIsGone)
{
    platform::FixedLocationService service({30, 120});
    int answered = 0;
    auto context = std::make_unique<QObject>();
    service.requestLocation([&](const std::optional<Location>&, const QString&) { ++answered; }, context.get());
    service.requestLocation([&](const std::optional<Location>&, const QString&) { ++answered; });
    // The context is destroyed before any answer, since none comes inside the call. That drops the
    // first completion; the second has no context and still runs.
    context.reset();
    ASSERT_TRUE(waitUntil([&] { return answered == 1; }));
    // A further 30 ms of event loop shows that the dropped completion does not run late.
    testsupport::spin(30);
    EXPECT_EQ(answered, 1);
}

TEST(FakeLocationService, ScriptedPositionReachesFixesAndRunningUpdates)
{
    // After install, create() hands out fakes that share one scripted position and the counters
    // read below.
    FakeLocationService::install();
    const auto first = LocationService::create();
    const auto second = LocationService::create();
    Answers a, b;
    first->setDelegate(&a);
    second->setDelegate(&b);

    a.ask(*first); // no position yet
    ASSERT_TRUE(waitUntil([&] { return a.fixes.size() == 1; }));
    EXPECT_FALSE(a.fixes[0].has_value());

    FakeLocationService::setPosition(Coordinate{30.27, 120.15});
    first->startUpdatingLocation();
    ASSERT_TRUE(waitUntil([&] { return a.updates.size() == 1; }));
    FakeLocationService::setPosition(Coordinate{30.28, 120.16}); // moves: only the updating fake hears it
    ASSERT_TRUE(waitUntil([&] { return a.updates.size() == 2; }));
    EXPECT_EQ(a.updates[1].coordinate, (Coordinate{30.28, 120.16}));
    EXPECT_TRUE(b.updates.empty());
    // Only first was started, so one fake is updating. The single fix request is a's; b has not
    // asked yet.
    EXPECT_EQ(FakeLocationService::updatingCount(), 1);
    EXPECT_EQ(FakeLocationService::fixRequests(), 1);

    // A silent fake never answers, so b's fix stays missing even after the loop has run.
    FakeLocationService::setSilent(true);
    b.ask(*second);
    testsupport::spin(30);
    EXPECT_TRUE(b.fixes.empty());
    FakeLocationService::uninstall();
}
