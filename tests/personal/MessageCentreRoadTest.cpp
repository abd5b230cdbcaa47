// End to end against the devserver in a real window: a complaint is written and sent, the operator answers
// it through the devserver's reply route, and the message centre shows both; a push reaches the running
// app through its push socket, is listed, and is deleted.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTest>

#include <httplib.h>

#include "account/LMLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/LMMainViewController.h"
#include "personal/LMMoreServerMsgViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/LMPersonalComplainViewController.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/PushService.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMLocalDataSet.h"
#include "services/LMNet.h"
#include "services/LocalMsgManager.h"
#include "support/AppRoadTest.h"
#include "support/FakeReachability.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using testsupport::waitUntil;

namespace {

const QString kDemoPhone = QStringLiteral("13800138000");

class MessageCentreRoadTest : public testsupport::AppRoadTest
{
protected:
    void TearDown() override
    {
        platform::PushService::shared().reset();
        AppRoadTest::TearDown();
    }

    static void tapTag(QWidget* screen, int tag)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        QWidget* target = platform::viewWithTag(screen, tag);
        ASSERT_NE(target, nullptr) << tag;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
};

QStringList labelTexts(QWidget* root, const char* name)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>(QLatin1String(name)))
        texts.append(label->text());
    return texts;
}

} // namespace

TEST_F(MessageCentreRoadTest, ComplaintAnsweredAndPushListedThenDeleted)
{
    LMMainViewController* menu = logIn();
    ASSERT_NE(menu, nullptr);

    // 投诉建议 (the personal centre opens it; here it is opened directly).
    auto* form = new LMPersonalComplainViewController;
    navigation()->pushViewController(form, true);
    ASSERT_EQ(waitForTop<LMPersonalComplainViewController>(), form);
    QTest::mouseClick(form->contentTextView()->viewport(), Qt::LeftButton);
    form->contentTextView()->insertPlainText(QStringLiteral("文化街停车场出口的道闸经常抬不起来。"));
    QTest::mouseClick(form->submitBtn(), Qt::LeftButton);
    ASSERT_EQ(waitForTop<LMMainViewController>(), menu);
    EXPECT_TRUE(platform::Toast::recentTexts().contains(QStringLiteral("投诉建议提交成功！")));

    // The operator answers through the loopback reply route.
    const QString id = devserver.announcedComplaint(kDemoPhone);
    ASSERT_FALSE(id.isEmpty());
    httplib::Client ops("127.0.0.1", devserver.port());
    const std::string body =
        QStringLiteral(R"({"comorderid":"%1","text":"已通知维修人员，明日完成检修。"})").arg(id).toUtf8().toStdString();
    const auto answer = ops.Post("/ops/complain/reply", devserver.staffHeaders(), body, "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;

    // A push reaches the running app through its socket.
    const QString socketPath = platform::Config::shared().home() + QStringLiteral("/push.sock");
    ASSERT_TRUE(platform::PushService::shared().listen(socketPath));
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(R"({"aps":{"alert":"您在滨江路的停车将在10分钟后到期"}})"
                 "\n");
    socket.flush();
    ASSERT_TRUE(waitUntil([&] { return LocalMsgManager::getLocalMsgManager().getMessages().toArray().size() == 1; }));

    // 更多服务 → 消息中心.
    tapTag(menu, 1004);
    auto* more = waitForTop<LMMoreServerViewController>();
    ASSERT_NE(more, nullptr);
    tapTag(more, LMMoreServerViewController::MessageTag);
    auto* centre = waitForTop<LMMoreServerMsgViewController>();
    ASSERT_NE(centre, nullptr);

    ASSERT_TRUE(waitUntil([&] { return centre->pushRows().size() == 1; }));
    auto* pushText = qobject_cast<QLabel*>(
        platform::viewWithTag(centre->pushRows().first(), LMMoreServerMsgViewController::kPushMessageLabelTag));
    EXPECT_EQ(pushText->text(), QStringLiteral("您在滨江路的停车将在10分钟后到期"));

    // 系统消息: the complaint with its reply, newest first, above the demo user's earlier one.
    QTest::mouseClick(centre->titleSegmented()->findChild<QPushButton*>(QStringLiteral("segment1")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return centre->sysMsgViewMutArray().size() >= 2; }, 10000));
    QWidget* newest = centre->sysMsgViewMutArray().first();
    EXPECT_EQ(labelTexts(newest, "questionLabel"),
              QStringList{QStringLiteral("我：\n    文化街停车场出口的道闸经常抬不起来。")});
    EXPECT_EQ(labelTexts(newest, "answerLabel"),
              QStringList{QStringLiteral("回复：\n    已通知维修人员，明日完成检修。")});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d月\\d\\d日  \\d\\d : \\d\\d$"))
                    .match(labelTexts(newest, "answerDateLabel").value(0))
                    .hasMatch());
    testsupport::Screenshots::save(&window, QStringLiteral("personal_road_system_messages"));

    // Back to the pushes: swipe the row away; it is gone from the store too.
    QTest::mouseClick(centre->titleSegmented()->findChild<QPushButton*>(QStringLiteral("segment0")), Qt::LeftButton);
    SwipeRow* row = centre->pushRows().first();
    QTest::mouseClick(row, Qt::RightButton, {}, QPoint(30, 30));
    ASSERT_TRUE(row->isOpen());
    testsupport::Screenshots::save(&window, QStringLiteral("personal_road_push_swiped"));
    QTest::mouseClick(row->rightUtilityButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return centre->pushRows().isEmpty(); }));
    EXPECT_TRUE(LocalMsgManager::getLocalMsgManager().getMessages().toArray().isEmpty());
}
