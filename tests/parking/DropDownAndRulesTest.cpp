// The plate drop-down and the rows of the charging-rules popup.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include "parking/LMRuleInfoViewController.h"
#include "parking/PellTableViewSelect.h"
#include "platform/Config.h"
#include "platform/Window.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace {

// Fixture: a 320×568 window holding a host widget at y = 100 that is 400 high; each drop-down
// opens over this host.
class DropDownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(320, 568);
        host = new QWidget(&window);
        host->setGeometry(0, 100, 320, 400);
        window.show();
    }
    // current() and currentTable() are class-wide, so a drop-down still open when a test ends is
    // closed here and does not reach the next test.
    void TearDown() override { PellTableViewSelect::hiden(); }

    // The list is 30 pixels high per title, capped at 150: three titles give 90, which is the
    // height the first test expects, and six or more give 150. Each chosen index is appended to
    // chosen.
    void open(const QStringList& titles)
    {
        PellTableViewSelect::addPellTableViewSelectWithWindowFrame(
            QRect(10, 40, 120, qMin(int(titles.size()) * 30, 150)), titles, host,
            [this](qint64 index) { chosen.append(index); }, true);
    }
    // Clicks the centre of the row's rectangle inside the list's viewport; a failed ASSERT here
    // returns only from this helper, not from the test.
    static void tapRow(int row)
    {
        QListWidget* list = PellTableViewSelect::currentTable();
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    platform::Window window;
    QWidget* host = nullptr;
    QList<qint64> chosen;
};

BerthRule rule(const QJsonObject& data)
{
    return BerthRule::initWithData(data);
}

} // namespace

TEST_F(DropDownTest, OneDropDownAtATimeAndARowReportsItsIndexThenCloses)
{
    open({"空", "澜A·12345", "澜B·8K618"});
    // A guarded pointer, so the test can see whether opening a second drop-down deletes the first
    // list.
    QPointer<QListWidget> first = PellTableViewSelect::currentTable();
    open({"空", "澜A·12345", "澜B·8K618"});
    // The replaced list is gone only after the event loop turns, so it is turned before the
    // guarded pointer is checked.
    testsupport::turnEventLoop();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(host->findChildren<QListWidget*>().size(), 1);
    EXPECT_EQ(host->findChildren<PellTableViewSelect*>().size(), 1);
    // The background covers the whole window size; the list sits at its frame.
    EXPECT_EQ(PellTableViewSelect::current()->size(), window.size());
    // Once its slide has ended.
    EXPECT_TRUE(testsupport::waitUntil(
        [] { return PellTableViewSelect::currentTable()->geometry() == QRect(10, 40, 120, 90); }));

    // Row indexes count the first row, so tapping the third row reports 2.
    tapRow(2);
    EXPECT_EQ(chosen, QList<qint64>{2});
    EXPECT_EQ(PellTableViewSelect::current(), nullptr);
    // current() is already null after the tap, but the list widget is removed from the host only
    // once the event loop has turned.
    testsupport::turnEventLoop();
    EXPECT_TRUE(host->findChildren<QListWidget*>().isEmpty());
}

TEST_F(DropDownTest, ATapOutsideClosesWithoutAChoice)
{
    open({"空", "澜A·12345"});
    // (250, 300) lies on the background, well outside the list's frame, which spans x 10 to 130
    // and y 40 to 100.
    QTest::mouseClick(PellTableViewSelect::current(), Qt::LeftButton, {}, QPoint(250, 300));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(PellTableViewSelect::current(), nullptr);
    EXPECT_EQ(PellTableViewSelect::currentTable(), nullptr);
}

