// The main menu: quick park, nearby parking, wallet, personal centre, more services and the
// value-added services page, each a new screen pushed on every tap.
#include "app/LMMainViewController.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegion>

#include <algorithm>

// The background pictures are drawn around this geometry; the menu must place its controls alike.
#include "../../resources/tools/MenuLayout.h"
#include "app/AppFont.h"
#include "ui/AheadPictureView.h"

#include "map/LMNearbyPageViewController.h"
#include "parking/LMParkNewViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/LMMyPageAvatar.h"
#include "personal/LMMyPageViewController.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/NavigationItem.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMLog.h"
#include "services/LMServerDataRequest.h"
#include "services/LMUserInfo.h"
#include "ui/LMWebViewController.h"
#include "wallet/LMMyWalletViewController.h"

namespace {

// Returns the picture's pixel size divided by its device pixel ratio, so a 120x120 picture at
// ratio 2 gives 60x60. A picture that failed to load still gets a 44x44 touch target.
QSizeF pointSize(const QPixmap& image)
{
    return image.isNull() ? QSizeF(44, 44) : image.deviceIndependentSize();
}

// One menu entry: its label, the bundle picture drawn on its button, and the tag that
// menuButtonClicked switches on.
struct Entry
{
    const char16_t* text;
    const char16_t* image;
    int tag;
};
// Top to bottom along the track of the background picture.
const Entry kEntries[] = {
    {u"附近车位", u"main/button_postion", 1001},        {u"我的钱包", u"main/button_wallet", 1002},
    {u"个人中心", u"main/button_personalcenter", 1003}, {u"更多服务", u"main/button_moresurvice", 1004},
    {u"增值服务", u"main/button_addsurvice", 1005},
};
// Ties the table to kEntryCount, which sizes m_entryPictures and bounds the loops in the
// constructor and menuButtons. Changing one without the other fails to build.
static_assert(std::size(kEntries) == LMMainViewController::kEntryCount);

const QString kNodeImage = QStringLiteral("main/icon_c");
const QString kReferenceImage = QStringLiteral("main/button_personalcenter");

// A round, image-backed touch target.
QPushButton* roundButton(QWidget* parent, const QRect& frame, int tag)
{
    auto* button = new QPushButton(parent);
    button->setGeometry(frame);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Strips the platform's button frame and fill, so only the icon covers the background picture;
    // the quick-park button has no icon, so nothing covers it.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // Only the ellipse inside the frame belongs to the button: taps on the frame's corners fall
    // through to the widgets beneath.
    button->setMask(QRegion(QRect(QPoint(0, 0), frame.size()), QRegion::Ellipse));
    platform::setTag(button, tag);
    return button;
}

} // namespace

// The member initialisers start decoding the background and the node picture, and the body adds
// the entry pictures. This puts every picture the menu shows under way while the object is built.
LMMainViewController::LMMainViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_background(backgroundImageForLongerSide(std::max(platform::Config::shared().screenSize().width(),
                                                         platform::Config::shared().screenSize().height())),
                   platform::Config::shared().screenSize(), qGuiApp->devicePixelRatio())
    , m_node(kNodeImage)
{
    // The entries' pictures are decoded on workers too, side by side, while the window and the menu are made.
    for (int row = 0; row < kEntryCount; ++row)
        m_entryPictures[row] = BundlePictureAhead(QString::fromUtf16(kEntries[row].image));
    // The menu's text is first measured when the menu is painted, after the background has been taken: the
    // font database fills meanwhile, so that it overlaps the decoding of the background instead of following it.
    AppFont::fillDatabaseAhead();
}

LMMainViewController::~LMMainViewController() = default;

// Only 568 and 667 are matched exactly. Any other longer side of 568 or more, such as 736 or 812,
// gets the 6p picture, and anything under 568 gets the i4 one.
QString LMMainViewController::backgroundImageForLongerSide(int points)
{
    if (points < 568)
        return QStringLiteral("main/bg_secondpagei4");
    if (points == 568)
        return QStringLiteral("main/bg_secondpagei5");
    if (points == 667)
        return QStringLiteral("main/bg_secondpagei6");
    return QStringLiteral("main/bg_secondpagei6p");
}

// The bar is hidden before the base class loads the view. initView builds every control before
// initUserHead sends the request for the user's record.
void LMMainViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    setShowNaviBar(false);
    LMNaviBaseViewController::viewDidLoad();
    initView();
    initUserHead();
}

void LMMainViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
}

void LMMainViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
}

