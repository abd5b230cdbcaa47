// The personal centre, personal information and account management on a scripted server: names and
// avatar from the record and the avatar files, the avatar upload and the nickname change, the account
// screen's kept password screens, its toasts and the logout.
#include "PersonalScreenTest.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <utility>

#include "account/LMLoginViewController.h"
#include "orders/LMParkingListViewController.h"
#include "personal/LMMyPageAvatar.h"
#include "personal/LMMyPageViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "personal/LMPersonalComplainViewController.h"
#include "personal/LMPersonalInfoViewController.h"
#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/ActionSheet.h"
#include "platform/AlertController.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/ImagePicker.h"
#include "platform/NotificationCenter.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "support/DesktopKeys.h"
#include "support/FullDisk.h"
#include "support/Screenshots.h"
#include "wallet/LMPersonalFreeViewController.h"

using namespace personaltest;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

namespace {

// A solid square of one colour as PNG bytes; the tests write these into the avatar files and
// compare file contents against a fresh call with the same colour.
QByteArray pngOf(const QColor& colour, int side = 40)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit, so the screen never reads
    // half a picture, and a failed commit fails the test.
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, which differ from any PNG.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The colour at the middle of what the label shows.
QColor shownColour(const QLabel* label)
{
    const QImage image = label->pixmap().toImage();
    // A label with no pixmap gives an invalid colour, so the comparison fails instead of reading a
    // null image.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

std::shared_ptr<LMUserInfo> record(const QString& nickName, const QString& userPic)
{
    // "<null>" is the text the tests store for a missing nickname or picture name; the token is
    // fixed so the X-Token checks can look for it.
    auto user = std::make_shared<LMUserInfo>();
    user->userCode = kPhone;
    user->nickName = nickName;
    user->userPic = userPic;
    user->token = QStringLiteral("token12345");
    return user;
}

ScriptedAnswer fileServer(const char* code)
{
    // The file server's reply is a code alone: the tests answer "00" for a picture taken and "01"
    // for one refused.
    return ScriptedAnswer::json(QJsonObject{{QStringLiteral("code"), QString::fromLatin1(code)}});
}

class PersonalCentreTest : public PersonalScreenTest
{
protected:
    void TearDown() override
    {
        // Later tests must not inherit a chooser that captures this test's file.
        platform::ImagePicker::setChooser(nullptr);
        PersonalScreenTest::TearDown();
    }

    LMMyPageViewController* openCentre(std::shared_ptr<LMUserInfo> user)
    {
        auto* centre = new LMMyPageViewController;
        // The record is set before the screen is opened, so its first appearance already has it.
        centre->setUserInfo(std::move(user));
        navigation = open(centre);
        return centre;
    }
    LMPersonalInfoViewController* openInfo(std::shared_ptr<LMUserInfo> user)
    {
        auto* info = new LMPersonalInfoViewController;
        info->setUserInfo(std::move(user));
        navigation = open(info);
        return info;
    }
    // The alert or sheet the screen presents, once it is there.
    template<typename Presented> Presented* presented(platform::ViewController* screen)
    {
        // Polls until the presented screen has that type; null once the wait times out.
        Presented* shown = nullptr;
        return waitUntil(
                   [&] { return (shown = qobject_cast<Presented*>(screen->presentedViewController())) != nullptr; })
                   ? shown
                   : nullptr;
    }
    void tapAction(platform::AlertController* alert, const QString& title)
    {
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(waitUntil([&] { return alert->buttonForAction(title) != nullptr; }));
        tap(alert->buttonForAction(title));
    }
    int requestsTo(const QByteArray& path) const
    {
        int count = 0;
        // Requests are matched on their path alone, so each request to one path counts once.
        for (const auto& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    // Picks a picture of that colour from a file through the avatar row's action sheet.
    void pickAvatar(LMPersonalInfoViewController* info, const QColor& colour)
    {
        // The file is named by the colour without its hash, so Qt::yellow, named "#ffff00", is
        // written as picked-ffff00.png, 300 pixels a side.
        const QString picked = pictures.filePath(QStringLiteral("picked-%1.png").arg(colour.name().mid(1)));
        writeFile(picked, pngOf(colour, 300));
        // With this chooser the album choice hands the file over at once, with no dialog.
        platform::ImagePicker::setChooser(
            [picked](QWidget*, std::function<void(const QString&)> done) { done(picked); });
        tap(info->rowButton(0));
        auto* sheet = presented<platform::ActionSheet>(info);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->buttonWithTitle(QStringLiteral("相册")) != nullptr; }));
        tap(sheet->buttonWithTitle(QStringLiteral("相册")));
    }

    platform::NavigationController* navigation = nullptr;
    // The pictures a test picks, in a folder of its own: runs side by side must not share one file.
    const QTemporaryDir pictures;
};

TEST_F(PersonalCentreTest, CentreNamesFollowTheRecord)
{
    // Each row sets the record, or none, and the name and phone the centre must show; with no
    // record or no code the phone still reads kPhone.
    const struct
    {
        const char* name;
        bool hasRecord;
        QString nickName;
        QJsonValue userCode;
        QString shownName;
        QString shownPhone;
    } rows[] = {
        {"no record", false, {}, {}, QStringLiteral("未设置"), kPhone},
        {"null nickname", true, QStringLiteral("<null>"), QStringLiteral("13911112222"), QStringLiteral("未设置"),
         QStringLiteral("13911112222")},
        {"\"(null)\" shown as it is", true, QStringLiteral("(null)"), QJsonValue::Undefined, QStringLiteral("(null)"),
         kPhone},
        {"empty shown as it is", true, QStringLiteral(""), kPhone, QString(), kPhone},
        {"a name", true, QStringLiteral("澄岚<b>车主</b>"), kPhone, QStringLiteral("澄岚<b>车主</b>"), kPhone},
    };
    // A new centre is opened for each row, so every row is read from a first appearance.
    for (const auto& row : rows) {
        std::shared_ptr<LMUserInfo> user;
        if (row.hasRecord) {
            // "<null>" as the picture name, so no row should start an avatar download; the count
            // after the loop checks that.
            user = record(row.nickName, QStringLiteral("<null>"));
            user->userCode = row.userCode;
        }
        auto* centre = openCentre(user);
        EXPECT_EQ(centre->nameLabel()->text(), row.shownName) << row.name;
        // Plain text keeps the row with markup showing its tags as typed.
        EXPECT_EQ(centre->nameLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(centre->phoneLabel()->text(), row.shownPhone) << row.name;
    }
    EXPECT_EQ(requestsTo("/xq-file-server/download.do"), 0);
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_centre"));
}

TEST_F(PersonalCentreTest, AvatarComesFromThePngFileThenTheDownloadFileThenOneDownload)
{
    const QString png = LMMyPageAvatar::pngPath();
    const QString downloaded = LMMyPageAvatar::downloadPath();
    // The default picture's centre colour, read from a centre with no picture name, is what rows
    // expect when no file is used.
    const QColor fallback = shownColour(openCentre(record(QStringLiteral("x"), QStringLiteral("<null>")))->iconImage());
    const struct
    {
        const char* name;
        QString userPic;
        bool pngFile;
        bool downloadFile;
        QColor shown;
    } rows[] = {
        {"no avatar name: default even with files", QStringLiteral("<null>"), true, true, fallback},
        {"png file first", QStringLiteral("a.png"), true, true, QColor(Qt::red)},
        {"download file next", QStringLiteral("a.png"), false, true, QColor(Qt::blue)},
    };
    for (const auto& row : rows) {
        // Both files are removed and rewritten per row, so no row sees files from the one before.
        QFile::remove(png);
        QFile::remove(downloaded);
        if (row.pngFile)
            writeFile(png, pngOf(Qt::red));
        if (row.downloadFile)
            writeFile(downloaded, pngOf(Qt::blue));
        auto* centre = openCentre(record(QStringLiteral("x"), row.userPic));
        EXPECT_EQ(shownColour(centre->iconImage()), row.shown) << row.name;
    }
    EXPECT_EQ(requestsTo("/xq-file-server/download.do"), 0);

    // Neither file: the default picture and one download of the name, encoded as a query value; the
    // next appearance shows what it wrote.
    QFile::remove(png);
    QFile::remove(downloaded);
    // The download answers 300 ms late, so the centre appears and asks while it is still pending;
    // a second request would show in the count.
    server.setAnswer("/xq-file-server/download.do", ScriptedAnswer::bytes(pngOf(Qt::green), "image/png").late(300));
    auto* centre = openCentre(record(QStringLiteral("x"), QStringLiteral("MEB0 a&b+c#.png")));
    EXPECT_EQ(shownColour(centre->iconImage()), fallback);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(downloaded); }));
    const auto download = accounttest::requestTo(server, "/xq-file-server/download.do");
    // The name is sent as one query value: the space as %20, & as %26, + as %2B and # as %23, so
    // none of them splits or ends the query.
    EXPECT_EQ(download.query, "file=MEB0%20a%26b%2Bc%23.png");
    EXPECT_EQ(requestsTo("/xq-file-server/download.do"), 1) << "header creation and appearance share one download";
    // The token the centre builds starts with the record's code and a timestamp, and carries the
    // record's token before the signature.
    EXPECT_TRUE(centre->xtoken().startsWith(QStringLiteral("code=13800138000;timestamp=")));
    EXPECT_TRUE(centre->xtoken().contains(QStringLiteral(";token=token12345;signature=")));

    // A screen pushed and popped makes the centre appear again, which is when it reads the
    // downloaded file.
    navigation->pushViewController(new platform::ViewController, false);
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == centre; }));
    EXPECT_EQ(shownColour(centre->iconImage()), QColor(Qt::green));
    EXPECT_EQ(requestsTo("/xq-file-server/download.do"), 1);
}

