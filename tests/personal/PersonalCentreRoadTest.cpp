// End to end against the devserver in a real window: the personal centre changes the nickname and the
// avatar (uploaded to the file server), binds and removes plates (quick park takes the bound one), and
// logs out, after which no request carries a token.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "account/LMLoginViewController.h"
#include "app/LMMainViewController.h"
#include "parking/LMParkNewViewController.h"
#include "personal/LMMyPageAvatar.h"
#include "personal/LMMyPageViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "personal/LMPersonalInfoViewController.h"
#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/ActionSheet.h"
#include "platform/AlertController.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/ImagePicker.h"
#include "platform/ProgressHUD.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "support/AppRoadTest.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

using testsupport::waitUntil;

namespace {

// The demo user's phone on the devserver; the centre shows it and the request after logout names
// it.
const QString kDemoPhone = QStringLiteral("13800138000");

// AppRoadTest supplies the window, the app's navigation, logIn, top and waitForTop used by every
// step below.
class PersonalCentreRoadTest : public testsupport::AppRoadTest
{
protected:
    void TearDown() override
    {
        // The test installs a chooser that captures a file path; resetting it keeps a later test
        // from picking that file.
        platform::ImagePicker::setChooser(nullptr);
        AppRoadTest::TearDown();
    }

    static void tap(QWidget* target)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
    static bool toastShown(const QString& text)
    {
        // Ten seconds, since each toast here follows a round trip to the devserver.
        return waitUntil([&] { return platform::Toast::recentTexts().contains(text); }, 10000);
    }
    template<typename Presented> static Presented* presented(platform::ViewController* screen)
    {
        // Polls until the screen presents something of that type; on timeout it returns null,
        // which the callers' checks catch.
        Presented* shown = nullptr;
        return waitUntil(
                   [&] { return (shown = qobject_cast<Presented*>(screen->presentedViewController())) != nullptr; })
                   ? shown
                   : nullptr;
    }
    static void tapAlertButton(platform::AlertController* alert, const QString& title)
    {
        EXPECT_TRUE(testsupport::screensSettled()); // a user taps what has come to rest
        ASSERT_NE(alert, nullptr);
        // The alert's buttons may appear after the alert itself, so the button is awaited before
        // it is tapped.
        ASSERT_TRUE(waitUntil([&] { return alert->buttonForAction(title) != nullptr; }));
        tap(alert->buttonForAction(title));
    }
    void back(platform::ViewController* to)
    {
        // Popped without animation, then awaited until the given screen is on top, so the next tap
        // lands on it.
        navigation()->popViewController(false);
        ASSERT_TRUE(waitUntil([&] { return top() == to; }));
    }

