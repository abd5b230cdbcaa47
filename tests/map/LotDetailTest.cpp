// The lot detail: the ring and its label, the rule rows' texts, the rules request and its failure, and
// the delayed ring fill bound to the screen.
#include "GuidanceFixture.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QUrlQuery>

#include "map/LMParklotsDetailViewController.h"
#include "parking/LMRuleInfoViewController.h"
#include "platform/Config.h"
#include "platform/ProgressRingView.h"
#include "platform/Toast.h"
#include "platform/ViewTag.h"
#include "support/Screenshots.h"
#include "support/ScriptedServer.h"
#include "support/WholeInWindow.h"

using guidancetest::GuidanceTest;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// The path the scripted server answers and rulesRequests counts.
const QByteArray kRulesPath = "/xq-app-inf/charge_rules/berth_section_price";

// The success envelope: resultCode "000000" with the payload under "data". The failure test
// instead sends another code and no data.
ScriptedAnswer success(const QJsonValue& data)
{
    return ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("000000")},
                                            {QStringLiteral("resultMsg"), QStringLiteral("查询成功")},
                                            {QStringLiteral("data"), data}});
}

// put skips undefined values, so passing a default QJsonValue leaves that key out of the rule
// entirely. This lets cases model a missing key apart from null. The times default to 08:00 to
// 20:00.
QJsonObject rule(const QJsonValue& hourfee, const QJsonValue& maxfee,
                 const QJsonValue& start = QStringLiteral("2016-01-01 08:00:00"),
                 const QJsonValue& end = QStringLiteral("2016-01-01 20:00:00"))
{
    QJsonObject made;
    const auto put = [&](const char* key, const QJsonValue& value) {
        if (!value.isUndefined())
            made.insert(QLatin1String(key), value);
    };
    put("hourfee", hourfee);
    put("maxfee", maxfee);
    put("rulesstarttime", start);
    put("rulesendtime", end);
    return made;
}

BerthRule ruleOf(const QJsonObject& object)
{
    return BerthRule::initWithData(object);
}