// The avatar stands on a round light-blue disc at every size: its corners show the blue head behind it.
TEST_F(PersonalCentreTest, AvatarIsRoundAtEverySize)
{
    bool firstRound = true;
    // Four phone screen sizes, from the shortest to the widest.
    for (const QSize screen : {QSize(320, 480), QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
        platform::Config::shared().setScreenSize(screen);
        // A fresh window per round; the old one is destroyed with the screens it held.
        window = std::make_unique<platform::Window>(); // the last round's screens go with its window
        // std::exchange returns the old value and sets false, so only rounds after the first make
        // a new root.
        if (!std::exchange(firstRound, false))
            root = new platform::ViewController; // the fixture's own root serves the first round
        LMMyPageViewController* centre = openCentre(record(QStringLiteral("x"), QStringLiteral("<null>")));
        QLabel* icon = centre->iconImage();
        // The head is grabbed as drawn, and the pixels just inside the icon's corners are read
        // from that image.
        const QImage head = icon->parentWidget()->grab().toImage();
        const QRect at = icon->geometry();
        EXPECT_EQ(at.width(), at.height()) << screen.height();
        for (const QPoint corner : {at.topLeft() + QPoint(1, 1), at.bottomRight() - QPoint(1, 1)})
            EXPECT_EQ(head.pixelColor(corner), QColor(0x2d, 0xa6, 0xec)) << screen.height();
        if (screen.height() == 480)
            testsupport::Screenshots::save(window.get(), QStringLiteral("personal_centre_320x480"));
    }
}

TEST_F(PersonalCentreTest, ButtonsAndGridOpenTheirScreens)
{
    auto user = record(QStringLiteral("x"), QStringLiteral("<null>"));
    auto* centre = openCentre(user);
    // Every request gets a success with an empty array, so each opened screen has an answer to
    // load.
    server.setDefaultAnswer(success(QJsonArray{}));
    const struct
    {
        QAbstractButton* button;
        const char* className;
    } rows[] = {
        {centre->userInfoButton(), "LMPersonalInfoViewController"},
        {centre->accountManageButton(), "LMPersonalAccountViewController"},
        {centre->gridItem(0), "LMPersonalPlateBindViewController"},
        {centre->gridItem(1), "LMParkingListViewController"},
        {centre->gridItem(2), "LMPersonalFreeViewController"},
        {centre->gridItem(3), "LMPersonalComplainViewController"},
    };
    QStringList titles;
    for (const auto& row : rows) {
        ASSERT_NE(row.button, nullptr) << row.className;
        tap(row.button);
        // A tap opens its screen by pushing it; the wait ends once the centre is no longer on top.
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() != centre; })) << row.className;
        platform::ViewController* opened = navigation->topViewController();
        EXPECT_STREQ(opened->metaObject()->className(), row.className);
        titles.append(opened->title());
        if (auto* info = qobject_cast<LMPersonalInfoViewController*>(opened)) {
            // The information screen gets the centre's own shared_ptr, so a change made there
            // shows in the centre.
            EXPECT_EQ(info->userInfo(), user) << "the same record, shared";
        }
        // Each screen is popped before the next button, so every tap is made on the centre.
        navigation->popViewController(false);
        ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == centre; }));
    }
    // Only the first four titles are compared; the last two screens' titles are not checked here.
    EXPECT_EQ(titles.mid(0, 4), (QStringList{QStringLiteral("我的信息"), QStringLiteral("账户管理"),
                                             QStringLiteral("车辆绑定"), QStringLiteral("停车清单")}));
}