    // A later launch, logged out, then the demo user's password login: the main menu with its record.
    LMMainViewController* logIn()
    {
        auto* menu = AppRoadTest::logIn();
        if (menu) {
            // Besides the record, the main menu's avatar file must exist before the test goes on;
            // the last step removes it and expects the second login to write it again.
            EXPECT_TRUE(waitUntil([&] { return menu->userInfo() && QFile::exists(LMMyPageAvatar::pngPath()); }, 10000));
        }
        return menu;
    }
    QStringList platesShown(LMPersonalPlateBindViewController* screen)
    {
        QStringList texts;
        // Rows are read until plateRow returns null, so the list ends at the first missing row.
        for (int i = 0; screen->plateRow(i); ++i)
            texts.append(screen->plateRow(i)->findChild<QLabel*>(QStringLiteral("plateLabel"))->text());
        return texts;
    }
    void removePlate(LMPersonalPlateBindViewController* screen, int row, const QString& remaining)
    {
        // Deletion sits behind the row's right utility buttons; they are shown before the first of
        // them is tapped, and the alert's delete action confirms.
        screen->plateRow(row)->showRightUtilityButtons();
        tap(screen->plateRow(row)->rightUtilityButton(0));
        tapAlertButton(presented<platform::AlertController>(screen), QStringLiteral("删除"));
        // The expected text is the shown plates joined by spaces; an empty string means no plate
        // is left.
        ASSERT_TRUE(waitUntil([&] { return platesShown(screen).join(QLatin1Char(' ')) == remaining; }, 10000));
    }
};

TEST_F(PersonalCentreRoadTest, NicknameAvatarPlatesAndLogout)
{
    LMMainViewController* menu = logIn();
    ASSERT_NE(menu, nullptr);
    // The later steps read the record through the menu, so a login without one stops here.
    ASSERT_NE(menu->userInfo(), nullptr);

    // 个人中心 → 个人信息 → a new nickname → back: the centre shows it.
    tap(platform::viewWithTag(menu, 1003));
    auto* centre = waitForTop<LMMyPageViewController>();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->nameLabel()->text(), QStringLiteral("澄岚车主"));
    EXPECT_EQ(centre->phoneLabel()->text(), kDemoPhone);
    tap(centre->userInfoButton());
    auto* info = waitForTop<LMPersonalInfoViewController>();
    ASSERT_NE(info, nullptr);
    // Row 1 opens the nickname alert, row 0 the avatar sheet.
    tap(info->rowButton(1));
    auto* alert = presented<platform::AlertController>(info);
    ASSERT_TRUE(waitUntil([&] { return alert && !alert->textFields().isEmpty(); }));
    // insert puts the whole text into the field in one step, as an input method does.
    alert->textFields().first()->insert(QStringLiteral("停车达人"));
    tapAlertButton(alert, QStringLiteral("修改"));
    ASSERT_TRUE(toastShown(QStringLiteral("修改成功")));
    EXPECT_EQ(info->detailLabel(1)->text(), QStringLiteral("停车达人"));