TEST_F(DropDownTest, TheFirstRowIsCentredAndTheOthersLeftAligned)
{
    open({"空"});
    QListWidget* list = PellTableViewSelect::currentTable();
    // With a single title the list has exactly one row, and that row is centred.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->textAlignment(), int(Qt::AlignCenter));
    open({"空", "澜A·12345"});
    EXPECT_EQ(PellTableViewSelect::currentTable()->item(1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST_F(DropDownTest, TheViewsGoWithTheirOpener)
{
    open({"空", "澜A·12345"});
    // Deleting the host also deletes the drop-down views created over it, and the class-wide
    // references must clear with them.
    delete host;
    host = nullptr;
    // The class-wide references follow the views: nothing dangles, a new opening works.
    EXPECT_EQ(PellTableViewSelect::current(), nullptr);
    EXPECT_EQ(PellTableViewSelect::currentTable(), nullptr);
    // Closing again with nothing open must not fail, since TearDown closes once more as well.
    PellTableViewSelect::hiden();
}

TEST(RuleRows, TimeAndFeeTexts)
{
    struct Case
    {
        const char* name;
        QJsonObject data;
        const char* time;
        const char* fee;
    };
    // Time text: a full date-time keeps its hour and minutes, a 13-character text keeps only its
    // hour, and a missing time shows "(null)". Fee text: a fee of 0, 0.00 or no fee at all gives
    // the free text, while an empty fee keeps the unit with no number. The cap is left out when it
    // is absent or null. The first-hour form is used for a district type of 1, given as a number
    // or as a text, but not for null. Placeholder-like fee texts appear unchanged.
    const Case cases[] = {
        {"full date-time texts",
         {{"rulesstarttime", "2016-01-01 07:30:00"},
          {"rulesendtime", "2016-01-01 19:00:00"},
          {"hourfee", "2"},
          {"maxfee", "20"},
          {"districttype", "0"}},
         "07:30-19:00",
         "2元/小时   每天20元封顶"},
        {"short times",
         {{"rulesstarttime", "7:30"}, {"rulesendtime", "19:00"}, {"hourfee", 2}, {"maxfee", 20}},
         "7:30-19:00",
         "2元/小时   每天20元封顶"},
        {"a 13-character time",
         {{"rulesstarttime", "2016-01-01 07"}, {"rulesendtime", "19:00"}, {"hourfee", "0"}, {"maxfee", "20"}},
         "07-19:00",
         "免费"},
        {"first-hour form",
         {{"rulesstarttime", "08:00"},
          {"rulesendtime", "20:00"},
          {"hourfee", "2"},
          {"firsthourfee", "3"},
          {"maxfee", "20"},
          {"districttype", 1}},
         "08:00-20:00",
         "2元/小时 3元/首小时 每天20元封顶"},
        {"fee 0.00", {{"hourfee", "0.00"}, {"maxfee", "20"}}, "(null)-(null)", "免费"},
        {"fee empty", {{"hourfee", ""}, {"maxfee", "20"}}, "(null)-(null)", "元/小时   每天20元封顶"},
        {"no fee at all", {{"maxfee", "20"}}, "(null)-(null)", "免费"},
        {"no cap", {{"hourfee", "2"}}, "(null)-(null)", "2元/小时"},
        {"a null cap", {{"hourfee", "2"}, {"maxfee", QJsonValue::Null}}, "(null)-(null)", "2元/小时"},
        {"first-hour form without a cap",
         {{"hourfee", "2"}, {"firsthourfee", "3"}, {"districttype", 1}},
         "(null)-(null)",
         "2元/小时 3元/首小时"},
        {"null district type is not the first-hour form",
         {{"hourfee", "2"}, {"maxfee", "5"}, {"districttype", QJsonValue::Null}},
         "(null)-(null)",
         "2元/小时   每天5元封顶"},
        {"a fee text is shown as it is",
         {{"hourfee", "%1"}, {"maxfee", "%2"}, {"districttype", "1"}, {"firsthourfee", "%3"}},
         "(null)-(null)",
         "%1元/小时 %3元/首小时 每天%2元封顶"},
    };
    // Each case builds its rule twice, once for the time text and once for the fee text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LMRuleInfoViewController::timeText(rule(c.data)), QString::fromUtf8(c.time));
        EXPECT_EQ(rule(c.data).shownFeeText(), QString::fromUtf8(c.fee));
    }
}

TEST(RuleRows, AnEmptyListShowsItsHeaderAndNoRows)
{
    LMRuleInfoViewController empty;
    empty.resize(280, 175);
    // tableView() builds the rows or the empty header; nothing is looked up before it has run.
    empty.tableView();
    auto* header = empty.findChild<QLabel*>(QStringLiteral("emptyHeader"));
    ASSERT_NE(header, nullptr);
    // The header text starts with eight spaces, and the comparison includes them.
    EXPECT_EQ(header->text(), QStringLiteral("        该泊位没有收费规则"));
    EXPECT_TRUE(empty.findChildren<QWidget*>(QStringLiteral("ruleRow")).isEmpty());

    LMRuleInfoViewController two;
    // A free rule and a paid rule must each still produce their own row.
    two.setArrayData({rule({{"hourfee", "2"}}), rule({{"hourfee", "0"}})});
    two.tableView();
    EXPECT_EQ(two.findChildren<QWidget*>(QStringLiteral("ruleRow")).size(), 2);
    EXPECT_EQ(two.findChild<QLabel*>(QStringLiteral("emptyHeader")), nullptr);
    EXPECT_EQ(two.title(), QStringLiteral("收费规则"));
}

// Each row keeps its whole fee text within its band, at the smallest screen and the largest.
TEST(RuleRows, EachFeeFitsItsRow)
{
    // Checked at the smallest and the largest screen size; the size is set before the controller
    // is built and laid out.
    for (const QSize screen : {QSize(320, 480), QSize(414, 736)}) {
        SCOPED_TRACE(screen.width());
        platform::Config::shared().setScreenSize(screen);
        LMRuleInfoViewController rules;
        rules.setArrayData({rule({{"rulesstarttime", "2016-01-01 08:00:00"},
                                  {"rulesendtime", "2016-01-01 19:59:59"},
                                  {"hourfee", "3"},
                                  {"firsthourfee", "5"},
                                  {"maxfee", "30"},
                                  {"districttype", "1"}}),
                            rule({{"hourfee", "1.5"}, {"maxfee", "12"}})});
        // The popup is 40 pixels narrower than the screen and takes the controller's fixed list
        // height.
        rules.resize(screen.width() - 40, LMRuleInfoViewController::listHeight);
        rules.tableView();
        testsupport::Screenshots::save(&rules, QStringLiteral("rules_rows_%1").arg(screen.width()));
        const auto fees = rules.findChildren<QLabel*>(QStringLiteral("feeLabel"));
        ASSERT_EQ(fees.size(), 2);
        for (QLabel* fee : fees) {
            const QWidget* band = fee->parentWidget();
            // Each fee label must lie inside its parent band. Its height must be at least what its
            // wrapped text needs at its width. Its wrapped text must have some width and must end
            // within the label.
            EXPECT_LE(fee->geometry().right(), band->width() - 1) << fee->text().toStdString();
            EXPECT_GE(fee->height(), fee->heightForWidth(fee->width())) << fee->text().toStdString();
            EXPECT_LE(fee->geometry().bottom(), band->height() - 1);
            EXPECT_GE(fee->fontMetrics().boundingRect(fee->rect(), Qt::TextWordWrap, fee->text()).width(), 1);
            EXPECT_LE(fee->fontMetrics().boundingRect(fee->rect(), Qt::TextWordWrap, fee->text()).right(),
                      fee->width());
        }
    }
}