TEST_F(PersonalCentreTest, NicknameIsCutAtACharacterBoundary)
{
    // A single character stored as a surrogate pair of two UTF-16 units.
    const QString face = QStringLiteral("\U0001F600");
    const struct
    {
        QString typed;
        QString kept;
    } rows[] = {
        {QString(), QString()},
        {QStringLiteral("一二三四五六七八九十ab"), QStringLiteral("一二三四五六七八九十ab")},
        {QStringLiteral("一二三四五六七八九十abc"), QStringLiteral("一二三四五六七八九十ab")},
        {QStringLiteral("一二三四五六七八九十a") + face, QStringLiteral("一二三四五六七八九十a")},
        {QStringLiteral("一二三四五六七八九十") + face, QStringLiteral("一二三四五六七八九十") + face},
    };
    // The limit is 12 UTF-16 units and a pair is never split: ten characters plus "ab" is exactly
    // 12; "abc" drops the c; ten plus "a" plus the face would be 13, so the whole face goes; ten
    // plus the face is 12 and stays.
    for (const auto& row : rows)
        EXPECT_EQ(LMPersonalInfoViewController::cutNickname(row.typed), row.kept) << row.typed.toStdString();

    // Typed into the alert: the thirteenth character goes at once.
    auto* info = openInfo(record(QStringLiteral("<null>"), QStringLiteral("<null>")));
    tap(info->rowButton(1));
    auto* alert = presented<platform::AlertController>(info);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !alert->textFields().isEmpty(); }));
    EXPECT_EQ(alert->title(), QStringLiteral("修改昵称"));
    EXPECT_EQ(alert->message(), QStringLiteral("注：输入12个以内的字符"));
    // Entered into the field, thirteen letters keep twelve: the limit works as the text comes in,
    // not only when the change is sent.
    type(alert->textFields().first(), QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(alert->textFields().first()->text(), QStringLiteral("abcdefghijkl"));
}

