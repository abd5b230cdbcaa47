// The destination search with the place-search double: a search per keystroke, paging, distances,
// stale answers, failures and the choice handed to the map.
#include "NearbyFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "map/LMNearbySearchViewController.h"
#include "platform/ViewTag.h"

using namespace nearbytest;

namespace {

// Builds a place whose uid, name and address all come from the given name, so "旧" gets the address
// "旧路1号". The coordinates are floats, so the distance cases below pass float-rounded values.
platform::Place place(const QString& name, float lat, float lon)
{
    platform::Place found;
    found.uid = name;
    found.name = name;
    found.address = name + QStringLiteral("路1号");
    found.latitude = lat;
    found.longitude = lon;
    return found;
}

// Places "P<from>" to "P<from + count - 1>".
QList<platform::Place> numberedPlaces(int from, int count)
{
    // The tests page in steps of 20. P0 to P19 fill the first page, and a later call with from =
    // 20 continues the names on page 2.
    QList<platform::Place> found;
    for (int i = from; i < from + count; ++i)
        found.append(place(QStringLiteral("P%1").arg(i), 30.27f, 120.15f));
    return found;
}

// Records each chosen place's name in order. It runs onChoice from inside the callback, so a test
// can capture the navigation stack at the moment the delegate is told, before any pop that
// follows.
struct RecordingSearchDelegate : LMNearbySearchViewControllerDelegate
{
    std::function<void()> onChoice;
    std::vector<QString> chosen;
    void didMapPoi(const platform::Place& chosenPlace) override
    {
        chosen.push_back(chosenPlace.name);
        if (onChoice)
            onChoice();
    }
};

class NearbySearchTest : public NearbyTest
{
protected:
    // A plain root controller under a navigation controller gives each search screen something to
    // be pushed onto. The tests know the search has closed once the stack is back at root.
    void SetUp() override
    {
        NearbyTest::SetUp();
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->show();
        window->activateWindow();
    }
    // Each call makes a new controller and pushes it over whatever is on top. The wait needs both
    // the search bar and a place-search double recorded in places, and fake() then reads the last
    // one recorded. The default coordinate {} is the "from zero" case of the distance test.
    LMNearbySearchViewController* openSearch(const platform::Coordinate& from = {})
    {
        search = new LMNearbySearchViewController;
        search->setLocationCoord(from);
        search->setDelegate(&delegate);
        navigation->pushViewController(search, false);
        EXPECT_TRUE(waitUntil([&] { return search->sBar() != nullptr && places.last() != nullptr; }));
        return search;
    }
    testsupport::PlaceSearchFake* fake() const { return places.last(); }
    // Key by key, as typed (Chinese text comes from the input method one character at a time).
    void type(const QString& text)
    {
        for (const QChar c : text)
            search->sBar()->insert(QString(c));
    }
    // Gives an empty string when the row or its tagged label is missing, so a comparison fails
    // with text instead of dereferencing null. Tag 100 holds a row's name and tag 300 its
    // distance.
    QString rowText(int row, int tag) const
    {
        auto* label = qobject_cast<QLabel*>(platform::viewWithTag(search->rowAt(row), tag));
        return label ? label->text() : QString();
    }

    testsupport::PlaceSearchFake::Installed places;
    RecordingSearchDelegate delegate;
    LMNearbySearchViewController* search = nullptr;
};

} // namespace

TEST_F(NearbySearchTest, EveryKeystrokeSearchesTheFirstPageAndClearingSendsNothing)
{
    openSearch();
    EXPECT_TRUE(waitUntil([&] { return search->sBar()->hasFocus(); }));
    EXPECT_EQ(search->sBar()->placeholderText(), QStringLiteral("搜索目的地"));
    type(QStringLiteral("医院a"));
    ASSERT_EQ(fake()->requests().size(), 3);
    const platform::PlaceSearchRequest last = fake()->requests().last();
    EXPECT_EQ(last.keywords, QStringLiteral("医院a"));
    EXPECT_EQ(last.page, 1);
    // Every request asks for 20, the same size as the full pages the later tests answer with.
    EXPECT_EQ(last.offset, 20);
    EXPECT_EQ(last.city, QStringLiteral("澄岚市"));
    EXPECT_EQ(last.types, LMNearbySearchViewController::kTypes);
    EXPECT_TRUE(last.cityLimit && last.requireExtension && last.requireSubPOIs);

    // Answers of the first two keystrokes come late and are dropped; the current one shows.
    fake()->answer({place(QStringLiteral("旧"), 30.27f, 120.15f)});
    fake()->answer({place(QStringLiteral("旧2"), 30.27f, 120.15f)});
    fake()->answer({place(QStringLiteral("新"), 30.27f, 120.15f)});
    ASSERT_TRUE(waitUntil([&] { return search->arrayData().size() == 1; }));
    // The spin and the second check catch a stale answer that would add a row after the wait has
    // already passed.
    testsupport::spin(20);
    ASSERT_EQ(search->arrayData().size(), 1);
    EXPECT_EQ(rowText(0, 100), QStringLiteral("新"));

    // Clearing empties the list and removes the rows at once, and it sends no fourth request.
    search->sBar()->clear();
    EXPECT_TRUE(search->arrayData().isEmpty());
    EXPECT_EQ(search->rowAt(0), nullptr);
    EXPECT_EQ(fake()->requests().size(), 3);
}

