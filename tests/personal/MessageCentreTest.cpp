// The message centre: the stored pushes of the account with swipe deletion, and the complaint bubbles.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>

#include <sqlite3.h>

#include "personal/LMMoreServerMsgViewController.h"
#include "personal/LMSysMsgView.h"
#include "personal/PersonalScreenTest.h"
#include "platform/Clock.h"
#include "services/LocalMsgManager.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

using namespace personaltest;
using testsupport::waitUntil;

namespace {

// A second account, used to show that each account lists only its own messages.
const QString kOtherPhone = QStringLiteral("13900002222");

// Switches the current account and sets the clock before inserting, so the message is stored under
// that account with that time. The account stays switched after the call returns.
void storeAt(const QString& account, const QString& text, const QTime& time)
{
    LMLocalDataSet::shared().account(account);
    platform::Clock::setNow(QDateTime(QDate(2026, 5, 1), time, platform::Clock::timeZone()));
    LocalMsgManager::getLocalMsgManager().insertMessage(text);
}

// Builds one complaint row as the list answer carries it. An Undefined addtime or replytime leaves
// that key out entirely, while Null or any other value is inserted as given; the reply defaults to
// Null.
QJsonObject complaint(const QJsonValue& addtime, const QJsonValue& replytime, const QString& content,
                      const QJsonValue& reply = QJsonValue::Null)
{
    QJsonObject row{{QStringLiteral("comorderid"), QStringLiteral("7")},
                    {QStringLiteral("comcontent"), content},
                    {QStringLiteral("complainreplytext"), reply}};
    if (!addtime.isUndefined())
        row.insert(QStringLiteral("addtime"), addtime);
    if (!replytime.isUndefined())
        row.insert(QStringLiteral("replytime"), replytime);
    return row;
}

class MessageCentreTest : public PersonalScreenTest
{
protected:
    // By default the complaint list answers empty, so opening the centre does not fail its
    // system-message request.
    void SetUp() override
    {
        PersonalScreenTest::SetUp();
        server.setAnswer(appPath("/complain/list"), success(QJsonArray{}));
    }
    // The centre on top, for the demo phone: in a new stack the first time, pushed over the root after.
    void openCentre()
    {
        // The account is reset to the demo phone on every call, because storeAt may have switched
        // it.
        LMLocalDataSet::shared().account(kPhone);
        // The first call builds a new navigation stack. Later calls push onto it and wait, since
        // the push may take effect after the call returns.
        if (!navigation) {
            navigation = open(centre);
            return;
        }
        navigation->pushViewController(centre, false);
        EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == centre; }));
    }
    // Reads the label with the given tag from each push row, in row order. The default tag gives
    // the message text, and kPushTimeLabelTag gives the time.
    QStringList pushTexts(int tag = LMMoreServerMsgViewController::kPushMessageLabelTag) const
    {
        QStringList texts;
        for (SwipeRow* row : centre->pushRows())
            texts.append(qobject_cast<QLabel*>(platform::viewWithTag(row, tag))->text());
        return texts;
    }
    // Reads the message field of each row returned by getMessages, to compare what is stored with
    // what is shown.
    QStringList storedTexts() const
    {
        QStringList texts;
        for (const QJsonValue& row : LocalMsgManager::getLocalMsgManager().getMessages().toArray())
            texts.append(row[QStringLiteral("message")].toString());
        return texts;
    }
    // A right-button click opens the row's utility buttons, and the first one deletes. The ASSERT
    // returns only from this helper, so the calling test carries on after a failure here.
    static void swipeDelete(SwipeRow* row)
    {
        QTest::mouseClick(row, Qt::RightButton, {}, QPoint(20, 20));
        ASSERT_TRUE(row->isOpen());
        QTest::mouseClick(row->rightUtilityButton(0), Qt::LeftButton);
    }
    // Bubbles for the given complaints, once the answer is in.
    QList<LMSysMsgView*> bubbles(const QJsonArray& rows)
    {
        server.setAnswer(appPath("/complain/list"), success(rows));
        openCentre();
        EXPECT_TRUE(waitUntil([&] { return centre->sysMsgViewMutArray().size() == rows.size(); }));
        QList<LMSysMsgView*> views;
        for (const auto& view : centre->sysMsgViewMutArray())
            views.append(view.data());
        return views;
    }
    static QString labelText(QWidget* view, const char* name)
    {
        auto* label = view->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Replaced with a new controller whenever a test pops the old one, so each visit loads its
    // lists again.
    LMMoreServerMsgViewController* centre = new LMMoreServerMsgViewController;
    platform::NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(MessageCentreTest, PushListShowsTheAccountsMessagesNewestFirst)
{
    storeAt(kPhone, QStringLiteral("早上的提醒"), QTime(8, 0, 0));
    storeAt(kOtherPhone, QStringLiteral("别人的消息"), QTime(9, 0, 0));
    // Two messages share one second. The later insert is listed first, so ties come out in reverse
    // insertion order.
    storeAt(kPhone, QStringLiteral("同一秒之一"), QTime(10, 0, 0));
    // The tags must show as written, which the plain-text format check below confirms.
    storeAt(kPhone, QStringLiteral("同一秒之二 <b>不是粗体</b>"), QTime(10, 0, 0));
    openCentre();

    EXPECT_EQ(pushTexts(), (QStringList{QStringLiteral("同一秒之二 <b>不是粗体</b>"), QStringLiteral("同一秒之一"),
                                        QStringLiteral("早上的提醒")}));
    EXPECT_EQ(pushTexts(LMMoreServerMsgViewController::kPushTimeLabelTag),
              (QStringList{QStringLiteral("2026-05-01 10:00:00"), QStringLiteral("2026-05-01 10:00:00"),
                           QStringLiteral("2026-05-01 08:00:00")}));
    auto* first = qobject_cast<QLabel*>(
        platform::viewWithTag(centre->pushRows().first(), LMMoreServerMsgViewController::kPushMessageLabelTag));
    EXPECT_EQ(first->textFormat(), Qt::PlainText);
    // Every stored row is 70 high, and the height list keeps these values as strings.
    EXPECT_EQ(centre->pushMsgCellHeightMutArray(), QStringList(3, QStringLiteral("70")));
    EXPECT_EQ(centre->pushRows().first()->height(), 70);
    EXPECT_EQ(centre->title(), QString());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_message_push"));

    // A long alert shows in two lines, the second cut with "…".
    const QString longAlert = QStringLiteral("您的车辆已驶离泊位，") + QString(80, QChar(0x8d39));
    // The centre is popped and a fresh one opened, so the list includes the new message.
    navigation->popViewController(false);
    storeAt(kPhone, longAlert, QTime(11, 0, 0));
    centre = new LMMoreServerMsgViewController;
    openCentre();
    const QString shown = pushTexts().value(0);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("您的车辆已驶离泊位，"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Shorter than the original, so characters were removed before the ellipsis was added.
    EXPECT_LT(shown.size(), longAlert.size());
    EXPECT_EQ(pushTexts().value(1), QStringLiteral("同一秒之二 <b>不是粗体</b>"));

    // Another account sees only its own.
    navigation->popViewController(false);
    centre = new LMMoreServerMsgViewController;
    // The account is switched and the centre pushed directly, because openCentre would switch back
    // to the demo phone.
    LMLocalDataSet::shared().account(kOtherPhone);
    navigation->pushViewController(centre, false);
    ASSERT_TRUE(waitUntil([&] { return centre->isVisible(); }));
    EXPECT_EQ(pushTexts(), QStringList{QStringLiteral("别人的消息")});
}

TEST_F(MessageCentreTest, SwipeDeletesFromTheStoreAndAFailedDeleteKeepsTheRow)
{
    storeAt(kPhone, QStringLiteral("第一条"), QTime(8, 0, 0));
    storeAt(kPhone, QStringLiteral("第二条"), QTime(9, 0, 0));
    storeAt(kPhone, QStringLiteral("第三条"), QTime(10, 0, 0));
    openCentre();

    // A drag to the left opens a row too; a short one snaps back.
    SwipeRow* row = centre->pushRows().at(1);
    // A 10-point drag to the left is too short, so the row snaps closed; the 80-point drag that
    // follows opens it.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseMove(row, QPoint(190, 30));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(190, 30));
    EXPECT_FALSE(row->isOpen());
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseMove(row, QPoint(120, 30));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(120, 30));
    ASSERT_TRUE(row->isOpen());
    EXPECT_EQ(row->rightUtilityButton(0)->text(), QStringLiteral("删除"));
    QTest::mouseClick(row->rightUtilityButton(0), Qt::LeftButton);
    // The middle row was deleted, and the store now matches the list.
    ASSERT_TRUE(waitUntil([&] { return centre->pushRows().size() == 2; }));
    EXPECT_EQ(pushTexts(), (QStringList{QStringLiteral("第三条"), QStringLiteral("第一条")}));
    EXPECT_EQ(storedTexts(), pushTexts());

    // The store is locked by another writer: the delete fails, is logged, and the row stays.
    sqlite3* db = nullptr;
    // A second connection takes an exclusive lock, so the manager's delete cannot write.
    ASSERT_EQ(sqlite3_open(LocalMsgManager::getLocalMsgManager().getDBUrl().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Collects log messages from here on, so the failed delete's log line can be found.
    testsupport::LogCapture log;
    swipeDelete(centre->pushRows().first());
    // Spinning briefly gives the delete time to fail before the test checks that the row is still
    // there.
    testsupport::spin(20);
    EXPECT_EQ(pushTexts(), (QStringList{QStringLiteral("第三条"), QStringLiteral("第一条")}));
    EXPECT_FALSE(log.messages().filter(QStringLiteral("could not be deleted")).isEmpty());
    // Rolling back and closing releases the lock for the retry.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // Once the store is free again the same row goes; the next visit lists what is left.
    swipeDelete(centre->pushRows().first());
    ASSERT_TRUE(waitUntil([&] { return centre->pushRows().size() == 1; }));
    // Only the oldest message remains in the store.
    EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("第一条")});
}

TEST_F(MessageCentreTest, BubbleTextsAndDateCuts)
{
    struct Case
    {
        QJsonObject row;
        QString questionDate;
        QString answerDate; // "<none>": no reply part
        QString answer;
    };
    // Undefined leaves a key out of the row, and Null sends JSON null; the cases need both.
    const QJsonValue none(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);
    const QString noReply = QStringLiteral("<none>");
    // A dashed timestamp and a fourteen-digit one both cut to month, day, hour and minute. A date
    // with no time, a number, or a missing or null time gives an empty date label, and so does a
    // month-only reply time. The last case shows that a full reply time brings in the reply part
    // even when the reply text is null, which then reads "<null>".
    const Case cases[] = {
        {complaint(QStringLiteral("2026-03-07 09:05:30"), null, QStringLiteral("标线不清")),
         QStringLiteral("03月07日  09 : 05"), noReply, noReply},
        {complaint(QStringLiteral("2026-03-07 09:05:30"), QStringLiteral("2026-03-08 18:40:00"),
                   QStringLiteral("晚上收费"), QStringLiteral("已退还")),
         QStringLiteral("03月07日  09 : 05"), QStringLiteral("03月08日  18 : 40"),
         QStringLiteral("回复：\n    已退还")},
        {complaint(QStringLiteral("20260307090530"), none, QStringLiteral("x")), QStringLiteral("03月07日  09 : 05"),
         noReply, noReply},
        {complaint(QStringLiteral("2026-03-07"), QStringLiteral(""), QStringLiteral("x")), QString(), noReply, noReply},
        {complaint(none, 20260307090530.0, QStringLiteral("x")), QString(), noReply, noReply},
        {complaint(null, QStringLiteral("2026-03"), QStringLiteral("x"), QStringLiteral("短日期的回复")), QString(),
         QString(), QStringLiteral("回复：\n    短日期的回复")},
        {complaint(QJsonArray{1}, QStringLiteral("2026-03-08 18:40:00"), QStringLiteral("x"), null), QString(),
         QStringLiteral("03月08日  18 : 40"), QStringLiteral("回复：\n    <null>")},
    };
    QJsonArray rows;
    for (const Case& c : cases)
        rows.append(c.row);
    const QList<LMSysMsgView*> views = bubbles(rows);
    ASSERT_EQ(views.size(), rows.size());
    for (qsizetype i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        EXPECT_EQ(labelText(views[i], "questionDateLabel"), c.questionDate);
        EXPECT_EQ(labelText(views[i], "questionLabel"),
                  QStringLiteral("我：\n    ") + c.row.value(QStringLiteral("comcontent")).toString());
        EXPECT_EQ(labelText(views[i], "answerDateLabel"), c.answerDate);
        EXPECT_EQ(labelText(views[i], "answerLabel"), c.answer);
        // Reply dates must be right-aligned; this is checked only where a reply part exists.
        if (c.answer != noReply) {
            auto* date = views[i]->findChild<QLabel*>(QStringLiteral("answerDateLabel"));
            EXPECT_TRUE(date->alignment() & Qt::AlignRight);
        }
        // Rows in the order of the answer, each as tall as its bubble and the margin.
        EXPECT_DOUBLE_EQ(centre->sysMsgCellHeightMutArray().at(i).toDouble(), views[i]->height() + 10);
    }
    // Every label in the system table must be plain text, so complaint and reply content is never
    // read as markup.
    for (QLabel* label : centre->tableView_sysMsg()->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(MessageCentreTest, SystemListIsFittedToItsRowsAndScrollsOnlyWhenTaller)
{
    const QJsonObject shortOne = complaint(QStringLiteral("2026-03-07 09:05:30"), QStringLiteral("2026-03-08 10:00:00"),
                                           QStringLiteral("一行"), QStringLiteral("好的"));
    const QJsonObject tallOne = complaint(QStringLiteral("2026-03-07 09:05:30"), QJsonValue::Null,
                                          QStringLiteral("第一行\n第二行\n第三行\n") + QString(60, QChar(0x8f66)));
    const QList<LMSysMsgView*> views = bubbles({shortOne, tallOne});
    ASSERT_EQ(views.size(), 2);
    // The tall bubble only has to come within 36 of the short one, which carries a reply part that
    // the tall one lacks.
    EXPECT_GT(views[1]->height(), views[0]->height() - 36) << "several lines make a taller bubble";

    // Still on the push segment: the system list is hidden until chosen.
    EXPECT_TRUE(centre->tableView_pushMsg()->isVisible());
    EXPECT_FALSE(centre->tableView_sysMsg()->isVisible());
    QTest::mouseClick(centre->titleSegmented()->findChild<QPushButton*>(QStringLiteral("segment1")), Qt::LeftButton);
    EXPECT_FALSE(centre->tableView_pushMsg()->isVisible());
    ASSERT_TRUE(centre->tableView_sysMsg()->isVisible());
    // The table is as tall as the two bubbles plus 10 per row, the same margin used in the row
    // heights; NEAR allows 1 for rounding.
    const double sum = views[0]->height() + views[1]->height() + 20;
    EXPECT_NEAR(centre->tableView_sysMsg()->height(), sum, 1);
    EXPECT_FALSE(centre->sysTableScrollEnabled());
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_message_system"));

    // Enough complaints to pass the room under the title bar: the table keeps that room and scrolls.
    navigation->popViewController(false);
    centre = new LMMoreServerMsgViewController;
    QJsonArray many;
    // Twelve short complaints are more than the room below the title bar can hold.
    for (int i = 0; i < 12; ++i)
        many.append(shortOne);
    const QList<LMSysMsgView*> all = bubbles(many);
    ASSERT_EQ(all.size(), 12);
    EXPECT_TRUE(centre->sysTableScrollEnabled());
    // The table keeps that room and ends at the centre's bottom; adding 1 converts QRect's
    // inclusive bottom.
    EXPECT_EQ(centre->tableView_sysMsg()->geometry().bottom() + 1, centre->height());
}

TEST_F(MessageCentreTest, SystemListFailuresAndOddAnswers)
{
    // Switching before the answer: an empty list, the control still usable.
    server.setAnswer(appPath("/complain/list"), failure(QStringLiteral("查询失败")).late(300));
    openCentre();
    // Switching to the system segment and back before the answer arrives must leave both tables
    // switchable.
    centre->segmentedSelectChange(1);
    EXPECT_TRUE(centre->tableView_sysMsg()->isVisible());
    centre->segmentedSelectChange(0);
    ASSERT_TRUE(waitForToast(QStringLiteral("查询失败")));
    EXPECT_TRUE(centre->sysMsgViewMutArray().isEmpty());
    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    // The request is a GET whose only query item is the account phone.
    EXPECT_EQ(queryValue(request, QStringLiteral("userCode")), kPhone);
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(request.query)).queryItems().size(), 1) << "no page is sent";

    // Data that is not a list, or elements that are not objects: no rows and no failure.
    for (const QJsonValue& data : {QJsonValue(QStringLiteral("x")), QJsonValue(QJsonArray{1, QStringLiteral("a")})}) {
        navigation->popViewController(false);
        centre = new LMMoreServerMsgViewController;
        server.setAnswer(appPath("/complain/list"), success(data));
        server.clearRequests();
        navigation->pushViewController(centre, false);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
        // Spinning lets the answer be handled before the test checks that no bubbles were made.
        testsupport::spin(50);
        EXPECT_TRUE(centre->sysMsgViewMutArray().isEmpty());
    }
}

// Only strings lose their separators: a dashed timestamp becomes digits only and an empty string
// stays empty. Null, undefined and numbers pass through unchanged.
TEST(SysMsgForAnswer, DatesAreStrippedOnlyWhenTheyAreText)
{
    const struct
    {
        QJsonValue in;
        QJsonValue stripped;
    } cases[] = {
        {QStringLiteral("2026-03-07 09:05:30"), QStringLiteral("20260307090530")},
        {QStringLiteral(""), QStringLiteral("")},
        {QJsonValue::Null, QJsonValue::Null},
        {QJsonValue::Undefined, QJsonValue::Undefined},
        {42, 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LMSysMsgForAnswer::stripDate(c.in), c.stripped);
    // A row with only an order ID and a null reply time. The missing addtime stays Undefined, the
    // null reply time stays null, there is no answer, and answerCode comes out as an empty string.
    const LMSysMsgForAnswer record = LMSysMsgForAnswer::initWithData(
        {{QStringLiteral("comorderid"), 9}, {QStringLiteral("replytime"), QJsonValue::Null}});
    EXPECT_EQ(record.questionCode, QJsonValue(9));
    EXPECT_TRUE(record.questionDate.isUndefined());
    EXPECT_TRUE(record.answerDate.isNull());
    EXPECT_FALSE(record.hasAnswer());
    EXPECT_EQ(record.answerCode, QJsonValue(QStringLiteral("")));
    // A null record gives a null bubble, as it does for the cards.
    EXPECT_EQ(LMSysMsgView::initCustomView(QRect(0, 0, 300, 300), nullptr), nullptr);
}