TEST_F(PersonalCentreTest, NicknameChangeSendsTheRecordsCodeAndRetriesAnEmptyName)
{
    auto user = record(QStringLiteral("<null>"), QStringLiteral("<null>"));
    // A number as the code: the request body must carry it as a number, while the phone row still
    // shows kPhone.
    user->userCode = 13911112222.0;
    auto* info = openInfo(user);
    EXPECT_EQ(info->detailLabel(1)->text(), QStringLiteral("未设置"));
    EXPECT_EQ(info->detailLabel(2)->text(), kPhone);
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_info"));

    // changeTo opens the nickname alert, replaces its text and taps the change action, waiting for
    // each alert it needs.
    const auto changeTo = [&](const QString& text) {
        tap(info->rowButton(1));
        auto* alert = presented<platform::AlertController>(info);
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !alert->textFields().isEmpty(); }));
        // Cleared first, so the field holds exactly the text given.
        alert->textFields().first()->clear();
        alert->textFields().first()->insert(text); // typed through the input method
        tapAction(alert, QStringLiteral("修改"));
    };

    // Empty: the hint, and "继续修改" brings the nickname alert back.
    changeTo(QString());
    // An empty name presents a hint alert instead of sending anything.
    auto* hint = presented<platform::AlertController>(info);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->message(), QStringLiteral("请正确输入昵称"));
    tapAction(hint, QStringLiteral("继续修改"));
    // The nickname alert that comes back is a new one, not the hint, recognised by its title.
    ASSERT_TRUE(waitUntil([&] {
        auto* again = qobject_cast<platform::AlertController*>(info->presentedViewController());
        return again && again != hint && again->title() == QStringLiteral("修改昵称");
    }));
    // Cancelling the second alert ends the empty case with no request sent.
    tapAction(qobject_cast<platform::AlertController*>(info->presentedViewController()), QStringLiteral("取消"));
    EXPECT_EQ(requestsTo(appPath("/user/change")), 0);

    // Refused: the server's text, and the old name stays.
    server.setAnswer(appPath("/user/change"), failure(QStringLiteral("昵称含有敏感词")));
    changeTo(QStringLiteral("坏名字"));
    ASSERT_TRUE(waitForToast(QStringLiteral("昵称含有敏感词")));
    // A refused change leaves the record's old name, and the row still reads as not set.
    EXPECT_EQ(user->nickName, QStringLiteral("<null>"));
    EXPECT_EQ(info->detailLabel(1)->text(), QStringLiteral("未设置"));

    // Accepted (spaces only are a name): the record and the row take it; the answer's text shows.
    server.setAnswer(appPath("/user/change"), success(QJsonValue::Null, QStringLiteral("修改成功")));
    changeTo(QStringLiteral("  "));
    ASSERT_TRUE(waitForToast(QStringLiteral("修改成功")));
    EXPECT_EQ(user->nickName, QStringLiteral("  "));
    EXPECT_EQ(info->detailLabel(1)->text(), QStringLiteral("  "));
    // The body names the record's numeric code, not the stored phone, with the name as sent.
    const QJsonObject body = jsonBody(server.lastRequest());
    EXPECT_EQ(body, (QJsonObject{{QStringLiteral("usercode"), 13911112222.0},
                                 {QStringLiteral("nickname"), QStringLiteral("  ")}}));
}

