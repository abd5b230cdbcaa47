// Login: the root screen of a logged-out device, by password or by SMS code.
// Opens the registration screen; a successful login pushes a new main menu.
#include "account/LMLoginViewController.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

#include "account/LMAccountFieldBox.h"
#include "account/LMRegisterViewController.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/NavigationItem.h"
#include "platform/NotificationCenter.h"
#include "platform/PushService.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataSet.h"
#include "services/LMNet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "services/ValueText.h"
#include "ui/AheadPictureView.h"
#include "ui/LMAccountScreens.h"
#include "ui/LMCodeCountdown.h"
#include "ui/LMWaitActivityView.h"
#include "ui/UIManager.h"

namespace {

// The toast texts, the colour of the active mode, and the row heights. kBoxHeight is used both by
// createContent and by moveContent, so field rows stay the same height when they move.
const QString kNoNetwork = QStringLiteral("网络状态异常，请检查网络！");
const QString kBadPhone = QStringLiteral("请正确输入11位手机号码！");
const QString kActiveModeColor = QStringLiteral("rgb(45, 166, 236)");
constexpr int kModeButtonHeight = 35;
constexpr int kBoxHeight = 44;

// The active mode is drawn blue and the other black. The password button's text is aligned left
// and the SMS button's right, which pushes both labels to the outer edges of the row.
QString modeButtonStyle(bool active, bool alignLeft)
{
    return QStringLiteral("QPushButton { background: transparent; border: none; color: %1; text-align: %2; }")
        .arg(active ? kActiveModeColor : QStringLiteral("black"),
             alignLeft ? QStringLiteral("left") : QStringLiteral("right"));
}

} // namespace

// The two field icons are held from construction until createContent hands them to the rows with
// take().
LMLoginViewController::LMLoginViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_accountIcon(QStringLiteral("login/icon_account"))
    , m_keyIcon(QStringLiteral("login/icon_key"))
{}

LMLoginViewController::~LMLoginViewController() = default;

// Turns the push registration id into the login's clientid. Empty, "null" and "<null>" all become
// an empty string; any other value passes through unchanged.
QString LMLoginViewController::clientIdFromRegistrationID(const QString& registrationID)
{
    if (registrationID.isEmpty() || registrationID == QLatin1String("null") ||
        registrationID == QLatin1String("<null>"))
        return QStringLiteral("");
    return registrationID;
}

// The bar is hidden before the base class sets up the view, and hidden again on each
// viewWillAppear.
void LMLoginViewController::viewDidLoad()
{
    if (navigationController())
        navigationController()->setNavigationBarHidden(true, true);
    setShowNaviBar(false);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("登录"));
    LMAccountScreens::setBackground(this, QStringLiteral("efeff4"));

    // m_selectIndex 1 means password mode and 0 means SMS mode. The screen opens in password mode,
    // which matches the initial button styles and the hidden code row.
    m_selectIndex = 1;
    m_scaleWidth = LMDevice::screenBLWithWidth();
    // At a scale of 1, rows start 20 in from each side and the login button is 44 high.
    m_leftWidth = 20 * m_scaleWidth;
    m_loginBtnHeight = 44 * m_scaleWidth;
    createContent();
}