void LMMainViewController::initView()
{
    navigationItem()->removeLeftBarButtonItem();
    backImageView();
    menuButtons();
    observePushService();
}

// Must run before menuButtons, which reads m_reference, m_parkDefX and m_parkHeight set here. It
// also takes m_node, whose second take yields an empty picture.
void LMMainViewController::backImageView()
{
    m_widthBL = LMDevice::screenBLWithWidth();
    m_heightBL = LMDevice::screenBLWithHeight();
    m_reference = BundlePictureAhead::pointSize(kReferenceImage);
    // A reference picture that could not be read falls back to 44x44, so MenuLayout never scales
    // from an empty size.
    if (m_reference.isEmpty())
        m_reference = QSizeF(44, 44);

    const QSize screen = platform::Config::shared().screenSize();
    const int longer = std::max(screen.width(), screen.height());
    // backgroundImageForLongerSide(longer), decoded at the screen's size meanwhile and taken when first
    // painted.
    auto* background = new AheadPictureView(std::move(m_background), QRect(QPoint(0, 0), screen), this);
    background->setObjectName(QStringLiteral("backgroundImageView"));

    const MenuLayout layout(QSizeF(screen), m_reference);
    m_centerX = float(layout.centerX);
    m_centerY = float(layout.centerY);
    m_parkDefX = float(layout.parkDefX);
    m_parkHeight = float(layout.parkHeight);

    const QPixmap node = m_node.take();
    // Sets the node's gap below the centre by the screen's longer side: 80 under 568, 50 at 736,
    // 60 otherwise. On a 667-point screen with m_heightBL of 1.2, the node's top lies 72 points
    // below centerY.
    const double k = longer < 568 ? 80 : longer == 568 ? 60 : longer == 736 ? 50 : 60;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconC"));
    icon->setScaledContents(true);
    icon->setPixmap(node);
    // The node's left edge lies 80 points, scaled by m_widthBL, in from the screen's right edge,
    // and it takes the picture's point size.
    icon->setGeometry(
        QRectF(QPointF(screen.width() - 80 * m_widthBL, m_centerY + k * m_heightBL), pointSize(node)).toRect());
}

void LMMainViewController::menuButtons()
{
    const MenuLayout layout(QSizeF(platform::Config::shared().screenSize()), m_reference);

    // The quick-park target is a circle of diameter parkHeight with no icon, since the background
    // picture draws it. Its tag, 1000, opens quick parking.
    auto* park = roundButton(this, QRectF(m_parkDefX, layout.parkTop, m_parkHeight, m_parkHeight).toRect(), 1000);
    park->setObjectName(QStringLiteral("quickParkButton"));
    connect(park, &QPushButton::clicked, this, [this] { menuButtonClicked(1000); });

    for (int row = 0; row < kEntryCount; ++row) {
        const Entry& entry = kEntries[row];
        // take waits for this entry's worker if it has not finished. The picture's point size then
        // becomes the button's size.
        const QPixmap image = m_entryPictures[row].take();
        const QRectF buttonRect(layout.button(row), pointSize(image));
        // Each label is 100x22, right-aligned, ending 5 points left of its button and 10 below its
        // top. A button at (250, 300) gets the label rect (145, 310, 100, 22).
        const QRectF labelRect(buttonRect.left() - 5 - 100, buttonRect.top() + 10, 100, 22);
        setLayoutMenu(QString::fromUtf16(entry.text), buttonRect, labelRect, image, entry.tag);
    }
}

void LMMainViewController::setLayoutMenu(const QString& menu, const QRectF& buttonRect, const QRectF& labelRect,
                                         const QPixmap& image, int buttonTag)
{
    QPushButton* button = roundButton(this, buttonRect.toRect(), buttonTag);
    button->setIcon(QIcon(image));
    // The icon is as large as the button, so the picture fills the round target.
    button->setIconSize(buttonRect.size().toSize());
    connect(button, &QPushButton::clicked, this, [this, buttonTag] { menuButtonClicked(buttonTag); });

    auto* label = new QLabel(menu, this);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(labelRect.toRect());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
}