TEST_F(PersonalCentreTest, NicknameWithoutARecordNamesTheStoredAccount)
{
    // No record: the code must come from the stored account instead, which is kPhone here.
    auto* info = openInfo(nullptr);
    server.setAnswer(appPath("/user/change"), success(QJsonValue::Null, QStringLiteral("修改成功")));
    tap(info->rowButton(1));
    auto* alert = presented<platform::AlertController>(info);
    ASSERT_TRUE(waitUntil([&] { return alert && !alert->textFields().isEmpty(); }));
    alert->textFields().first()->insert(QStringLiteral("新名字"));
    tapAction(alert, QStringLiteral("修改"));
    ASSERT_TRUE(waitForToast(QStringLiteral("修改成功")));
    EXPECT_EQ(jsonBody(server.lastRequest()).value(QStringLiteral("usercode")), kPhone);
    EXPECT_EQ(info->detailLabel(1)->text(), QStringLiteral("新名字"));
}

TEST_F(PersonalCentreTest, AvatarUploadReplacesTheFileOnlyWhenTheServerTookIt)
{
    // The clock is pinned so the uploaded file's name, which carries the time, is known in
    // advance.
    platform::Clock::setNow(QDateTime(QDate(2016, 5, 3), QTime(9, 8, 7), platform::Clock::timeZone()));
    const QString png = LMMyPageAvatar::pngPath();
    writeFile(png, pngOf(Qt::red));
    // Both avatar files exist, the converted one red and the downloaded one blue; the red one
    // shows, as the png file is read first.
    writeFile(LMMyPageAvatar::downloadPath(), pngOf(Qt::blue));
    auto user = record(QStringLiteral("x"), QStringLiteral("old.png"));
    auto* info = openInfo(user);
    EXPECT_EQ(shownColour(info->imageView_userHead()), QColor(Qt::red));

    // Refused by the file server: the old picture stays on screen and on disk.
    server.setAnswer("/xq-file-server/upload.do", fileServer("01"));
    pickAvatar(info, Qt::yellow);
    ASSERT_TRUE(waitForToast(QStringLiteral("修改头像失败！")));
    // After the refusal the png file holds exactly the red bytes it held before.
    EXPECT_EQ(fileBytes(png), pngOf(Qt::red));
    EXPECT_EQ(shownColour(info->imageView_userHead()), QColor(Qt::red));
    EXPECT_EQ(user->userPic, QStringLiteral("old.png"));
    EXPECT_EQ(requestsTo(appPath("/user/change")), 0);
    // The wait view is lifted after a refusal too, or the screen would stay held.
    EXPECT_FALSE(info->view_wait()->isWaiting());

    // Taken: the new picture everywhere, the record's name, and "/user/change" with it.
    server.setAnswer("/xq-file-server/upload.do", fileServer("00").late(300));
    server.setAnswer(appPath("/user/change"), failure(QStringLiteral("头像文件不存在")));
    pickAvatar(info, Qt::green);
    ASSERT_TRUE(waitUntil([&] { return info->view_wait()->isWaiting(); }));
    EXPECT_EQ(info->view_wait()->waitView()->waitTitle(), QStringLiteral("等待更新中..."));
    // The wait view holds the screen: a tap on the nickname row does nothing.
    QTest::mouseClick(info->view_wait(), Qt::LeftButton, {},
                      info->rowButton(1)->mapTo(info, info->rowButton(1)->rect().center()));
    EXPECT_EQ(info->presentedViewController(), nullptr);
    ASSERT_TRUE(waitForToast(QStringLiteral("修改头像成功！")));
    // The upload name is MEB0, the pinned time as two-digit year, month, day, hour, minute and
    // second, then the phone.
    const QString name = QStringLiteral("MEB0160503090807%1.png").arg(kPhone);
    EXPECT_EQ(user->userPic, name);
    EXPECT_EQ(QImage(png).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(shownColour(info->imageView_userHead()), QColor(Qt::green));
    // The stored key userPicName points at the png file, not at the uploaded name.
    EXPECT_EQ(LMLocalDataGet::shared().stringValueWithKey(QStringLiteral("userPicName")), png);
    const auto upload = accounttest::requestTo(server, "/xq-file-server/upload.do");
    // The multipart body names the file as it is named on the server.
    EXPECT_TRUE(upload.body.contains("filename=\"" + name.toUtf8() + "\""));
    // The upload carries the X-Token built from the record, with the pinned time as its timestamp.
    EXPECT_TRUE(upload.header("X-Token").startsWith("code=13800138000;timestamp=20160503090807;token=token12345;"));
    // The name update's failure shows its text.
    ASSERT_TRUE(waitForToast(QStringLiteral("头像文件不存在")));
    EXPECT_EQ(jsonBody(accounttest::requestTo(server, appPath("/user/change"))),
              (QJsonObject{{QStringLiteral("usercode"), kPhone}, {QStringLiteral("userpic"), name}}));
    // The copy written for sending is removed afterwards, so no *.upload.png is left in the folder
    // getStorepath(1) returns.
    EXPECT_TRUE(QDir(LMDevice::getStorepath(1)).entryList({QStringLiteral("*.upload.png")}).isEmpty());
}

TEST_F(PersonalCentreTest, ACameraSizedPictureIsScaledToTheAvatarBeforeItIsSent)
{
    auto user = record(QStringLiteral("x"), QStringLiteral("<null>"));
    auto* info = openInfo(user);
    server.setAnswer("/xq-file-server/upload.do", fileServer("00"));
    server.setAnswer(appPath("/user/change"), success(QJsonValue::Null));
    // 4000 by 3000 is scaled so its longer side is 512: 3000 × 512 / 4000 = 384, giving 512 by
    // 384.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString picked = pictures.filePath(QStringLiteral("picked-photo.png"));
    ASSERT_TRUE(photo.save(picked, "PNG"));
    const auto pick = [&](const QString& file) {
        platform::ImagePicker::setChooser([file](QWidget*, std::function<void(const QString&)> done) { done(file); });
        tap(info->rowButton(0));
        auto* sheet = presented<platform::ActionSheet>(info);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->buttonWithTitle(QStringLiteral("相册")) != nullptr; }));
        tap(sheet->buttonWithTitle(QStringLiteral("相册")));
    };
    pick(picked);
    ASSERT_TRUE(waitForToast(QStringLiteral("修改头像成功！")));
    const QImage sent(LMMyPageAvatar::pngPath());
    EXPECT_EQ(sent.size(), QSize(512, 384)) << "the proportions kept";
    // The upload body, picture and form fields together, stays within 2 MiB.
    EXPECT_LE(accounttest::requestTo(server, "/xq-file-server/upload.do").body.size(), 2 * 1024 * 1024);

    // A picture that cannot be kept for sending says so.
    {
        // While FullDisk is in scope writes fail, so the picture cannot be saved for sending.
        testsupport::FullDisk full;
        pick(picked);
        ASSERT_TRUE(waitForToast(QStringLiteral("修改头像失败：图片无法保存")));
    }
    // The failed save leaves the file from the first upload whole, still 512 by 384.
    EXPECT_EQ(QImage(LMMyPageAvatar::pngPath()).size(), QSize(512, 384)) << "the avatar sent before is kept whole";
    QFile::remove(picked);
    // A picture that could not be saved is never sent: one upload in all.
    EXPECT_EQ(requestsTo("/xq-file-server/upload.do"), 1);
}