TEST_F(NearbySearchTest, LoadingMoreAppendsTheNextPageAndAnEmptyPageChangesNothing)
{
    openSearch();
    type(QStringLiteral("医"));
    // Besides the 20 places this first page carries 45. Because 21 rows are still short of that,
    // page 3 is asked for below.
    fake()->answer(numberedPlaces(0, 20), 45);
    ASSERT_TRUE(waitUntil([&] { return search->arrayData().size() == 20; }));

    // Scrolled to the end of the list: the next page.
    auto* table = qobject_cast<QScrollArea*>(search->tableView());
    // The scroll bar has no range until the rows are laid out. Once it does, scrolling to its
    // maximum sends the page 2 request at once, which is why no wait comes before the assertion.
    ASSERT_TRUE(waitUntil([&] { return table->verticalScrollBar()->maximum() > 0; }));
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    ASSERT_EQ(fake()->requests().size(), 2);
    EXPECT_EQ(fake()->requests().last().page, 2);
    EXPECT_TRUE(search->isLoadingMore());
    // A second loadMore while page 2 is still out adds no request.
    search->loadMore(); // one page at a time
    EXPECT_EQ(fake()->requests().size(), 2);
    fake()->answer({place(QStringLiteral("P20"), 30.27f, 120.15f)}, 45);
    ASSERT_TRUE(waitUntil([&] { return search->arrayData().size() == 21; }));
    EXPECT_FALSE(search->isLoadingMore());

    search->loadMore();
    EXPECT_EQ(fake()->requests().last().page, 3);
    // An empty page ends the loading but keeps the 21 rows.
    fake()->answer({}, 45);
    ASSERT_TRUE(waitUntil([&] { return !search->isLoadingMore(); }));
    EXPECT_EQ(search->arrayData().size(), 21);

    // The refresh key starts again from page 1; a failure stops it and shows nothing new.
    QTest::keyClick(search->sBar(), Qt::Key_F5);
    EXPECT_TRUE(search->isRefreshing());
    EXPECT_EQ(fake()->requests().last().page, 1);
    EXPECT_TRUE(search->arrayData().isEmpty());
    fake()->fail(QStringLiteral("网络错误"));
    ASSERT_TRUE(waitUntil([&] { return !search->isRefreshing(); }));
    EXPECT_TRUE(search->arrayData().isEmpty());
}

TEST_F(NearbySearchTest, OnlyTheLatestRequestIsShownEvenWhenAnOlderOneAskedTheSame)
{
    // 医, 院, Backspace: the first and the last request ask the same text and page.
    openSearch();
    // The three requests are 医, 医院 and 医. The first and last ask for the same text and page, so
    // only the third answer may show. The first "A" must not be listed alongside it, and "B" must
    // be replaced.
    type(QStringLiteral("医院"));
    search->sBar()->backspace();
    ASSERT_EQ(fake()->requests().size(), 3);
    fake()->answer({place(QStringLiteral("A"), 30.27f, 120.15f)});
    fake()->answer({place(QStringLiteral("B"), 30.27f, 120.15f)});
    fake()->answer({place(QStringLiteral("A"), 30.27f, 120.15f)});
    ASSERT_TRUE(waitUntil([&] { return fake()->pendingCount() == 0 && !search->arrayData().isEmpty(); }));
    testsupport::spin(20);
    ASSERT_EQ(search->arrayData().size(), 1);
    EXPECT_EQ(rowText(0, 100), QStringLiteral("A"));

    // A refresh while page 1 is on its way: the page is listed once.
    openSearch();
    type(QStringLiteral("医"));
    search->refresh();
    ASSERT_EQ(fake()->requests().size(), 2);
    fake()->answer({place(QStringLiteral("A"), 30.27f, 120.15f)});
    fake()->answer({place(QStringLiteral("A"), 30.27f, 120.15f)});
    ASSERT_TRUE(waitUntil([&] { return fake()->pendingCount() == 0 && !search->arrayData().isEmpty(); }));
    testsupport::spin(20);
    EXPECT_EQ(search->arrayData().size(), 1);
}