// Lays the screen out top down, with m_contentY as a running cursor: logo, mode buttons, phone
// row, the code and password rows stacked in one place, the login button, then the register link.
void LMLoginViewController::createContent()
{
    const LMTool& tool = LMTool::sharedServer();
    const QSize screen = platform::Config::shared().screenSize();
    const int longerSide = qMax(screen.width(), screen.height());
    const double W = width();

    m_contentScrollView = new QWidget(this);
    m_contentScrollView->setObjectName(QStringLiteral("contentScrollView"));
    // The container is as tall as the screen, not the view, so the background artwork covers the
    // whole screen.
    m_contentScrollView->setGeometry(0, 0, qRound(W), screen.height());

    // The full-screen artwork is decoded on a worker while the rest of the screen is made.
    new AheadPictureView(QStringLiteral("login/bg_firstpage"), m_contentScrollView->rect(), m_contentScrollView);

    m_contentY = 0;
    // The logo's frame follows its size, which its header gives; the picture is decoded on a worker too.
    const QString logoName = QStringLiteral("login/icon_logo");
    // m_logoSize must be set before logoFrame is called, because logoFrame scales from it;
    // moveContent relies on the same value later.
    m_logoSize = BundlePictureAhead::pointSize(logoName);
    const QRectF logoFrame = this->logoFrame(false);
    const QRect logoRect = logoFrame.toRect();
    m_logoImageView = new AheadPictureView(BundlePictureAhead(logoName, logoRect.size(), qGuiApp->devicePixelRatio()),
                                           logoRect, m_contentScrollView);
    m_logoImageView->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_logoImageView->setObjectName(QStringLiteral("logoImageView"));
    // Everything below is placed from the logo's bottom, so a smaller logo on a small phone lifts
    // the whole form.
    m_contentY = logoFrame.bottom() + 20;

    const double rowWidth = W - 2 * m_leftWidth;
    // Each mode button takes half the row. The 1-wide divider sits at the midpoint, so the SMS
    // button starts one point later and is one point narrower.
    const double modeWidth = rowWidth / 2;
    const QFont modeFont = tool.fontsCustomWithSize(16, 0);
    m_passLoginBuuton = new QPushButton(QStringLiteral("密码登录"), m_contentScrollView);
    m_passLoginBuuton->setObjectName(QStringLiteral("passLoginBuuton"));
    platform::setTag(m_passLoginBuuton, PassLoginTag);
    m_passLoginBuuton->setGeometry(QRectF(m_leftWidth, m_contentY, modeWidth, kModeButtonHeight).toRect());
    m_lineLabel = new QLabel(m_contentScrollView);
    m_lineLabel->setStyleSheet(QStringLiteral("background: grey;"));
    m_lineLabel->setGeometry(QRectF(m_leftWidth + modeWidth, m_contentY + 10, 1, 15).toRect());
    m_codeLoginBuuton = new QPushButton(QStringLiteral("短信登录"), m_contentScrollView);
    m_codeLoginBuuton->setObjectName(QStringLiteral("codeLoginBuuton"));
    platform::setTag(m_codeLoginBuuton, CodeLoginTag);
    m_codeLoginBuuton->setGeometry(
        QRectF(m_leftWidth + modeWidth + 1, m_contentY, modeWidth - 1, kModeButtonHeight).toRect());
    for (QPushButton* button : {m_passLoginBuuton.data(), m_codeLoginBuuton.data()}) {
        button->setFont(modeFont);
        button->setFocusPolicy(Qt::NoFocus);
        // Each button passes itself to switchLoginType, which reads its tag to pick the mode.
        connect(button, &QPushButton::clicked, this, [this, button] { switchLoginType(button); });
    }
    m_passLoginBuuton->setStyleSheet(modeButtonStyle(true, true));
    m_codeLoginBuuton->setStyleSheet(modeButtonStyle(false, false));
    // The cursor advances by the login button height plus a gap, not by kModeButtonHeight: at
    // scale 1 the phone row starts 44 + 10 = 54 below the mode row.
    m_contentY += m_loginBtnHeight + 10 * m_scaleWidth;

    using Keyboard = LMAccountFieldBox::Keyboard;
    const auto boxFrame = [&] { return QRectF(m_leftWidth, m_contentY, rowWidth, kBoxHeight).toRect(); };
    // The key icon is taken once and shared by the code and password rows, which occupy the same
    // frame.
    const QPixmap keyIcon = m_keyIcon.take();
    m_userTextfield = new LMAccountFieldBox(boxFrame(), m_accountIcon.take(), QStringLiteral("请输入手机号码"),
                                            PhoneTag, Keyboard::NumberPad, false, m_contentScrollView);
    m_contentY += m_loginBtnHeight + 10 * m_scaleWidth;
    m_codeTextfield = new LMAccountFieldBox(boxFrame(), keyIcon, QStringLiteral("验证码"), CodeTag, Keyboard::NumberPad,
                                            true, m_contentScrollView);
    // boxFrame reads the cursor only after it has moved, so the code and password rows share the
    // second position. Only one of them is visible at a time, and password shows first.
    m_codeTextfield->hide();
    m_passTextfield = new LMAccountFieldBox(boxFrame(), keyIcon, QStringLiteral("请输入密码"), PasswordTag,
                                            Keyboard::Secure, false, m_contentScrollView);
    m_contentY += m_loginBtnHeight + 14 * m_scaleWidth;
    m_userTextfield->setObjectName(QStringLiteral("userTextfield"));
    m_codeTextfield->setObjectName(QStringLiteral("codeTextfield"));
    m_passTextfield->setObjectName(QStringLiteral("passTextfield"));

    // The order here is the order that clearTextField, setPhoneNumber and textFieldTag walk. Those
    // methods tell the fields apart by their tags.
    m_textFieldMutArray = {m_userTextfield->textField(), m_codeTextfield->textField(), m_passTextfield->textField()};
    for (const QPointer<QLineEdit>& field : m_textFieldMutArray) {
        QLineEdit* edit = field.data();
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { textFieldChangeTextAction(edit); });
    }

    m_codeBtn = m_codeTextfield->codeButton();
    // The countdown drives the code button while a code is awaited; codeBtnAction calls prepare,
    // start and cancel on it.
    m_countdown = new LMCodeCountdown(m_codeBtn, this);
    connect(m_codeBtn, &QPushButton::clicked, this, &LMLoginViewController::codeBtnAction);

    m_loginBtn =
        LMAccountScreens::blueButton(QStringLiteral("立即登录"), tool.fontsCustomWithSize(15, 0), m_contentScrollView);
    m_loginBtn->setObjectName(QStringLiteral("loginBtn"));
    m_loginBtn->setGeometry(QRectF(m_leftWidth, m_contentY + 10 * m_scaleWidth, rowWidth, m_loginBtnHeight).toRect());
    connect(m_loginBtn, &QPushButton::clicked, this, &LMLoginViewController::loginBtnAction);
    // Enter logs in, as the button does, from the last shown field or from a filled form.
    LMAccountScreens::chainTab(
        {m_userTextfield->textField(), m_codeTextfield->textField(), m_passTextfield->textField()}, m_loginBtn);

    // Phones whose longer side is under 568 get a smaller gap below the login button: 10 rather
    // than 40 at scale 1.
    const double linkGap = (longerSide < 568 ? 10 : 40) * m_scaleWidth;
    m_serverBtn =
        LMAccountScreens::linkButton(QStringLiteral("尚无账号？ 立即注册"), QStringLiteral("rgba(255, 255, 255, 0.9)"),
                                     tool.fontsCustomWithSize(17, 1), 20, m_contentScrollView);
    m_serverBtn->setObjectName(QStringLiteral("serverBtn"));
    // The white link belongs on the blue of the artwork, whose wave ends at 72.6 % of the height.
    const double linkY = qMax(m_loginBtn->geometry().bottom() + 1 + linkGap, std::ceil(0.727 * screen.height()));
    // The link's left edge is set 90 left of the screen's horizontal centre.
    m_serverBtn->move(qRound(screen.width() / 2.0 - 90), qRound(linkY));
    connect(m_serverBtn, &QPushButton::clicked, this, &LMLoginViewController::serverBtnAction);
}