TEST_F(PersonalCentreTest, ScreenClosedDuringTheUploadStillRecordsTheAvatar)
{
    auto user = record(QStringLiteral("x"), QStringLiteral("<null>"));
    auto* info = openInfo(user);
    // 400 ms late, so the screen can be popped while the upload waits.
    server.setAnswer("/xq-file-server/upload.do", fileServer("00").late(400));
    server.setAnswer(appPath("/user/change"), success(QJsonValue::Null));
    pickAvatar(info, Qt::magenta);
    ASSERT_TRUE(waitUntil([&] { return info->view_wait() && info->view_wait()->isWaiting(); }));
    // QPointer turns null when the screen is destroyed, which the next wait watches for.
    QPointer<LMPersonalInfoViewController> gone(info);
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }));
    // With the screen gone, the upload's answer still leads to one name update, and the record
    // takes the new name.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(appPath("/user/change")) == 1; }));
    EXPECT_TRUE(user->userPic.startsWith(QStringLiteral("MEB0")));
    EXPECT_EQ(QImage(LMMyPageAvatar::pngPath()).pixelColor(0, 0), QColor(Qt::magenta));
}

TEST_F(PersonalCentreTest, CameraChoiceSaysThereIsNoCamera)
{
    auto* info = openInfo(record(QStringLiteral("x"), QStringLiteral("<null>")));
    bool asked = false;
    // The chooser only records a call; neither the camera choice nor Escape may reach it.
    platform::ImagePicker::setChooser([&](QWidget*, std::function<void(const QString&)>) { asked = true; });
    tap(info->rowButton(0));
    auto* sheet = presented<platform::ActionSheet>(info);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("修改头像"));
    // The sheet offers the album and the camera, in that order.
    EXPECT_EQ(sheet->otherTitles(), (QStringList{QStringLiteral("相册"), QStringLiteral("拍照")}));
    ASSERT_TRUE(waitUntil([&] { return sheet->buttonWithTitle(QStringLiteral("拍照")) != nullptr; }));
    tap(sheet->buttonWithTitle(QStringLiteral("拍照")));
    ASSERT_TRUE(waitForToast(QStringLiteral("当前设备没有摄像头")));
    EXPECT_FALSE(asked);

    // Escape on the sheet is its cancel button.
    tap(info->rowButton(0));
    sheet = presented<platform::ActionSheet>(info);
    ASSERT_NE(sheet, nullptr);
    // Escape is sent only once the sheet has settled in view, so it reaches the sheet itself.
    ASSERT_TRUE(testsupport::screensSettled()); // the sheet is in view
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return info->presentedViewController() == nullptr; }));
    EXPECT_FALSE(asked);
}

