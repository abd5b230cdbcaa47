// Personal information: the driver's avatar, nickname and phone; a new avatar is uploaded to the file
// server on a thread of its own. Opens the avatar action sheet, the picture chooser and the nickname alert.
#include "personal/LMPersonalInfoViewController.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QThread>

#include <filesystem>

#include "personal/LMMyPageAvatar.h"
#include "personal/LMPersonalAccountViewController.h"
#include "platform/ActionSheet.h"
#include "platform/AlertController.h"
#include "platform/Config.h"
#include "platform/ImagePicker.h"
#include "platform/NavigationController.h"
#include "platform/WholeFile.h"
#include "services/LMDevice.h"
#include "services/LMHttp.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMLog.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "ui/LMAccountScreens.h"
#include "ui/ModalWaitView.h"
#include "ui/UIManager.h"

namespace {

// Passed as the last argument of every toast this screen shows.
constexpr double kToastKeyboard = 30;

void toast(QWidget* view, const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(view, text, kToastKeyboard);
}

// The picture as PNG, read back and written as PNG again, as the file server expects it.
QByteArray pngBytes(const QImage& image)
{
    // The picture is encoded, decoded and encoded again. A failure at any step returns an empty
    // array, which the caller reports as an unreadable picture.
    QByteArray first;
    QBuffer firstBuffer(&first);
    if (!firstBuffer.open(QIODevice::WriteOnly) || !image.save(&firstBuffer, "PNG"))
        return {};
    const QImage decoded = QImage::fromData(first, "PNG");
    QByteArray second;
    QBuffer secondBuffer(&second);
    if (decoded.isNull() || !secondBuffer.open(QIODevice::WriteOnly) || !decoded.save(&secondBuffer, "PNG"))
        return {};
    return second;
}

// What the upload thread returns to the main thread.
struct UploadRecord
{
    // Written by the upload thread and read on the main thread only after the thread has finished.
    // The shared_ptr keeps it alive for both lambdas.
    LMResult result;
};

} // namespace

LMPersonalInfoViewController::LMPersonalInfoViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMPersonalInfoViewController::~LMPersonalInfoViewController() = default;

QString LMPersonalInfoViewController::cutNickname(const QString& text)
{
    // Keeps at most kNicknameLength UTF-16 units. If the cut ends on the first half of a surrogate
    // pair, that half is dropped too: a name whose last allowed unit starts an emoji keeps one
    // unit fewer, not half a character.
    if (text.size() <= kNicknameLength)
        return text;
    QString cut = text.left(kNicknameLength);
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

QString LMPersonalInfoViewController::uploadName()
{
    // "MEB0", then a 12-digit time stamp in yyMMddHHmmss, then the stored account, then ".png". It
    // is both the uploaded file's name and the userpic value sent to "/user/change".
    return QStringLiteral("MEB0%1%2.png")
        .arg(LMDevice::systemCurTimeWithFormat(QStringLiteral("yyMMddHHmmss")), LMLocalDataGet::shared().account());
}

void LMPersonalInfoViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("我的信息"));
    LMNaviBaseViewController::viewDidLoad();
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));

    m_widthBL = LMDevice::screenBLWithWidth();
    m_heightBL = LMDevice::screenBLWithHeight();
    m_cellHeight = 40 * m_widthBL;
    m_image_userDefault = LMMyPageAvatar::defaultPicture();
    // A nickname that LMMyPageAvatar reports as missing leaves m_string_nickerDefault as it is.
    if (m_userInfo && !LMMyPageAvatar::isMissing(m_userInfo->nickName))
        m_string_nickerDefault = m_userInfo->nickName;

    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("tableView"));
    table->setGeometry(0, qRound(10 * m_heightBL), width(), qRound(3 * m_cellHeight));
    const QStringList titles{QStringLiteral("头像"), QStringLiteral("昵称"), QStringLiteral("手机号")};
    const QFont font = LMTool::sharedServer().fontsCustomWithSize(16 * m_widthBL, 0);
    for (int row = 0; row < titles.size(); ++row) {
        auto* button = new QPushButton(titles.at(row), table);
        button->setObjectName(QStringLiteral("infoRow%1").arg(row));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(font);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #ffffff; color: #000000; border: none; "
                                             "border-bottom: 1px solid #ececec; text-align: left; padding-left: 15px; }"
                                             "QPushButton:pressed { background: #d9d9d9; }"));
        // Whole-point edges shared with the next row, so that the last one ends where the table does.
        const int top = qRound(row * m_cellHeight);
        // With m_widthBL = 1.0125 each row is 40.5 high. Rounded edges give rows at 0 to 41, 41 to
        // 81 and 81 to 122, and 122 is where qRound(121.5) puts the table's end.
        button->setGeometry(0, top, width(), qRound((row + 1) * m_cellHeight) - top);
        auto* detail = new QLabel(button);
        detail->setTextFormat(Qt::PlainText);
        detail->setFont(font);
        detail->setStyleSheet(QStringLiteral("color: #7f7f7f; background: transparent;"));
        detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The detail text fills the right two thirds of the row, less 15 points, and is aligned
        // right.
        detail->setGeometry(QRectF(width() / 3.0, 0, width() * 2 / 3.0 - 15, m_cellHeight).toRect());
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_rows.append(button);
        m_details.append(detail);
    }
    m_details.at(1)->setObjectName(QStringLiteral("nicknameLabel"));
    m_details.at(2)->setObjectName(QStringLiteral("phoneLabel"));
    // The phone row takes no touches.
    m_rows.at(2)->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the avatar and nickname rows react; the avatar row opens the sheet and the nickname row
    // opens the alert with empty text.
    connect(m_rows.at(0), &QPushButton::clicked, this, &LMPersonalInfoViewController::changeHeadImage);
    connect(m_rows.at(1), &QPushButton::clicked, this, [this] { showNicknameAlert(); });
    // Every row is filled once from the record and the store; later changes refresh single rows.
    for (int row = 0; row < titles.size(); ++row)
        reloadRow(row);
}

void LMPersonalInfoViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void LMPersonalInfoViewController::reloadRow(int row)
{
    // Indexes outside the built rows are ignored, including any call made before viewDidLoad.
    if (row < 0 || row >= m_rows.size())
        return;
    if (row == 0) {
        // The avatar label is rebuilt on each reload. The old one is deleted first so labels do
        // not pile up on the row; deleting a null pointer does nothing.
        delete m_imageView_userHead;
        const double side = 34 * m_widthBL;
        m_imageView_userHead = new QLabel(m_rows.at(0));
        m_imageView_userHead->setObjectName(QStringLiteral("imageView_userHead"));
        m_imageView_userHead->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_imageView_userHead->setGeometry(QRectF(width() - 50 * m_widthBL, 3 * m_widthBL, side, side).toRect());
        // The picture comes from LMMyPageAvatar::resolve, given the record, the screen's current
        // default picture and the token. It is then drawn circular at the label's width.
        const QPixmap picture = LMMyPageAvatar::resolve(m_userInfo.get(), m_image_userDefault, m_xtoken);
        m_imageView_userHead->setPixmap(LMMyPageAvatar::circular(picture, m_imageView_userHead->width()));
        m_imageView_userHead->show();
    } else if (row == 1) {
        // With a record, its nickname replaces the default. Without one, the value last stored by
        // submitNickname is shown.
        if (m_userInfo)
            m_string_nickerDefault = LMMyPageAvatar::nickNameText(m_userInfo.get());
        m_details.at(1)->setText(m_string_nickerDefault);
    } else {
        m_details.at(2)->setText(LMLocalDataGet::shared().account());
    }
}

void LMPersonalInfoViewController::changeHeadImage()
{
    auto* sheet = new platform::ActionSheet(QStringLiteral("修改头像"), QStringLiteral("取消"),
                                            {QStringLiteral("相册"), QStringLiteral("拍照")});
    sheet->setTag(1);
    QPointer<LMPersonalInfoViewController> screen(this);
    // The sheet may answer after the screen has closed; the QPointer then is null and the tap is
    // dropped.
    sheet->setHandler([screen](int index) {
        if (screen)
            screen->actionSheetClicked(index);
    });
    sheet->showInView(this);
}

void LMPersonalInfoViewController::actionSheetClicked(int buttonIndex)
{
    using Source = platform::ImagePicker::SourceType;
    // Index 1 picks the album and index 2 the camera. Every other index returns without opening
    // anything.
    if (buttonIndex != 1 && buttonIndex != 2)
        return;
    const Source source = buttonIndex == 1 ? Source::SavedPhotosAlbum : Source::Camera;
    if (!platform::ImagePicker::isSourceTypeAvailable(source)) {
        toast(this, QStringLiteral("当前设备没有摄像头"));
        return;
    }
    QPointer<LMPersonalInfoViewController> screen(this);
    platform::ImagePicker::pickImage(this, source, [screen](const QImage& image) {
        if (screen)
            screen->imagePickerDidFinish(image);
    });
}

