// Registration: phone number, password and SMS code, with the agreement check box.
// Opens the user agreement page; goes back to the login screen.
#include "account/LMRegisterViewController.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "account/LMAccountFieldBox.h"
#include "account/LMLoginViewController.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataSet.h"
#include "services/LMNet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/ValueText.h"
#include "ui/LMAccountScreens.h"
#include "ui/LMCodeCountdown.h"
#include "ui/LMWaitActivityView.h"
#include "ui/LMWebViewController.h"

namespace {

const QString kNoNetwork = QStringLiteral("网络状态异常，请检查网络！");
const QString kBadPhone = QStringLiteral("请正确输入11位手机号码！");
// This is one unscaled height shared by the three input boxes and the register button, stacked in
// viewDidLoad.
constexpr int kBoxHeight = 44;

} // namespace

LMRegisterViewController::LMRegisterViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMRegisterViewController::~LMRegisterViewController() = default;

void LMRegisterViewController::viewDidLoad()
{
    // The navigation bar is shown before the base setup runs, and viewWillAppear shows it again
    // each time the screen returns.
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("注册"));
    LMAccountScreens::setBackground(this, QStringLiteral("f4f4f3"));

    const LMTool& tool = LMTool::sharedServer();
    const QSize screen = platform::Config::shared().screenSize();
    // The boxes are S - 40w wide from x = 20w, which leaves a 20w margin on each side.
    const double S = screen.width();
    m_widthBL = LMDevice::screenBLWithWidth();
    m_heightBL = LMDevice::screenBLWithHeight();
    const double w = m_widthBL;
    const double h = m_heightBL;

    m_contentScrollView = new QWidget(this);
    m_contentScrollView->setObjectName(QStringLiteral("contentScrollView"));
    m_contentScrollView->setGeometry(0, 0, width(), screen.height());

    using Keyboard = LMAccountFieldBox::Keyboard;
    const double boxWidth = S - 40 * w;
    // The y cursor starts at an unscaled 50; with h = 1 the boxes sit at 50, 104 and 158, and
    // after the 30h gap the register button sits at 232 with registerBottom at 276.
    double y = 50;
    m_phoneField = new LMAccountFieldBox(QRectF(20 * w, y, boxWidth, kBoxHeight).toRect(),
                                         QStringLiteral("login/icon_account"), QStringLiteral("请输入手机号码"),
                                         PhoneTag, Keyboard::NumberPad, false, m_contentScrollView);
    y += kBoxHeight + 10 * h;
    m_passField = new LMAccountFieldBox(QRectF(20 * w, y, boxWidth, kBoxHeight).toRect(),
                                        QStringLiteral("login/icon_key"), QStringLiteral("设置6-12位密码"), PasswordTag,
                                        Keyboard::Secure, false, m_contentScrollView);
    y += kBoxHeight + 10 * h;
    // Only this box is built with true as its last argument, and it is the one whose codeButton()
    // is wired to the countdown below.
    m_codeField =
        new LMAccountFieldBox(QRectF(20 * w, y, boxWidth, kBoxHeight).toRect(), QStringLiteral("login/icon_key"),
                              QStringLiteral("请输入验证码"), CodeTag, Keyboard::NumberPad, true, m_contentScrollView);
    y += kBoxHeight;
    m_phoneField->setObjectName(QStringLiteral("phoneField"));
    m_passField->setObjectName(QStringLiteral("passField"));
    m_codeField->setObjectName(QStringLiteral("codeField"));

    // The order is phone, password, code. Each edit handler captures its own QLineEdit, so
    // textFieldChangeTextAction knows which field changed and picks its rule by tag.
    m_textFieldMutArray = {m_phoneField->textField(), m_passField->textField(), m_codeField->textField()};
    for (const QPointer<QLineEdit>& field : m_textFieldMutArray) {
        QLineEdit* edit = field.data();
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { textFieldChangeTextAction(edit); });
    }

    m_codeBtn = m_codeField->codeButton();
    m_countdown = new LMCodeCountdown(m_codeBtn, this);
    connect(m_codeBtn, &QPushButton::clicked, this, &LMRegisterViewController::codeBtnAction);

    y += 30 * h;
    m_registerBtn =
        LMAccountScreens::blueButton(QStringLiteral("立即注册"), tool.fontsCustomWithSize(15, 0), m_contentScrollView);
    m_registerBtn->setObjectName(QStringLiteral("registerBtn"));
    m_registerBtn->setGeometry(QRectF(20 * w, y, boxWidth, kBoxHeight).toRect());
    connect(m_registerBtn, &QPushButton::clicked, this, &LMRegisterViewController::regBtnAction);
    // Enter registers, as the button does, from the last field (the code) or from a filled form.
    LMAccountScreens::chainTab({m_phoneField->textField(), m_passField->textField(), m_codeField->textField()},
                               m_registerBtn);
    const double registerBottom = y + kBoxHeight;

    // The check box starts 110 left of centre and the agreement text follows it 25 + 10w further
    // right; for example S = 375 gives x = 77.5.
    const double boxX = S / 2 - 110;
    m_serverSelectedImageView = new QPushButton(m_contentScrollView);
    m_serverSelectedImageView->setObjectName(QStringLiteral("serverSelectedImageView"));
    m_serverSelectedImageView->setFocusPolicy(Qt::NoFocus);
    m_serverSelectedImageView->setFlat(true);
    m_serverSelectedImageView->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    m_serverSelectedImageView->setGeometry(QRectF(boxX, registerBottom + 17 * h, 25, 25).toRect());
    m_serverSelectedImageView->setIconSize(QSize(25, 25));
    m_serverSelectedImageView->setIcon(tool.getImageFromTBBundleWithImageName(QStringLiteral("my/checkboxFront")));
    connect(m_serverSelectedImageView, &QPushButton::clicked, this, &LMRegisterViewController::serverBtnAction);

    // The agreement starts accepted, to match the checkboxFront icon set above; serverBtnAction
    // flips the flag and the icon together.
    m_serverSelected = true;
    m_serverBtn =
        LMAccountScreens::linkButton(QStringLiteral("我同意用户条款和隐私条款"), QStringLiteral("rgba(0, 0, 0, 0.5)"),
                                     tool.fontsCustomWithSize(15, 0), 0, m_contentScrollView);
    m_serverBtn->setObjectName(QStringLiteral("serverBtn"));
    m_serverBtn->move(qRound(boxX + 25 + 10 * w), qRound(registerBottom + 20 * h));
    connect(m_serverBtn, &QPushButton::clicked, this, &LMRegisterViewController::showProtocol);

    auto* loginLink =
        LMAccountScreens::linkButton(QStringLiteral("已有账号？ 立即登录"), QStringLiteral("rgba(45, 166, 236, 0.9)"),
                                     tool.fontsCustomWithSize(17, 1), 20, m_contentScrollView);
    loginLink->setObjectName(QStringLiteral("loginLink"));
    // The login link is placed a fixed 144 above the screen's bottom, independent of the form's y
    // cursor.
    loginLink->move(qRound(S / 2 - 90), screen.height() - 144);
    connect(loginLink, &QPushButton::clicked, this, &LMRegisterViewController::returnBtnAction);
}

void LMRegisterViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
    // Keyboard notices are observed only while the screen is visible; viewWillDisappear removes
    // them again, so the handlers never run for a hidden screen.
    LMAccountScreens::observeKeyboard(
        this, true, [this](double height) { showKeyboardNotify(height); }, [this] { hideKeyboardNotify(); });
}

void LMRegisterViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    LMAccountScreens::observeKeyboard(this, false, {}, {});
}

void LMRegisterViewController::showKeyboardNotify(double height)
{
    // The height is only stored; showToast passes it on so that messages are shown clear of the
    // keyboard.
    m_keyboardHeight = height;
}

void LMRegisterViewController::hideKeyboardNotify()
{
    m_keyboardHeight = 0;
}

void LMRegisterViewController::mousePressEvent(QMouseEvent* event)
{
    // A tap on the background closes the keyboard, and the event is accepted so it is not passed
    // on to the parent.
    LMAccountScreens::closeKeyboard(this);
    event->accept();
}

// Each field has its own cap. The phone is cut to 11 characters and focus moves to the password;
// the password is cut to 12 and focus moves to the code. The code is cut to 4 and focus stays,
// since it is the last field.
void LMRegisterViewController::textFieldChangeTextAction(QLineEdit* field)
{
    const QString text = field->text();
    if (text.isEmpty())
        return;
    switch (platform::tag(field)) {
    case PhoneTag:
        if (text.size() >= 11) {
            field->setText(text.left(11));
            LMAccountScreens::moveOn(field, m_passField->textField());
        }
        break;
    case PasswordTag:
        if (text.size() >= 12) {
            field->setText(text.left(12));
            LMAccountScreens::moveOn(field, m_codeField->textField());
        }
        break;
    case CodeTag:
        if (text.size() >= 4)
            field->setText(text.left(4));
        break;
    default:
        break;
    }
}

void LMRegisterViewController::textFieldTag()
{
    // This reads the three fields into m_userName, m_code and m_passwd by tag rather than by
    // position, then closes the keyboard. Both codeBtnAction and regBtnAction call it before
    // validating.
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
    LMAccountScreens::closeKeyboard(this);
}

void LMRegisterViewController::showToast(const QString& text)
{
    // The stored keyboard height (0 when the keyboard is hidden) is passed as the toast's offset.
    LMTool::sharedServer().showNSStringWithContentView(this, text, m_keyboardHeight);
}