TEST_F(PersonalCentreTest, AccountRowsKeepTheirScreensAndToastTheirNotifications)
{
    auto* account = new LMPersonalAccountViewController;
    navigation = open(account);
    testsupport::Screenshots::save(window.get(), QStringLiteral("personal_account"));
    QList<platform::ViewController*> first;
    // The account screen has three rows; each is visited twice.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(account->rowButton(row)->text(), LMPersonalAccountViewController::menuTitleArray().at(row));
        for (int visit = 0; visit < 2; ++visit) {
            tap(account->rowButton(row));
            ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() != account; }));
            // The screen from the first visit is kept, so the second visit can check it is the
            // same object.
            if (visit == 0)
                first.append(navigation->topViewController());
            else
                EXPECT_EQ(navigation->topViewController(), first.at(row)) << "row " << row << ": the same screen";
            navigation->popViewController(false);
            ASSERT_TRUE(waitUntil([&] { return navigation->topViewController() == account; }));
        }
    }
    // The kept screens are the ones the account screen's accessors return, one per row in row
    // order.
    EXPECT_EQ(first.at(0), account->setPassView());
    EXPECT_EQ(first.at(1), account->updatePassView());
    EXPECT_EQ(first.at(2), account->updateLoginPassView());

    // A second account screen after the first has gone: one toast per notification.
    QPointer<LMPersonalAccountViewController> old(account);
    navigation->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return old.isNull(); }));
    navigation->pushViewController(new LMPersonalAccountViewController, false);
    const struct
    {
        const char* notification;
        const char* toast;
    } rows[] = {
        {"lmSetPassSuccess", "设置支付密码成功！"},
        {"lmUpdatePassSuccess", "修改支付密码成功！"},
        {"lmUpdateLoginSuccess", "修改登录密码成功！"},
        {"lmFindPassSuccesss", "支付密码找回成功！"},
    };
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<LMPersonalAccountViewController*>(navigation->topViewController()); }));
    // The event loop runs 50 ms more once the screen is on top, before any notification is posted.
    testsupport::spin(50);
    for (const auto& row : rows) {
        // Recent texts are cleared per notification, so each comparison sees only that
        // notification's toasts; a second toast from the destroyed screen would make the list
        // longer.
        platform::Toast::clearRecentTexts();
        platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(row.notification));
        // fromUtf8 because the toast texts are UTF-8 literals in a const char table.
        EXPECT_EQ(platform::Toast::recentTexts(), QStringList{QString::fromUtf8(row.toast)}) << row.notification;
    }
}