// Each appearance shows the status bar, starts listening to the network and registers for its
// change notices. viewWillDisappear undoes these steps, so the two must stay paired.
void LMLoginViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(true, true);
    platform::Application::shared().setStatusBarHidden(false);
    navigationItem()->removeLeftBarButtonItem();
    observeKeyboard(true);
    LMNet::sharedServer().startNetworkListen();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMNet::changeNotificationName(), [this](const platform::Notification&) { netWorkChangeNotify(); });
}

// Clears every field and stops any wait view on the way out, so a return to this screen starts
// empty.
void LMLoginViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    observeKeyboard(false);
    stopWaitAnimation();
    clearTextField();
    LMNet::sharedServer().stopNetworkListen();
    platform::NotificationCenter::defaultCenter().removeObserver(this, LMNet::changeNotificationName());
}

void LMLoginViewController::observeKeyboard(bool observe)
{
    LMAccountScreens::observeKeyboard(
        this, observe, [this](double height) { showKeyboardNotify(height); }, [this] { hideKeyboardNotify(); });
}

// Passes the current keyboard height, which is 0 when the keyboard is hidden, so the notice is
// placed with the keyboard in mind.
void LMLoginViewController::netWorkChangeNotify()
{
    LMNet::sharedServer().showNetworkStatusWithContentView(this, m_keyboardHeight);
}