// Each tap builds a fresh screen for the tag and logs the entry's name. Unknown tags return before
// anything is built.
void LMMainViewController::menuButtonClicked(int tag)
{
    platform::ViewController* screen = nullptr;
    switch (tag) {
    case 1000:
        qCInfo(lcSystemLog).noquote() << QStringLiteral("快速泊车");
        screen = new LMParkNewViewController;
        break;
    case 1001:
        qCInfo(lcSystemLog).noquote() << QStringLiteral("附近车位");
        screen = new LMNearbyPageViewController;
        break;
    case 1002:
        qCInfo(lcSystemLog).noquote() << QStringLiteral("我的钱包");
        screen = new LMMyWalletViewController;
        break;
    case 1003: {
        qCInfo(lcSystemLog).noquote() << QStringLiteral("个人中心");
        auto* page = new LMMyPageViewController;
        // The page gets the record held now, which is null until a refresh succeeded. It is
        // remembered so a record arriving later reaches it too.
        page->setUserInfo(m_userInfo);
        m_personalCentre = page;
        screen = page;
        break;
    }
    case 1004:
        qCInfo(lcSystemLog).noquote() << QStringLiteral("更多服务");
        screen = new LMMoreServerViewController;
        break;
    case 1005: {
        qCInfo(lcSystemLog).noquote() << QStringLiteral("增值服务");
        auto* web =
            LMWebViewController::initWithAddress(platform::Config::shared().webHost() + QStringLiteral("value.html"));
        web->setWebtitle(QStringLiteral("增值服务"));
        screen = web;
        break;
    }
    default:
        return;
    }
    // A screen that is not pushed is deleted here, since nothing else holds it.
    if (navigationController())
        enterViewAction(screen); // only while the menu is in front: a second tap opens nothing
    else
        delete screen;
}

void LMMainViewController::observePushService()
{
    // The push service's state is only logged; its custom messages are neither shown nor stored.
    const QList<QPair<QString, QString>> statuses = {
        {platform::PushService::kNetworkDidSetup, QStringLiteral("推送服务：已连接")},
        {platform::PushService::kNetworkDidClose, QStringLiteral("推送服务：未连接")},
        {platform::PushService::kNetworkDidRegister, QStringLiteral("推送服务：已注册")},
        {platform::PushService::kNetworkDidLogin, QStringLiteral("推送服务：已登录")},
        {platform::PushService::kNetworkDidReceiveMessage, QStringLiteral("推送服务：收到自定义消息")},
        {platform::PushService::kServiceError, QStringLiteral("推送服务：出错")},
    };
    // Registers one observer per status, with this screen as the observer. Each lambda keeps its
    // own copy of the message, not a reference into the list that ends with this method.
    for (const auto& status : statuses) {
        const QString text = status.second;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, status.first, [text](const platform::Notification&) { qCInfo(lcSystemLog).noquote() << text; });
    }
}

void LMMainViewController::initUserHead()
{
    initXtoken();
}

void LMMainViewController::initXtoken()
{
    // Account and login state are read once, at request time. sameLogin compares them with the
    // state found when the answer arrives.
    const QString account = LMLocalDataGet::shared().account();
    const bool loggedIn = LMLocalDataGet::shared().loginStatus();
    // An answer counts only for the login it was asked for: after a logout or another login it is
    // dropped, so that one user's record and avatar never land under another's session.
    auto sameLogin = [account, loggedIn] {
        return LMLocalDataGet::shared().loginStatus() == loggedIn && LMLocalDataGet::shared().account() == account;
    };
    m_userDetail = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/detail"), QJsonObject{{QStringLiteral("usercode"), account}}, 0,
        [this, account, sameLogin](const QJsonValue& data, int, const QString&) {
            if (!data.isObject() || !sameLogin())
                return;
            auto user = std::make_shared<LMUserInfo>(LMUserInfo::initWithData(data.toObject()));
            const auto stored = LMLocalDataGet::shared().userInfo();
            // The token always comes from the stored record, overriding whatever the answer set,
            // and is empty when no record is stored. The record saved at the end therefore keeps
            // the session's token.
            user->setToken(stored ? stored->token : QString());
            m_userInfo = user;
            if (m_personalCentre)
                m_personalCentre->setUserInfo(user);
            const QString url = LMMyPageAvatar::downloadAddress(user->userPic);
            // The store path is followed directly by the account and .png: for account u1 this
            // gives <store path>u1.png. The store path must therefore end with its own separator.
            const QString path = QStringLiteral("%1%2.png").arg(LMDevice::getStorepath(1), account);
            // Both of the download's callbacks ignore their results; the file just lands at that
            // path.
            m_avatarDownload = LMServerDataRequest::shared().downloadImageWithXToken(
                LMServerDataRequest::xTokenText(), url, path, [](const QJsonValue&, int, const QString&) {},
                [](const QString&) {});
            LMLocalDataSet::shared().userInfo(user.get());
        },
        [](const QString&) {});
}