void LMPersonalInfoViewController::imagePickerDidFinish(const QImage& image)
{
    if (image.isNull())
        return;
    // While the wait view is up, a second picture is ignored instead of starting a parallel
    // upload.
    if (m_view_wait && m_view_wait->isWaiting())
        return; // one upload at a time
    // The new picture waits beside the account's file; only a successful upload puts it in its place.
    const QString account = LMLocalDataGet::shared().account();
    const QString stagingPath = QStringLiteral("%1%2.upload.png").arg(LMDevice::getStorepath(1), account);
    // Scaled first: a camera's photo at full size is far more than the file server takes.
    const QByteArray png = pngBytes(LMMyPageAvatar::uploadPicture(image));
    // The size limit is checked on the encoded bytes, after scaling, since those are what get
    // uploaded.
    if (png.isEmpty()) {
        toast(this, QStringLiteral("修改头像失败：这张图片无法读取"));
        return;
    }
    if (png.size() > LMMyPageAvatar::kMaxUploadBytes) {
        toast(this, QStringLiteral("修改头像失败：图片超过2MB"));
        return;
    }
    const QString error = platform::WholeFile::write(stagingPath, png);
    if (!error.isEmpty()) {
        qCWarning(lcSystemLog).noquote() << error;
        toast(this, QStringLiteral("修改头像失败：图片无法保存"));
        return;
    }
    // The stored picture name points at the account's avatar path before the upload starts. The
    // file at that path changes only if the upload succeeds.
    LMLocalDataSet::shared().stringValueWithKey(QStringLiteral("userPicName"), LMMyPageAvatar::pngPath());
    uploadImage(stagingPath, uploadName());
}

void LMPersonalInfoViewController::uploadImage(const QString& stagingPath, const QString& name)
{
    // The wait view is made on the first upload and reused afterwards.
    if (!m_view_wait)
        m_view_wait = new ModalWaitView(this);
    m_view_wait->startWaiting(QStringLiteral("等待更新中..."));

    // Everything the thread needs travels with it by value; it touches nothing of the screen.
    m_xtoken = LMMyPageAvatar::xtokenFor(m_userInfo.get());
    const QString url = platform::Config::shared().appServer() + QStringLiteral("/xq-file-server/upload.do");
    const QString xtoken = m_xtoken;
    auto record = std::make_shared<UploadRecord>();
    QThread* thread = QThread::create([record, url, stagingPath, name, xtoken] {
        record->result = LMHttp::sharedServer().uploadImageToServerWithUrl(url, stagingPath, name, xtoken);
    });
    thread->setObjectName(QStringLiteral("avatarUpload"));
    QPointer<LMPersonalInfoViewController> screen(this);
    const std::shared_ptr<LMUserInfo> user = m_userInfo;
    const QString pngPath = LMMyPageAvatar::pngPath();
    // The context object is the application, not the screen, so the result is still handled on the
    // main thread after the screen has closed. uploadFinished checks the QPointer itself. The
    // second connection frees the thread object once it ends.
    connect(thread, &QThread::finished, QCoreApplication::instance(),
            [record, screen, user, stagingPath, pngPath, name] {
                uploadFinished(screen, user, stagingPath, pngPath, name, record->result);
            });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void LMPersonalInfoViewController::uploadFinished(QPointer<LMPersonalInfoViewController> screen,
                                                  std::shared_ptr<LMUserInfo> user, const QString& stagingPath,
                                                  const QString& pngPath, const QString& name, const LMResult& result)
{
    bool saved = false;
    // Only code 0 counts as an upload success, and only then is the staged file moved into place.
    if (result.code == 0) {
        // Renamed over the old picture in one step: a kill at any moment leaves the old one or the new one,
        // never none (removing first and renaming after left a moment with no avatar at all).
        std::error_code error;
        std::filesystem::rename(stagingPath.toStdString(), pngPath.toStdString(), error);
        saved = !error;
    }
    // The staged file is removed on every path; after a successful rename nothing is left at that
    // path.
    QFile::remove(stagingPath);
    if (!saved) {
        // With the screen closed, a failure ends silently, because there is nowhere to show it.
        if (screen) {
            screen->m_view_wait->stopWaiting();
            toast(screen, QStringLiteral("修改头像失败！"));
        }
        return;
    }
    if (screen) {
        const QPixmap picture = LMMyPageAvatar::readPicture(pngPath);
        // The new file becomes the screen's default picture before reloadRow(0) resolves the
        // avatar.
        screen->m_image_userDefault = picture;
        screen->m_view_wait->stopWaiting();
        screen->reloadRow(0);
        toast(screen, QStringLiteral("修改头像成功！"));
    }
    // The record is updated even when the screen has closed: user is a shared_ptr captured by
    // value, so it is still alive here.
    if (user)
        user->setUserPic(name);
    // Sent whether or not the screen is still there; only a screen that holds the handle hears the answer.
    LMPersonalInfoViewController* const shown = screen.data();
    LMPendingRequest change = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/change"),
        QJsonObject{{QStringLiteral("usercode"), LMLocalDataGet::shared().account()},
                    {QStringLiteral("userpic"), name}},
        LMRequestTypePOST, [](const QJsonValue&, int, const QString&) {},
        [shown](const QString& explain) { toast(shown, explain); });
    // The handle is stored only when the screen is still open. Otherwise it goes out of scope when
    // this function returns.
    if (shown)
        shown->m_avatarChange = std::move(change);
}