// A press on the body outside the fields closes the keyboard; accepting the event keeps it from
// reaching the parent.
void LMLoginViewController::mousePressEvent(QMouseEvent* event)
{
    touchViewAction();
    event->accept();
}

void LMLoginViewController::touchViewAction()
{
    LMAccountScreens::closeKeyboard(this);
}

void LMLoginViewController::clearTextField()
{
    // The QPointer check skips any field already destroyed.
    for (const QPointer<QLineEdit>& field : m_textFieldMutArray) {
        if (field)
            field->clear();
    }
}

// Puts at most 11 characters in the phone field and empties the password field. m_userName keeps
// the same cut number.
void LMLoginViewController::setPhoneNumber(const QString& phone)
{
    for (const QPointer<QLineEdit>& field : m_textFieldMutArray) {
        if (!field)
            continue;
        if (platform::tag(field) == PhoneTag)
            field->setText(phone.left(11));
        else if (platform::tag(field) == PasswordTag)
            field->clear();
    }
    m_userName = phone.left(11);
}

// This runs on textEdited, which programmatic setText does not emit, so the cuts below don't call
// it again. At 11 phone digits the focus moves to the password or code row, depending on the mode.
// A 4-digit code is passed to moveOn with no next field. Passwords are cut at 12.
void LMLoginViewController::textFieldChangeTextAction(QLineEdit* field)
{
    const QString text = field->text();
    switch (platform::tag(field)) {
    case PhoneTag:
        if (text.size() >= 11) {
            field->setText(text.left(11));
            LMAccountScreens::moveOn(field, (m_selectIndex == 1 ? m_passTextfield : m_codeTextfield)->textField());
        }
        break;
    case CodeTag:
        if (text.size() >= 4) {
            field->setText(text.left(4));
            LMAccountScreens::moveOn(field, nullptr);
        }
        break;
    case PasswordTag:
        if (text.size() > 12)
            field->setText(text.left(12));
        break;
    default:
        break;
    }
}

void LMLoginViewController::switchLoginType(QAbstractButton* sender)
{
    // A null sender, or any button other than the password one, selects SMS mode.
    const bool passwordMode = sender && platform::tag(sender) == PassLoginTag;
    m_codeTextfield->setVisible(!passwordMode);
    m_passTextfield->setVisible(passwordMode);
    m_passLoginBuuton->setStyleSheet(modeButtonStyle(passwordMode, true));
    m_codeLoginBuuton->setStyleSheet(modeButtonStyle(!passwordMode, false));
    m_selectIndex = passwordMode ? 1 : 0;
}

// Closes the keyboard, then copies each field's text into the member its tag names. Both the code
// and login actions read their values from here.
void LMLoginViewController::textFieldTag()
{
    touchViewAction();
    for (const QPointer<QLineEdit>& field : m_textFieldMutArray) {
        switch (platform::tag(field)) {
        case PhoneTag:
            m_userName = field->text();
            break;
        case CodeTag:
            m_code = field->text();
            break;
        case PasswordTag:
            m_passwd = field->text();
            break;
        default:
            break;
        }
    }
}

void LMLoginViewController::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, m_keyboardHeight);
}

void LMLoginViewController::codeBtnAction()
{
    // A status of 0 is treated as no connection.
    if (LMNet::sharedServer().curNetworkStatus() == 0) {
        showToast(kNoNetwork);
        return;
    }
    LMLocalDataSet::shared().getPhoneCodeLastDate(LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyyMMdd")));
    textFieldTag();
    if (!LMTool::sharedServer().checkPhoneNumber(m_userName)) {
        showToast(kBadPhone);
        return;
    }

    // prepare runs before the request, start on success and cancel on failure. The server's answer
    // is kept in m_identifying_code, which loginBtnAction requires to be non-empty in SMS mode.
    m_countdown->prepare();
    m_codeRequest = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/send/login_identifying_code"), QJsonObject{{QStringLiteral("phoneNum"), m_userName}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            m_identifying_code = ValueText::text(data);
            m_countdown->start();
        },
        [this](const QString& explain) {
            showToast(explain);
            m_countdown->cancel();
        });
}