TEST_F(PersonalCentreTest, LogoutResetsTheLoginAndSendsNoTokenAfter)
{
    // The stored record, password and account type are the state logout must reset; setHttpToken
    // puts the X-Token header in place first.
    LMUserInfo stored = *record(QStringLiteral("x"), QStringLiteral("<null>"));
    LMLocalDataSet::shared().userInfo(&stored);
    LMLocalDataSet::shared().passwd(QStringLiteral("123456"));
    LMLocalDataSet::shared().accountType(1);
    LMServerDataRequest::shared().setHttpToken();
    // The header is present before logout, so its absence afterwards is the logout's doing.
    ASSERT_FALSE(platform::HttpClient::shared().header("X-Token").isEmpty());

    auto* account = new LMPersonalAccountViewController;
    open(account);
    tap(account->loginOutButton());
    ASSERT_TRUE(waitUntil([&] {
        // After logout the window's root must be a navigation controller with the login screen on
        // top.
        auto* root = qobject_cast<platform::NavigationController*>(window->rootViewController());
        return root && qobject_cast<LMLoginViewController*>(root->topViewController());
    }));
    EXPECT_FALSE(LMLocalDataGet::shared().loginStatus());
    // The account falls back to the device's UUID, with the fixed password and type compared here.
    EXPECT_EQ(LMLocalDataGet::shared().account(), LMDevice::systemUUID());
    EXPECT_EQ(LMLocalDataGet::shared().passwd(), QStringLiteral("907813"));
    EXPECT_EQ(LMLocalDataGet::shared().accountType(), 0);
    EXPECT_EQ(LMLocalDataGet::shared().userInfo(), nullptr);
    EXPECT_TRUE(platform::HttpClient::shared().header("X-Token").isEmpty());
}

} // namespace

// The desktop's file chooser is a window of its own: once it closes, cancelled or with a picture sent (the
// screen waiting on the upload meanwhile), Escape as the desktop sends it still leaves 我的信息.
TEST_F(PersonalCentreTest, EscapeLeavesTheInformationAfterTheFileChooser)
{
    // Both rounds answer the upload and the name change with success, so a chosen picture goes all
    // the way through.
    server.setAnswer("/xq-file-server/upload.do", fileServer("00"));
    server.setAnswer(appPath("/user/change"), success(QJsonValue::Null));
    // A folder of this run's own: runs side by side would remove or replace each other's picture.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("chosen-avatar.png"));
    writeFile(picture, pngOf(Qt::darkGreen, 64));
    // No chooser: the album choice shows a QFileDialog, which this test drives itself.
    platform::ImagePicker::setChooser(nullptr);
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a picture chosen" : "cancelled");
        auto* info = new LMPersonalInfoViewController;
        info->setUserInfo(record(QStringLiteral("x"), QStringLiteral("<null>")));
        // The first round opens the navigation; the second pushes onto it, so both rounds end by
        // popping to the same root.
        if (navigation)
            navigation->pushViewController(info, false);
        else
            navigation = open(info);
        tap(info->rowButton(0));
        auto* sheet = presented<platform::ActionSheet>(info);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->buttonWithTitle(QStringLiteral("相册")) != nullptr; }));
        tap(sheet->buttonWithTitle(QStringLiteral("相册")));
        QPointer<QFileDialog> dialog;
        // The dialog is a top-level widget of its own, found among the application's top-level
        // widgets once it is visible.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if ((dialog = qobject_cast<QFileDialog*>(top)) && dialog->isVisible())
                    return true;
            }
            return false;
        }));
        if (chosen) {
            // The dialog lists a folder on a thread of its own and takes a name it does not list yet as
            // missing, its Open button off for good: the picture is chosen once the folder shows it.
            dialog->setDirectory(folder.path());
            auto* files = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(files, nullptr);
            ASSERT_TRUE(waitUntil([&] { return files->index(picture).isValid(); })) << "the folder is listed";
            dialog->selectFile(picture);
            QPushButton* openButton = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
            ASSERT_TRUE(waitUntil([&] { return openButton->isEnabled(); }));
            // Once Open is clicked the picture goes through the upload, and the success toast
            // marks its end.
            openButton->click();
            ASSERT_TRUE(waitForToast(QStringLiteral("修改头像成功！")));
        } else {
            // reject closes the dialog as Cancel does, with nothing picked.
            dialog->reject();
        }
        // QPointer turns null only once the dialog is destroyed, not merely hidden.
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }))
            << "the phone's window takes the keys again";
        // The key goes where the desktop would send it, so it reaches the phone's window only
        // because that window is active again.
        testsupport::pressKey(Qt::Key_Escape);
        // Escape pops 我的信息, leaving the fixture's root on top.
        EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
    }
}