TEST_F(NearbySearchTest, TheFooterEndsAtTheLastResultAndAFailedPageIsAskedAgain)
{
    openSearch();
    type(QStringLiteral("医院"));
    // The two keystrokes send two requests. This one empty answer goes to the stale "医", and 25
    // comes with the current page.
    fake()->answer({}); // to "医", no longer current
    fake()->answer(numberedPlaces(0, 20), 25);
    ASSERT_TRUE(waitUntil([&] { return search->arrayData().size() == 20; }));
    auto* footer = search->findChild<QPushButton*>(QStringLiteral("loadMoreFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisibleTo(search));

    search->loadMore();
    ASSERT_EQ(fake()->requests().last().page, 2);
    fake()->fail(QStringLiteral("网络错误"));
    ASSERT_TRUE(waitUntil([&] { return !search->isLoadingMore(); }));
    // After the failure the page number has not moved on, so the retry asks for page 2 again.
    search->loadMore();
    EXPECT_EQ(fake()->requests().last().page, 2) << "the page that failed, not the one after";

    // 20 + 5 reaches the 25 given with the pages. The footer then hides, and loadMore sends
    // nothing more.
    fake()->answer(numberedPlaces(20, 5), 25);
    ASSERT_TRUE(waitUntil([&] { return search->arrayData().size() == 25; }));
    EXPECT_FALSE(footer->isVisibleTo(search));
    const qsizetype asked = fake()->requests().size();
    search->loadMore();
    EXPECT_EQ(fake()->requests().size(), asked) << "nothing is asked past the last result";
}

TEST_F(NearbySearchTest, DistancesAreKilometresFromTheGivenPointOrFromZero)
{
    const struct
    {
        platform::Coordinate from;
        float lat;
        float lon;
        const char* text;
    } cases[] = {
        // 1234 m north of the demo point, on the map's measure.
        {kDemo, float(30.2741 + 1234 / 110850.0), 120.1551f, "1.23km"},
        {{}, 0.0f, 0.01f, "1.11km"},
    };
    for (const auto& c : cases) {
        openSearch(c.from);
        type(QStringLiteral("x"));
        fake()->answer({place(QStringLiteral("x"), c.lat, c.lon)});
        ASSERT_TRUE(waitUntil([&] { return search->arrayData().size() == 1; }));
        EXPECT_EQ(rowText(0, 300), QString::fromUtf8(c.text));
        // Pops the screen and turns the event loop so the next case starts from root with a new
        // screen and double.
        navigation->popViewController(false);
        testsupport::turnEventLoop();
    }
}

TEST_F(NearbySearchTest, AChoiceReachesTheDelegateBeforeThePopAndWithoutOneTheScreenStays)
{
    openSearch();
    type(QStringLiteral("医院"));
    // Both keystrokes are answered, so the current one fills row 0 whichever request it is.
    fake()->answer({place(QStringLiteral("澄岚市人民医院"), 30.2677f, 120.1492f)});
    fake()->answer({place(QStringLiteral("澄岚市人民医院"), 30.2677f, 120.1492f)});
    ASSERT_TRUE(waitUntil([&] { return search->rowAt(0) != nullptr; }));
    platform::ViewController* topWhenTold = nullptr;
    delegate.onChoice = [&] { topWhenTold = navigation->topViewController(); };
    QTest::mouseClick(search->rowAt(0), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(delegate.chosen, std::vector<QString>{QStringLiteral("澄岚市人民医院")});
    // The delegate was called while the search was still on top, and the pop back to root follows
    // after it.
    EXPECT_EQ(topWhenTold, search);
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));

    // No delegate: the tap does nothing.
    openSearch();
    search->setDelegate(nullptr);
    type(QStringLiteral("医"));
    fake()->answer({place(QStringLiteral("医"), 30.2677f, 120.1492f)});
    ASSERT_TRUE(waitUntil([&] { return search->rowAt(0) != nullptr; }));
    QTest::mouseClick(search->rowAt(0), Qt::LeftButton, {}, QPoint(30, 20));
    testsupport::spin(50);
    EXPECT_EQ(navigation->topViewController(), search);
    // The count is still the one choice from the first part, so the tap without a delegate
    // recorded nothing.
    EXPECT_EQ(delegate.chosen.size(), 1u);
}