// Traced: 0, "0.00", a missing or a null hourfee each show "免费" whatever the cap. An empty string
// is not free and yields "元/小时" with nothing before it. A missing, null or empty maxfee drops the
// cap part. Values are inserted as given, so "12.50" keeps its zeros and "%1"/"%2" are not
// expanded a second time. Note the three spaces before the cap.
TEST(LotDetailTexts, FeeText)
{
    const QJsonValue none;
    const struct
    {
        QJsonValue hourfee;
        QJsonValue maxfee;
        QString shown;
    } cases[] = {
        {0, 20, QStringLiteral("免费")},
        {QStringLiteral("0.00"), 20, QStringLiteral("免费")},
        {none, 20, QStringLiteral("免费")},
        {QJsonValue::Null, 20, QStringLiteral("免费")},
        {QStringLiteral(""), 20, QStringLiteral("元/小时   每天20元封顶")},
        {QStringLiteral("2"), 20, QStringLiteral("2元/小时   每天20元封顶")},
        {1.5, QStringLiteral("12.50"), QStringLiteral("1.5元/小时   每天12.50元封顶")},
        // A rule without a cap shows no cap at all.
        {3, none, QStringLiteral("3元/小时")},
        {3, QJsonValue::Null, QStringLiteral("3元/小时")},
        {3, QStringLiteral(""), QStringLiteral("3元/小时")},
        {QStringLiteral("2%1"), QStringLiteral("%2"), QStringLiteral("2%1元/小时   每天%2元封顶")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ruleOf(rule(c.hourfee, c.maxfee)).shownFeeText(), c.shown) << c.shown.toStdString();
}

// Traced: a full date-time keeps its HH:MM part. Text after the space that is shorter than five
// characters is kept as it is ("20:0", "2"). A start that ends at the space is shown whole.
// Missing and null both give empty halves, leaving just the dash.
TEST(LotDetailTexts, TimeWindowCutsToHourAndMinute)
{
    const QJsonValue none;
    const struct
    {
        QJsonValue start;
        QJsonValue end;
        QString shown;
    } cases[] = {
        {QStringLiteral("2016-01-01 08:00:00"), QStringLiteral("2016-01-01 20:00:00"), QStringLiteral("08:00-20:00")},
        {QStringLiteral("08:00"), QStringLiteral("2016-01-01 20:0"), QStringLiteral("08:00-20:0")},
        {QStringLiteral("2016-01-01 "), QStringLiteral("2016-01-01 2"), QStringLiteral("2016-01-01 -2")},
        {none, QJsonValue::Null, QStringLiteral("-")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LMParklotsDetailViewController::timeText(ruleOf(rule(2, 20, c.start, c.end))), c.shown)
            << c.shown.toStdString();
}

// The fill is free over total, held within 0 to 1: 3/8 gives 0.375, 12/40 gives 0.3, and 9/8 is
// capped at 1. A total of 0 gives 0 rather than dividing, and so does -1 free.
TEST(LotDetailTexts, RingFillAndColouredRun)
{
    const struct
    {
        int free, total;
        double progress;
    } fills[] = {{3, 8, 0.375}, {0, 0, 0}, {5, 0, 0}, {12, 40, 0.3}, {9, 8, 1}, {-1, 8, 0}};
    for (const auto& f : fills)
        EXPECT_DOUBLE_EQ(LMParklotsDetailViewController::occupancyProgress(f.free, f.total), f.progress)
            << f.free << "/" << f.total;
    // The coloured run is the free number and the slash.
    EXPECT_TRUE(LMParklotsDetailViewController::berthCountText(3, 8).contains(QStringLiteral(";\">3/</span>8")));
    EXPECT_TRUE(LMParklotsDetailViewController::berthCountText(12, 40).contains(QStringLiteral(";\">12/</span>40")));
}

// Points the app server at the scripted server and clears recent toasts, so each test sees only
// its own messages.
class LotDetail : public GuidanceTest
{
protected:
    void SetUp() override
    {
        GuidanceTest::SetUp();
        platform::Config::shared().setAppServer(server.url());
        platform::Toast::clearRecentTexts();
    }
    // No coordinates are set, so only the ring, the texts and the rules request are exercised.
    LMParklotsDetailViewController* open(int emptyNum = 3, int totalNum = 8)
    {
        auto* screen = new LMParklotsDetailViewController;
        LMParklotsForTAVL lot;
        lot.code = QStringLiteral("CL0001");
        lot.name = QStringLiteral("澄岚中心广场停车场");
        lot.emptyNum = emptyNum;
        lot.totalNum = totalNum;
        lot.distance = QStringLiteral("0.25");
        screen->setParklotsForTAVL(lot);
        push(screen);
        return screen;
    }
    static platform::ProgressRingView* ring(QWidget* screen)
    {
        return screen->findChild<platform::ProgressRingView*>(QStringLiteral("progressRing"));
    }
    static QStringList texts(QWidget* screen, const char* name)
    {
        QStringList found;
        for (QLabel* label : screen->findChildren<QLabel*>(QLatin1String(name)))
            found.append(label->text());
        return found;
    }
    // Counting only the rules path lets a test prove the screen made no retry.
    int rulesRequests() const
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == kRulesPath ? 1 : 0;
        return count;
    }
    testsupport::ScriptedServer server;
};

// The answer is held back past ringDelayMs, so the ring fills first. The rows arriving afterwards
// must then leave that same ring, at the same fill, in place.
TEST_F(LotDetail, RulesAnsweredAfterTheRingIsFilledListInOrderAndLeaveTheRing)
{
    server.setAnswer(kRulesPath, success(QJsonObject{{QStringLiteral("rules"),
                                                      QJsonArray{rule(QStringLiteral("3"), 30), rule(0, 0)}}})
                                     .late(LMParklotsDetailViewController::ringDelayMs + 500));
    LMParklotsDetailViewController* screen = open(3, 8);
    EXPECT_EQ(screen->title(), QStringLiteral("澄岚中心广场停车场"));
    platform::ProgressRingView* filled = ring(screen);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->progress(), 0);
    ASSERT_TRUE(waitUntil([&] { return filled->progress() > 0; }));
    EXPECT_DOUBLE_EQ(filled->progress(), 0.375);
    EXPECT_EQ(texts(screen, "distanceLabel"), QStringList{QStringLiteral("0.25km")});
    EXPECT_TRUE(texts(screen, "feeLabel").isEmpty());

    ASSERT_TRUE(waitUntil([&] { return texts(screen, "feeLabel").size() == 2; }));
    EXPECT_EQ(texts(screen, "feeLabel"),
              (QStringList{QStringLiteral("3元/小时   每天30元封顶"), QStringLiteral("免费")}));
    EXPECT_EQ(texts(screen, "timeLabel"), (QStringList{QStringLiteral("08:00-20:00"), QStringLiteral("08:00-20:00")}));
    // Pointer equality shows that showing the rules did not rebuild the ring.
    EXPECT_EQ(ring(screen), filled);
    EXPECT_DOUBLE_EQ(filled->progress(), 0.375);
    ASSERT_EQ(rulesRequests(), 1);
    // The lot's code is sent as berthSectionCode.
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(server.requests().front().query))
                  .queryItemValue(QStringLiteral("berthSectionCode")),
              QStringLiteral("CL0001"));
}

