/*
 * Tests PlaceSearch keyword lookups against a ScriptedServer set as the place server on the shared
 * Config, and against PlaceSearchFake. Each test makes a client with PlaceSearch::create, sets an
 * Ends delegate, calls searchKeywords and waits for Ends to record an end. Ends flags an end that
 * arrives while the test has set inside, meaning during the call that started the search, and one
 * that arrives on a thread other than the application's. Together the tests check the query sent,
 * how the JSON answer becomes a PlaceSearchResponse, that each failure ends exactly once with a
 * text, and that no end arrives after its client is gone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QUrlQuery>

#include "platform/Config.h"
#include "platform/PlaceSearch.h"
#include "support/PlaceSearchFake.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

using platform::Place;
using platform::PlaceSearch;
using platform::PlaceSearchRequest;
using platform::PlaceSearchResponse;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// Every end of a search, and whether one arrived inside a call to the client or off the main thread.
struct Ends : platform::PlaceSearchDelegate
{
    // Successes and failure texts are kept apart, so count() sums them and each test can require
    // exactly one kind.
    std::vector<PlaceSearchResponse> done;
    std::vector<QString> failed;
    std::vector<int> pages;
    // Set by the test only around the call that starts or answers a search. Any end seen while it
    // is true sets reentered.
    bool inside = false;
    bool reentered = false;
    bool offMainThread = false;

    // Both ends call this first, so the flags and the page order cover successes and failures
    // alike. The flags only ever go from false to true, so one bad end is never hidden by later
    // good ones.
    void note(const PlaceSearchRequest& request)
    {
        reentered = reentered || inside;
        offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        pages.push_back(request.page);
    }
    void onPlaceSearchDone(PlaceSearch*, const PlaceSearchRequest& request,
                           const PlaceSearchResponse& response) override
    {
        note(request);
        done.push_back(response);
    }
    void onPlaceSearchFailed(PlaceSearch*, const PlaceSearchRequest& request, const QString& error) override
    {
        note(request);
        failed.push_back(error);
    }
    size_t count() const { return done.size() + failed.size(); }
};

// What the destination search asks.
PlaceSearchRequest destinationRequest(const QString& keywords, int page)
{
    PlaceSearchRequest request;
    request.keywords = keywords;
    request.city = QStringLiteral("澄岚市");
    // The types text is compared as a single string with the sent query, so its order and
    // separators must match exactly.
    request.types = QStringLiteral("050000|060000|070000|080000|090000|100000|110000|120000|130000|140000|150000|"
                                   "160000|170000");
    // Sent as size=20. In the same way, page goes out as page, cityLimit as citylimit=1 and
    // requireExtension as extensions=all.
    request.offset = 20;
    request.page = page;
    request.cityLimit = true;
    request.requireExtension = true;
    request.requireSubPOIs = true;
    return request;
}

// Blank keywords and no type: nothing to look for.
PlaceSearchRequest withoutTypes(PlaceSearchRequest request)
{
    request.types.clear();
    return request;
}

QString queryValue(const QByteArray& query, const char* key)
{
    // Decodes percent escapes fully, so keywords that were escaped on the wire compare equal to
    // the text that was passed in.
    return QUrlQuery(QString::fromLatin1(query)).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

TEST(PlaceSearch, SendsTheWholeRequestAndReadsThePlaces)
{
    ScriptedServer server;
    platform::Config::shared().setPlaceServer(server.url());
    server.setAnswer("/map/place/search", ScriptedAnswer::json(QByteArray(R"({"status":"1","total":41,"places":[
        {"id":"P0001","name":"西湖文化广场","address":"中山北路1号","lat":30.2771234,"lon":120.1654321,
         "typecode":"110100","city":"澄岚市","district":"下城区"},
        {"id":"P0002","name":"武林门","address":"","lat":30.27,"lon":120.16}]})")));
    auto search = PlaceSearch::create();
    Ends ends;
    search->setDelegate(&ends);

    // Brackets the call so that any end delivered synchronously inside searchKeywords marks
    // reentered.
    ends.inside = true;
    search->searchKeywords(destinationRequest(QStringLiteral("文化 A&B+C=D"), 3));
    ends.inside = false;
    ASSERT_TRUE(waitUntil([&] { return ends.count() == 1; }));

    const auto request = server.lastRequest();
    EXPECT_EQ(queryValue(request.query, "key"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The keywords contain &, +, = and a space, and each must be escaped so none is read as a
    // query separator.
    EXPECT_EQ(queryValue(request.query, "keywords"), QStringLiteral("文化 A&B+C=D"));
    EXPECT_FALSE(request.query.contains('+')); // "+" would read as a space
    EXPECT_EQ(queryValue(request.query, "city"), QStringLiteral("澄岚市"));
    // The types do not depend on keywords or page, so a blank request with page 1 gives the
    // expected text.
    EXPECT_EQ(queryValue(request.query, "types"), destinationRequest({}, 1).types);
    EXPECT_EQ(queryValue(request.query, "page"), QStringLiteral("3"));
    EXPECT_EQ(queryValue(request.query, "size"), QStringLiteral("20"));
    EXPECT_EQ(queryValue(request.query, "citylimit"), QStringLiteral("1"));
    EXPECT_EQ(queryValue(request.query, "extensions"), QStringLiteral("all"));

    EXPECT_FALSE(ends.reentered);
    EXPECT_FALSE(ends.offMainThread);
    ASSERT_EQ(ends.done.size(), 1u);
    const PlaceSearchResponse& response = ends.done.front();
    // count is the answer's total of 41, while places holds only the two entries the answer lists.
    EXPECT_EQ(response.count, 41);
    ASSERT_EQ(response.places.size(), 2);
    const Place& first = response.places.front();
    // The answer's id field becomes uid.
    EXPECT_EQ(first.uid, QStringLiteral("P0001"));
    EXPECT_EQ(first.name, QStringLiteral("西湖文化广场"));
    EXPECT_EQ(first.address, QStringLiteral("中山北路1号"));
    // Compared with float literals, so the parsed coordinates must equal these values after
    // narrowing to float.
    EXPECT_EQ(first.latitude, 30.2771234f);
    EXPECT_EQ(first.longitude, 120.1654321f);
    EXPECT_EQ(first.typecode, QStringLiteral("110100"));
    EXPECT_EQ(first.district, QStringLiteral("下城区"));
    // The answer has no distance field, so distance stays empty.
    EXPECT_TRUE(first.distance.isEmpty());
    // The delegate sees the request it was given, with page 3, not a page taken from the answer.
    EXPECT_EQ(ends.pages, std::vector<int>{3});
}

TEST(PlaceSearch, EveryFailureEndsOnceWithAText)
{
    ScriptedServer server;
    platform::Config::shared().setPlaceServer(server.url());
    const struct
    {
        ScriptedAnswer answer;
        PlaceSearchRequest request;
        QString error;
        bool sent;
    } rows[] = {
        {ScriptedAnswer::json(QByteArray(R"({"status":"0","info":"INVALID_KEY"})")), destinationRequest("a", 1),
         QStringLiteral("INVALID_KEY"), true},
        {ScriptedAnswer::html(502), destinationRequest("a", 1), QStringLiteral("地图服务返回的数据有误"), true},
        {ScriptedAnswer::json(QByteArray(R"({"status":"1","places")")), destinationRequest("a", 1),
         QStringLiteral("地图服务返回的数据有误"), true},
        {ScriptedAnswer::json(QByteArray(R"({"status":"1","places":{}})")), destinationRequest("a", 1),
         QStringLiteral("地图服务返回的数据有误"), true},
        {ScriptedAnswer::close(), destinationRequest("a", 1), QStringLiteral("网络连接失败，请稍后再试"), true},
        {ScriptedAnswer::json(QByteArray(R"({"status":"1"})")), destinationRequest("a", 0),
         QStringLiteral("INVALID_PARAMS"), false},
        {ScriptedAnswer::json(QByteArray(R"({"status":"1"})")), withoutTypes(destinationRequest(" ", 1)),
         QStringLiteral("INVALID_PARAMS"), false},
    };
    for (const auto& row : rows) {
        server.clearRequests();
        server.setAnswer("/map/place/search", row.answer);
        // A new client and delegate for each row, so ends from one row cannot be counted in the
        // next.
        auto search = PlaceSearch::create();
        Ends ends;
        search->setDelegate(&ends);
        ends.inside = true;
        search->searchKeywords(row.request);
        ends.inside = false;
        ASSERT_TRUE(waitUntil([&] { return ends.count() > 0; })) << row.error.toStdString();
        // Keeps the loop running after the first end, so a second end would show as an extra entry
        // in failed or done.
        testsupport::spin(30);
        EXPECT_FALSE(ends.reentered) << row.error.toStdString();
        EXPECT_TRUE(ends.done.empty()) << row.error.toStdString();
        EXPECT_EQ(ends.failed, std::vector<QString>{row.error});
        EXPECT_EQ(server.requestCount() > 0, row.sent) << row.error.toStdString(); // Qt resends once after a hang-up
    }
}

TEST(PlaceSearch, AnswerAfterTheClientIsGoneIsDropped)
{
    ScriptedServer server;
    platform::Config::shared().setPlaceServer(server.url());
    // The answer is held back so the client can be destroyed while its request is still open.
    server.setAnswer("/map/place/search", ScriptedAnswer::json(QByteArray(R"({"status":"1","places":[]})")).late(100));
    Ends ends;
    {
        auto search = PlaceSearch::create();
        search->setDelegate(&ends);
        search->searchKeywords(destinationRequest(QStringLiteral("湖"), 1));
        // Waits for the request to reach the server before the scope ends and destroys the client.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    }
    // Runs the event loop well past the delayed answer, so any end that was going to arrive has
    // had the chance.
    testsupport::spin(300);
    EXPECT_EQ(ends.count(), 0u);
}

TEST(PlaceSearch, FakeRecordsRequestsAndAnswersInOrder)
{
    // While installed, PlaceSearch::create builds fakes, and last() is the most recent one, which
    // is the client returned here.
    testsupport::PlaceSearchFake::Installed installed;
    auto search = PlaceSearch::create();
    ASSERT_EQ(installed.last(), search.get());
    Ends ends;
    search->setDelegate(&ends);
    search->searchKeywords(destinationRequest(QStringLiteral("西"), 1));
    search->searchKeywords(destinationRequest(QStringLiteral("西湖"), 2));
    // The fake only records requests; nothing ends until the test calls answer or fail.
    ASSERT_EQ(installed.last()->requests().size(), 2);
    Place place;
    place.name = QStringLiteral("西湖");
    ends.inside = true;
    // answer and fail resolve the recorded requests in order: the place goes to page 1 and
    // INVALID_KEY to page 2. Both ends arrive after these calls return, not inside them.
    installed.last()->answer({place});
    installed.last()->fail(QStringLiteral("INVALID_KEY"));
    ends.inside = false;
    ASSERT_TRUE(waitUntil([&] { return ends.count() == 2; }));
    EXPECT_FALSE(ends.reentered);
    EXPECT_EQ(ends.pages, (std::vector<int>{1, 2}));
    EXPECT_EQ(ends.done.front().places.front().name, QStringLiteral("西湖"));
    EXPECT_EQ(ends.failed, std::vector<QString>{QStringLiteral("INVALID_KEY")});
}