void LMLoginViewController::reloadCode()
{
    m_countdown->reloadCode();
}

void LMLoginViewController::loginBtnAction()
{
    // Keys still reach the fields while a login is under way: Enter in the last one starts nothing more.
    if (m_login.isActive())
        return;
    // Checks run in this order: network, phone number, then by mode either a password of 6 to 12
    // characters, or a code already requested that is exactly 4 long. The first failure shows its
    // toast and stops.
    textFieldTag();
    if (LMNet::sharedServer().curNetworkStatus() == 0)
        return showToast(kNoNetwork);
    if (!LMTool::sharedServer().checkPhoneNumber(m_userName))
        return showToast(kBadPhone);
    if (m_selectIndex == 1) {
        if (m_passwd.isEmpty())
            return showToast(QStringLiteral("请输入密码"));
        if (m_passwd.size() < 6 || m_passwd.size() > 12)
            return showToast(QStringLiteral("密码长度为6-12位"));
    } else {
        if (m_identifying_code.isEmpty())
            return showToast(QStringLiteral("请先获取验证码！"));
        if (m_code.size() != 4)
            return showToast(QStringLiteral("请正确输入4位短信验证码！"));
    }

    // A login under way keeps every touch away until its answer.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The stored password becomes the placeholder before the request is sent; loginFailed stores
    // the same placeholder.
    LMLocalDataSet::shared().passwd(LMLocalDataSet::kPlaceholderPasswd);
    startWaitAnimation();

    // type is "1" for password login and "0" for SMS login, and in SMS mode the password key
    // carries the typed code.
    const bool passwordMode = m_selectIndex == 1;
    const QJsonObject params{
        {QStringLiteral("usercode"), m_userName},
        {QStringLiteral("password"), passwordMode ? m_passwd : m_code},
        {QStringLiteral("type"), passwordMode ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("clientid"), clientIdFromRegistrationID(platform::PushService::shared().registrationID())},
    };
    // The request is kept in m_login, so the isActive() check at the top refuses a second login
    // while this one runs.
    m_login = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/login"), params, LMRequestTypePOST,
        [this](const QJsonValue& data, int, const QString& explain) { loginSucceeded(data, explain); },
        [this](const QString& explain) { loginFailed(explain); });
}

// On success the store gets the login status, the account and the user record with its sid as
// token. The menu is pushed before the wait view is stopped and the server's text is shown.
void LMLoginViewController::loginSucceeded(const QJsonValue& data, const QString& explain)
{
    // Without a user dictionary there is nobody to log in: treat it as a refusal.
    if (!data.isObject())
        return loginFailed(explain);

    const QJsonObject user = data.toObject();
    LMLocalDataSet& store = LMLocalDataSet::shared();
    store.loginStatus(true);
    store.account(m_userName);
    LMUserInfo record = LMUserInfo::initWithData(user);
    record.setToken(ValueText::text(user.value(QStringLiteral("sid"))));
    store.userInfo(&record);
    showLoginPage();
    stopWaitAnimation();
    showToast(explain);
}