// A rule row says what the berth's rules popup says, a first hour dearer than the others included, and at every
// size shows its whole text: a price shown lower than charged, or a cap cut off, misleads the driver.
TEST_F(LotDetail, RuleRowsReadAsThePopupAndShowTheirWholeText)
{
    // This rule also has districttype 1 and a first-hour fee; its row text has single spaces,
    // unlike the three in the plain form.
    QJsonObject firstHour = rule(QStringLiteral("3"), QStringLiteral("30"));
    firstHour.insert(QStringLiteral("districttype"), 1);
    firstHour.insert(QStringLiteral("firsthourfee"), QStringLiteral("5"));
    const QJsonArray rules{firstHour, rule(QStringLiteral("2"), QStringLiteral("12")),
                           rule(QStringLiteral("2.50"), QStringLiteral("12.50")), rule(0, 0)};
    server.setAnswer(kRulesPath, success(QJsonObject{{QStringLiteral("rules"), rules}}));

    // What the popup shows for the same rules.
    LMRuleInfoViewController popup;
    popup.setArrayData(BerthRule::rulesWithValue(rules));
    QStringList popupTexts;
    for (QLabel* fee : popup.tableView()->findChildren<QLabel*>(QStringLiteral("feeLabel")))
        popupTexts.append(fee->text());
    ASSERT_EQ(popupTexts.size(), 4);
    EXPECT_EQ(popupTexts.first(), QStringLiteral("3元/小时 5元/首小时 每天30元封顶"));

    // A fresh window per size, made after setScreenSize, so the layout is built at that size.
    for (const QSize size : {QSize(320, 480), QSize(375, 667), QSize(414, 736)}) {
        SCOPED_TRACE(size.width());
        platform::Config::shared().setScreenSize(size);
        window = std::make_unique<platform::Window>();
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->show();
        LMParklotsDetailViewController* screen = open();
        ASSERT_TRUE(waitUntil([&] { return texts(screen, "feeLabel").size() == 4; }));
        EXPECT_EQ(texts(screen, "feeLabel"), popupTexts);

        // QRect::bottom is inclusive, hence the +1 before comparing with the next row's top.
        int below = 0; // the rows follow one another without overlapping
        for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("ruleRow"))) {
            EXPECT_GE(row->y(), below);
            below = row->geometry().bottom() + 1;
            for (QLabel* label : row->findChildren<QLabel*>()) {
                const QString text = label->text();
                if (text.isEmpty())
                    continue;
                const QRect room = label->contentsRect();
                const QFontMetrics metrics(label->font());
                // A wrapping label is measured within its own width. Any other label is measured
                // as one unbounded line, so a clipped text shows up as too wide.
                const QRect needed =
                    label->wordWrap() ? metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text)
                                      : metrics.boundingRect(QRect(0, 0, 10000, 10000), 0, text);
                EXPECT_LE(needed.width(), room.width()) << text.toStdString();
                EXPECT_LE(needed.height(), room.height()) << text.toStdString();
                QRect shown;
                // The label is checked again against the window, which catches text pushed past
                // the visible area.
                EXPECT_TRUE(testsupport::wholeInWindow(label, window.get(), &shown)) << text.toStdString();
            }
        }
        if (size.width() == 320 || size.width() == 414)
            testsupport::Screenshots::save(window.get(),
                                           QStringLiteral("lot_detail_%1x%2").arg(size.width()).arg(size.height()));
    }
}

// A non-success resultCode puts resultMsg in a toast. The header stays, no fee rows appear, and
// the request is made only once.
TEST_F(LotDetail, AFailureIsToastedAndLeavesTheRulesEmptyWithoutRetry)
{
    server.setAnswer(kRulesPath,
                     ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("100004")},
                                                      {QStringLiteral("resultMsg"), QStringLiteral("路段不存在")}}));
    LMParklotsDetailViewController* screen = open(0, 0);
    ASSERT_TRUE(waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("路段不存在")); }));
    EXPECT_EQ(texts(screen, "rulesHeader"), QStringList{QStringLiteral("收费规则")});
    EXPECT_TRUE(texts(screen, "feeLabel").isEmpty());
    // Waiting past ringDelayMs shows that the delayed fill ran and still left the ring at 0.
    testsupport::spin(LMParklotsDetailViewController::ringDelayMs + 200);
    EXPECT_EQ(ring(screen)->progress(), 0); // a total of 0 leaves the ring empty
    EXPECT_EQ(rulesRequests(), 1);
}

// The rules request never answers, and the screen is closed before ringDelayMs elapses.
TEST_F(LotDetail, AScreenClosedBeforeTheRingFillsLeavesNothingBehind)
{
    server.setDefaultAnswer(ScriptedAnswer::never());
    QPointer<LMParklotsDetailViewController> screen = open();
    screen->returnBtnAction();
    // The QPointer turns null once the screen is deleted. The pending fill must then run without
    // touching it.
    ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
    testsupport::spin(LMParklotsDetailViewController::ringDelayMs + 200); // the delayed fill dies with it
    EXPECT_EQ(navigation->topViewController(), root);
}

} // namespace