void LMPersonalInfoViewController::showNicknameAlert(const QString& text)
{
    auto* alert = new platform::AlertController(QStringLiteral("修改昵称"), QStringLiteral("注：输入12个以内的字符"));
    alert->setObjectName(QStringLiteral("alert_nicker"));
    QLineEdit* field = alert->addTextField();
    field->setObjectName(QStringLiteral("textField_nicker"));
    field->setText(text);
    // entered is shared by the text handler and the confirm action, so "修改" sends the last
    // accepted text.
    auto entered = std::make_shared<QString>(text);
    QObject::connect(field, &QLineEdit::textChanged, field, [field, entered](const QString& value) {
        const QString cut = cutNickname(value);
        if (cut != value)
            field->setText(cut); // comes back here with the cut text
        else
            *entered = value;
    });
    QPointer<LMPersonalInfoViewController> screen(this);
    alert->addAction({QStringLiteral("取消"), platform::AlertAction::Style::Cancel, {}});
    alert->addAction({QStringLiteral("修改"), platform::AlertAction::Style::Default, [screen, entered] {
                          if (screen)
                              screen->submitNickname(*entered);
                      }});
    presentViewController(alert, true);
}

void LMPersonalInfoViewController::submitNickname(const QString& text)
{
    // An empty name is not sent. "继续修改" reopens the alert with the text, which is empty here.
    if (text.isEmpty()) {
        auto* alert = new platform::AlertController(QStringLiteral("提示"), QStringLiteral("请正确输入昵称"));
        QPointer<LMPersonalInfoViewController> screen(this);
        alert->addAction({QStringLiteral("取消"), platform::AlertAction::Style::Cancel, {}});
        alert->addAction({QStringLiteral("继续修改"), platform::AlertAction::Style::Default, [screen, text] {
                              if (screen)
                                  screen->showNicknameAlert(text);
                          }});
        presentViewController(alert, true);
        return;
    }
    // Without a record, or a record without a code, the stored account names the user.
    const bool hasCode = m_userInfo && !m_userInfo->userCode.isUndefined() && !m_userInfo->userCode.isNull();
    // A userCode that is undefined or null falls back to the stored account, the same as having no
    // record.
    const QJsonValue usercode = hasCode ? m_userInfo->userCode : QJsonValue(LMLocalDataGet::shared().account());
    // A later change drops the answer of the one before: the row shows the name last asked for.
    m_nicknameChange = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/change"),
        QJsonObject{{QStringLiteral("usercode"), usercode}, {QStringLiteral("nickname"), text}}, LMRequestTypePOST,
        [this, text](const QJsonValue&, int, const QString& explain) {
            // The new name is stored first, in the record or in the default, and only then is the
            // row reloaded, since reloadRow(1) reads it from there.
            if (m_userInfo)
                m_userInfo->setNickName(text);
            else
                m_string_nickerDefault = text;
            reloadRow(1);
            toast(this, explain);
        },
        [this](const QString& explain) { toast(this, explain); });
}

QPushButton* LMPersonalInfoViewController::createLogoutButton()
{
    auto* button = LMAccountScreens::blueButton(QStringLiteral("安全退出"),
                                                LMTool::sharedServer().fontsCustomWithSize(15 * m_widthBL, 0), this);
    // The button is placed below the table with a 40·h gap: with w = h = 1 its top is at 10 + 120
    // + 40 = 170.
    button->setGeometry(QRectF(10 * m_widthBL, 10 * m_heightBL + 3 * m_cellHeight + 40 * m_heightBL,
                               width() - 20 * m_widthBL, 40 * m_heightBL)
                            .toRect());
    // The same steps as LMPersonalAccountViewController::loginOutBtnAction: the stored login is
    // reset, then the login page is shown.
    connect(button, &QPushButton::clicked, this, [] {
        LMPersonalAccountViewController::resetLogin();
        UIManager::sharedInstance().showLoginPage();
    });
    return button;
}