// Resets the store to a logged-out state with the device UUID as the account, then turns touches
// back on, which loginBtnAction had turned off.
void LMLoginViewController::loginFailed(const QString& explain)
{
    LMLocalDataSet& store = LMLocalDataSet::shared();
    store.passwd(LMLocalDataSet::kPlaceholderPasswd);
    store.account(LMDevice::systemUUID());
    store.loginStatus(false);
    stopWaitAnimation();
    showToast(explain);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void LMLoginViewController::showLoginPage()
{
    platform::NavigationController* navigation = navigationController();
    // Only from the top of the stack: a late answer never pushes over another screen.
    if (!navigation || navigation->topViewController() != this)
        return;
    // newMainPage may return null, and then nothing is pushed.
    if (platform::ViewController* menu = UIManager::sharedInstance().newMainPage())
        navigation->pushViewController(menu, true);
}

void LMLoginViewController::serverBtnAction()
{
    // Each tap pushes a newly made registration screen.
    enterViewAction(new LMRegisterViewController);
}

void LMLoginViewController::startWaitAnimation()
{
    LMAccountScreens::startWaitAnimation(this, m_waitView, QStringLiteral("登录中"));
}

void LMLoginViewController::stopWaitAnimation()
{
    LMAccountScreens::stopWaitAnimation(m_waitView);
}

// The keyboard height is kept for toasts and network notices, and the content moves to fit.
void LMLoginViewController::showKeyboardNotify(double height)
{
    m_keyboardHeight = height;
    moveContent(true);
}

void LMLoginViewController::hideKeyboardNotify()
{
    m_keyboardHeight = 0;
    moveContent(false);
}

// Where the logo stands. The smallest phone has no room for the whole logo at 50: there it is as small as
// on the next size up with the keyboard, so that the blue button stays off the artwork's wave, and 10
// below the status strip, so that it stays clear of the clock.
QRectF LMLoginViewController::logoFrame(bool keyboardShown) const
{
    // On a 667 or 736 screen the logo is full size at y 100; otherwise it is full size at 50. With
    // the keyboard it shrinks to two thirds (half under 568) at y 20; under 568 without the
    // keyboard it is two thirds at y 30. For example, a 120×60 logo on a 480 screen with the
    // keyboard becomes 60×30 at y 20.
    const QSize screen = platform::Config::shared().screenSize();
    const int longerSide = qMax(screen.width(), screen.height());
    const QSizeF image = m_logoSize;
    QSizeF size = image;
    double y = (longerSide == 667 || longerSide == 736) ? 100 : 50;
    if (keyboardShown) {
        size = image * (longerSide < 568 ? 0.5 : 2.0 / 3.0);
        y = 20;
    } else if (longerSide < 568) {
        size = image * (2.0 / 3.0);
        y = 30;
    }
    return QRectF((width() - size.width()) / 2, y, size.width(), size.height());
}

void LMLoginViewController::moveContent(bool keyboardShown)
{
    const QSize screen = platform::Config::shared().screenSize();
    const int longerSide = qMax(screen.width(), screen.height());
    // Only small phones lack the room to keep the rows above the keyboard.
    if (longerSide > 568 || !m_logoImageView)
        return;

    const QRectF logo = logoFrame(keyboardShown);
    const double modeY = logo.bottom() + 20;
    const double lineY = logo.bottom() + 30;
    const double phoneY = modeY + kModeButtonHeight + 10 * m_scaleWidth;
    // With the keyboard the rows are packed by kBoxHeight; without it they go back to
    // createContent's step of m_loginBtnHeight. For a logo bottom of 100 at scale 1: modeY 120,
    // phoneY 165, boxesY 219, loginY 287.
    const double boxesY =
        keyboardShown ? phoneY + kBoxHeight + 10 * m_scaleWidth : phoneY + m_loginBtnHeight + 10 * m_scaleWidth;
    const double loginY = boxesY + kBoxHeight + 24 * m_scaleWidth;

    // Only y changes; each view keeps the x and size it was created with.
    const auto at = [](QWidget* view, double y) { return QRectF(view->x(), y, view->width(), view->height()); };
    LMAccountScreens::animateFrames(this, {
                                              {m_logoImageView, logo},
                                              {m_passLoginBuuton, at(m_passLoginBuuton, modeY)},
                                              {m_codeLoginBuuton, at(m_codeLoginBuuton, modeY)},
                                              {m_lineLabel, at(m_lineLabel, lineY)},
                                              {m_userTextfield, at(m_userTextfield, phoneY)},
                                              {m_codeTextfield, at(m_codeTextfield, boxesY)},
                                              {m_passTextfield, at(m_passTextfield, boxesY)},
                                              {m_loginBtn, at(m_loginBtn, loginY)},
                                          });
}