    // A new avatar from a file: uploaded, and shown by the information row and the centre.
    const QString picked = QDir(platform::Config::shared().home()).filePath(QStringLiteral("road-avatar.png"));
    QImage picture(240, 240, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(picked, "PNG"));
    // With a chooser set, the album choice calls it instead of showing a dialog, and it hands over
    // this file at once.
    platform::ImagePicker::setChooser([picked](QWidget*, std::function<void(const QString&)> done) { done(picked); });
    tap(info->rowButton(0));
    auto* sheet = presented<platform::ActionSheet>(info);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->buttonWithTitle(QStringLiteral("相册")) != nullptr; }));
    tap(sheet->buttonWithTitle(QStringLiteral("相册")));
    ASSERT_TRUE(toastShown(QStringLiteral("修改头像成功！")));
    const QString uploaded = menu->userInfo()->userPic;
    // The file server's name for the avatar starts with MEB0; it is kept to compare with the
    // record after the second login.
    EXPECT_TRUE(uploaded.startsWith(QStringLiteral("MEB0"))) << uploaded.toStdString();
    testsupport::Screenshots::save(&window, QStringLiteral("personal_road_info"));
    back(centre);
    EXPECT_EQ(centre->nameLabel()->text(), QStringLiteral("停车达人"));
    const QImage shown = centre->iconImage()->pixmap().toImage();
    // The 240 by 240 picture was filled green, so its centre pixel shows it reached the centre's
    // icon.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
    testsupport::Screenshots::save(&window, QStringLiteral("personal_road_centre"));

    // 车牌绑定: the demo plates go, 澜A12345 is bound and listed, quick park takes it, and it goes.
    tap(centre->gridItem(0));
    auto* plates = waitForTop<LMPersonalPlateBindViewController>();
    ASSERT_NE(plates, nullptr);
    // The demo user starts with two plates; they are removed from the last row up so the first
    // stays at index 0.
    ASSERT_TRUE(waitUntil([&] { return platesShown(plates).size() == 2; }, 10000));
    EXPECT_EQ(platesShown(plates), (QStringList{QStringLiteral("澜A·12345"), QStringLiteral("澜B·8K618")}));
    removePlate(plates, 1, QStringLiteral("澜A·12345"));
    removePlate(plates, 0, QString());
    // The third plate button opens the keyboard view; each digit key is found by its text and
    // tapped, and after the fifth the view is gone.
    tap(plates->plateButtonArray().at(2));
    ASSERT_NE(plates->paymentView(), nullptr);
    for (const QString& key :
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}) {
        for (QPushButton* button : plates->paymentView()->plateAbView()->findChildren<QPushButton*>()) {
            if (button->text() == key) {
                tap(button);
                break;
            }
        }
    }
    EXPECT_EQ(plates->paymentView(), nullptr);
    tap(plates->doneButton());
    ASSERT_TRUE(toastShown(QStringLiteral("车辆绑定成功")));
    ASSERT_TRUE(waitUntil([&] { return platesShown(plates) == QStringList{QStringLiteral("澜A·12345")}; }, 10000));
    testsupport::Screenshots::save(&window, QStringLiteral("personal_road_plates"));

    // Quick park, pushed on top, fills its plate from the one just bound.
    auto* park = new LMParkNewViewController;
    navigation()->pushViewController(park, false);
    ASSERT_TRUE(waitUntil([&] { return park->plateArray().join(QString()) == QStringLiteral("澜A12345"); }, 10000));
    QStringList boxes;
    // Seven boxes from PlateBoxTag hold one character each, so 澜A12345 fills them as 澜, A, 1, 2,
    // 3, 4, 5.
    for (int tag = LMParkNewViewController::PlateBoxTag; tag < LMParkNewViewController::PlateBoxTag + 7; ++tag)
        boxes.append(qobject_cast<QPushButton*>(platform::viewWithTag(park, tag))->text());
    EXPECT_EQ(boxes.join(QString()), QStringLiteral("澜A12345"));
    ASSERT_TRUE(waitUntil([&] { return !platform::ProgressHUD::isVisible(); }));
    back(plates);
    // The plate bound here goes again, leaving the demo user with no plates.
    removePlate(plates, 0, QString());
    back(centre);

    // 账户管理 → 安全退出: the login screen, and the next request goes without a token.
    tap(centre->accountManageButton());
    auto* account = waitForTop<LMPersonalAccountViewController>();
    ASSERT_NE(account, nullptr);
    tap(account->loginOutButton());
    ASSERT_NE(waitForTop<LMLoginViewController>(), nullptr);
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    EXPECT_TRUE(platform::HttpClient::shared().header("X-Token").isEmpty());
    QString refused;
    // A request sent after logout must fail, and its failure text reaches the second callback.
    const LMPendingRequest pending = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/plate/list"), QJsonObject{{QStringLiteral("userCode"), kDemoPhone}}, LMRequestTypeGET,
        [](const QJsonValue&, int, const QString&) {}, [&](const QString& explain) { refused = explain; });
    ASSERT_TRUE(waitUntil([&] { return !refused.isEmpty(); }, 10000));
    EXPECT_EQ(refused, QStringLiteral("登录已失效，请重新登录"));

    // Logged in again, the main menu's refresh brings the new name and the new avatar into its file.
    QFile::remove(LMMyPageAvatar::pngPath());
    LMMainViewController* again = logIn();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->userInfo(), nullptr);
    // The nickname and avatar name changed earlier come back with the record of the second login.
    EXPECT_EQ(again->userInfo()->nickName, QStringLiteral("停车达人"));
    EXPECT_EQ(again->userInfo()->userPic, uploaded);
    const QImage refreshed(LMMyPageAvatar::pngPath());
    ASSERT_FALSE(refreshed.isNull());
    // The uploaded picture was green throughout, so any pixel of the written file should read
    // green.
    EXPECT_EQ(refreshed.pixelColor(10, 10), QColor(Qt::green));
}

} // namespace