void LMRegisterViewController::serverBtnAction()
{
    m_serverSelected = !m_serverSelected;
    m_serverSelectedImageView->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(
        m_serverSelected ? QStringLiteral("my/checkboxFront") : QStringLiteral("my/checkboxNo")));
}

void LMRegisterViewController::showProtocol()
{
    LMWebViewController* page =
        LMWebViewController::initWithAddress(platform::Config::shared().webHost() + QStringLiteral("protocol.html"));
    page->setWebtitle(QStringLiteral("用户协议"));
    enterViewAction(page);
}

void LMRegisterViewController::codeBtnAction()
{
    // A network status of 0 stops here, before the fields are read or the countdown is touched.
    if (LMNet::sharedServer().curNetworkStatus() == 0)
        return showToast(kNoNetwork);
    // This runs before the phone check, so it is called even when the number then turns out to be
    // invalid.
    LMLocalDataSet::shared().getPhoneCodeLastDate(LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyyMMdd")));
    textFieldTag();
    if (!LMTool::sharedServer().checkPhoneNumber(m_userName))
        return showToast(kBadPhone);

    m_countdown->prepare();
    m_codeRequest = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/send/register_identifying_code"),
        QJsonObject{{QStringLiteral("phoneNum"), m_userName}, {QStringLiteral("type"), QStringLiteral("0")}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // The server's data is kept as text. regBtnAction only requires it to be non-empty;
            // the typed code is sent to the server rather than compared with it here.
            m_identifying_code = ValueText::text(data);
            m_countdown->start();
        },
        [this](const QString& explain) {
            showToast(explain);
            m_countdown->cancel();
        });
}

void LMRegisterViewController::reloadCode()
{
    m_countdown->reloadCode();
}

void LMRegisterViewController::regBtnAction()
{
    // Keys still reach the fields while a registration is under way: Enter in the code starts nothing more.
    if (m_register.isActive())
        return;
    // The fields are read first, then the network, phone, password (non-empty, 6 to 12
    // characters), code request, code length and agreement are checked in that order; the first
    // failure shows its message and returns.
    textFieldTag();
    if (LMNet::sharedServer().curNetworkStatus() == 0)
        return showToast(kNoNetwork);
    if (!LMTool::sharedServer().checkPhoneNumber(m_userName))
        return showToast(kBadPhone);
    if (m_passwd.isEmpty())
        return showToast(QStringLiteral("请输入密码"));
    if (m_passwd.size() < 6 || m_passwd.size() > 12)
        return showToast(QStringLiteral("密码长度为6-12位"));
    if (m_identifying_code.isEmpty())
        return showToast(QStringLiteral("请先获取验证码！"));
    if (m_code.size() != 4)
        return showToast(QStringLiteral("请正确输入4位短信验证码！"));
    if (!m_serverSelected)
        return showToast(QStringLiteral("请勾选“我同意用户条款和隐私条款”"));

    // The view takes no touches until the answer; the title bar's back item still works.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    startWaitAnimation();
    m_register = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/register"),
        QJsonObject{{QStringLiteral("usercode"), m_userName},
                    {QStringLiteral("pwd"), m_passwd},
                    {QStringLiteral("msgpwd"), m_code}},
        LMRequestTypePOST,
        [this](const QJsonValue&, int, const QString& explain) {
            stopWaitAnimation();
            // The placeholder password is stored before registered runs, so it is in place before
            // the screen pops.
            LMLocalDataSet::shared().passwd(LMLocalDataSet::kPlaceholderPasswd);
            registered(explain);
        },
        [this](const QString& explain) { registerFailed(explain); });
}

void LMRegisterViewController::registered(const QString& explain)
{
    // On the key window, so that the text is still seen on the login screen once this one has gone.
    LMTool::sharedServer().showNSStringWithContentView(platform::Window::keyWindow(), explain, m_keyboardHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // The login screen beneath holds the new number, ready for its password.
    if (platform::NavigationController* nav = navigationController()) {
        const QList<platform::ViewController*> stack = nav->viewControllers();
        const qsizetype at = stack.indexOf(this);
        if (at > 0 && nav->topViewController() == this) {
            if (auto* login = qobject_cast<LMLoginViewController*>(stack.at(at - 1)))
                login->setPhoneNumber(m_userName);
        }
    }
    // Pops only while this screen is on top: an answer that comes after the user left closes nothing.
    returnBtnAction();
}

void LMRegisterViewController::registerFailed(const QString& explain)
{
    // The spinner is stopped before the message, then touches are turned back on, and the form
    // keeps its input for another try.
    stopWaitAnimation();
    showToast(explain);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void LMRegisterViewController::startWaitAnimation()
{
    // The wait view is held in m_waitView so that stopWaitAnimation can take down the same view.
    LMAccountScreens::startWaitAnimation(this, m_waitView, QStringLiteral("注册中"));
}

void LMRegisterViewController::stopWaitAnimation()
{
    LMAccountScreens::stopWaitAnimation(m_waitView);
}
