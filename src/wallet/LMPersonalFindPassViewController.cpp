// Payment-password recovery: the stored phone, a code with its resend countdown and a new password.
// Opens nothing; no server call recovers the password, so it changes nothing and says so.
#include "wallet/LMPersonalFindPassViewController.h"

#include <QLabel>
#include <QMouseEvent>

#include "platform/NavigationController.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"
#include "ui/LMCodeCountdown.h"

LMPersonalFindPassViewController::LMPersonalFindPassViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{
    // A precise timer keeps each countdown step close to the tick interval, so the seconds shown
    // do not drift.
    m_countdown.setTimerType(Qt::PreciseTimer);
    connect(&m_countdown, &QTimer::timeout, this, &LMPersonalFindPassViewController::payCountdownTick);
}

QString LMPersonalFindPassViewController::countingTitle(int seconds)
{
    return QStringLiteral("%1秒后重新发送").arg(seconds);
}

QString LMPersonalFindPassViewController::notChangedText()
{
    return QStringLiteral("暂不能找回支付密码，支付密码未修改");
}

void LMPersonalFindPassViewController::viewDidLoad()
{
    // The base bar is hidden before the base viewDidLoad runs; viewWillAppear later shows the
    // navigation controller's own bar.
    setShowNaviBar(false);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("找回支付密码"));
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    // The account is read once when the view loads; the phone label and the phone check in
    // btnGetPayYZPassAction both use this copy.
    m_string_account = LMLocalDataGet::shared().account();
    createFindPayPassView();
}

void LMPersonalFindPassViewController::createFindPayPassView()
{
    const LMTool& tool = LMTool::sharedServer();
    m_widthBL = LMDevice::screenBLWithWidth();
    m_heightBL = LMDevice::screenBLWithHeight();
    const double f = m_widthBL;
    const double g = m_heightBL;
    m_leftWidth = 10 * f;
    m_getPassBtnWidth = 100 * f;
    // Widths follow the view's width at load time and are not recomputed later. For example, 375
    // wide with f = 1 gives 355 for the fields and 255 for m_passTextFieldwidth.
    m_textFieldWidth = width() - 2 * m_leftWidth;
    m_passTextFieldwidth = m_textFieldWidth - m_getPassBtnWidth;
    m_textFieldHeight = 40 * g;

    m_payContentY = 10 * g;
    auto* phone = new QLabel(QStringLiteral("手机号：%1").arg(m_string_account), this);
    phone->setObjectName(QStringLiteral("phoneLabel"));
    phone->setTextFormat(Qt::PlainText);
    phone->setFont(tool.fontsCustomWithSize(16 * f, 0));
    phone->setStyleSheet(QStringLiteral("QLabel { color: #7f7f7f; background: transparent; }"));
    phone->setGeometry(QRectF(m_leftWidth, m_payContentY, m_textFieldWidth, 20 * g).toRect());

    m_payContentY = 40 * g;
    QLineEdit* codeField = nullptr;
    QPushButton* codeButton = nullptr;
    // Both out-arguments are dereferenced right after this call, so codeBox is relied on to have
    // set them.
    LMAccountScreens::codeBox(this, QRectF(m_leftWidth, m_payContentY, m_textFieldWidth, m_textFieldHeight),
                              m_getPassBtnWidth, f, codeField, codeButton);
    m_textField_payPassWord = codeField;
    m_textField_payPassWord->setObjectName(QStringLiteral("textField_payPassWord"));
    m_button_getPayPass = codeButton;
    m_button_getPayPass->setObjectName(QStringLiteral("button_getPayPass"));
    connect(m_button_getPayPass, &QPushButton::clicked, this, &LMPersonalFindPassViewController::btnGetPayYZPassAction);

    m_payContentY = 90 * g;
    m_textField_setPayPass = LMAccountScreens::roundedField(QStringLiteral("请设置6位数字支付密码"), true, true, this);
    m_textField_setPayPass->setObjectName(QStringLiteral("textField_setPayPass"));
    m_textField_setPayPass->setGeometry(
        QRectF(m_leftWidth, m_payContentY, m_textFieldWidth, m_textFieldHeight).toRect());

    connect(m_textField_payPassWord, &QLineEdit::textChanged, this,
            &LMPersonalFindPassViewController::codeTextDidChange);
    connect(m_textField_setPayPass, &QLineEdit::textChanged, this,
            &LMPersonalFindPassViewController::passwordTextDidChange);

    m_payContentY = 150 * g;
    m_button_finishPayPass =
        LMAccountScreens::blueButton(QStringLiteral("完 成"), tool.fontsCustomWithSize(15 * f, 0), this);
    m_button_finishPayPass->setObjectName(QStringLiteral("button_finishPayPass"));
    m_button_finishPayPass->setGeometry(
        QRectF(m_leftWidth, m_payContentY, m_textFieldWidth, m_textFieldHeight).toRect());
    connect(m_button_finishPayPass, &QPushButton::clicked, this,
            &LMPersonalFindPassViewController::btnFinishFindPayAction);
    LMAccountScreens::chainTab({m_textField_payPassWord, m_textField_setPayPass});
}

void LMPersonalFindPassViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
}

void LMPersonalFindPassViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    // Leaving the screen drops focus and clears the code and the new password, so a return starts
    // with empty fields; the countdown is not stopped.
    allResignFirstResponder();
    for (QLineEdit* edit : {m_textField_payPassWord.data(), m_textField_setPayPass.data()}) {
        if (edit)
            edit->clear();
    }
}

void LMPersonalFindPassViewController::mousePressEvent(QMouseEvent* event)
{
    allResignFirstResponder();
    // The press is accepted so it goes no further up once the keyboard is closed.
    event->accept();
}

void LMPersonalFindPassViewController::allResignFirstResponder()
{
    LMAccountScreens::closeKeyboard(this);
}

void LMPersonalFindPassViewController::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, 30);
}

void LMPersonalFindPassViewController::codeTextDidChange()
{
    const QString text = m_textField_payPassWord->text();
    // For example, pasting 123456 leaves 1234; the handler runs again through the equal-length
    // branch and moves on to the password field.
    if (text.size() > kCodeLength)
        return m_textField_payPassWord->setText(text.left(kCodeLength)); // comes back here with four
    if (text.size() == kCodeLength)
        LMAccountScreens::moveOn(m_textField_payPassWord, m_textField_setPayPass);
}

void LMPersonalFindPassViewController::passwordTextDidChange()
{
    const QString text = m_textField_setPayPass->text();
    if (text.size() > kPasswordLength)
        return m_textField_setPayPass->setText(text.left(kPasswordLength));
    if (text.size() == kPasswordLength)
        m_textField_setPayPass->clearFocus();
}

void LMPersonalFindPassViewController::btnGetPayYZPassAction()
{
    // A tap while the countdown runs is ignored; payCountdownTick also keeps the button disabled
    // during that time.
    if (m_countdown.isActive())
        return;
    if (!LMTool::sharedServer().checkPhoneNumber(m_string_account))
        return showToast(QStringLiteral("手机号码不正确！"));
    // No code is requested from any server here; the tap only starts the 30-second countdown.
    changePayTimeOut(kCountdownSeconds, 0);
}

void LMPersonalFindPassViewController::changePayTimeOut(int timeOut, int btnTag)
{
    Q_UNUSED(btnTag);
    m_timeOut = timeOut;
    // The account screens' tick: a second in the app, set by tests.
    m_countdown.start(LMCodeCountdown::tickInterval());
    // The first tick runs at once, so the button shows 30 and is disabled without waiting one
    // interval.
    payCountdownTick();
}

void LMPersonalFindPassViewController::payCountdownTick()
{
    // If the button has been destroyed, the timer stops rather than ticking on.
    if (!m_button_getPayPass) {
        m_countdown.stop();
        return;
    }
    // Traced from 30: the immediate call shows 30 and the timer firings show 29 down to 1, with a
    // decrement after each; the next firing finds 0 and re-enables the button.
    if (m_timeOut <= 0) {
        m_countdown.stop();
        m_button_getPayPass->setText(QStringLiteral("重新获取验证码"));
        m_button_getPayPass->setEnabled(true);
        return;
    }
    m_button_getPayPass->setText(countingTitle(m_timeOut));
    m_button_getPayPass->setEnabled(false);
    --m_timeOut;
}

void LMPersonalFindPassViewController::btnFinishFindPayAction()
{
    const QString code = m_textField_payPassWord->text();
    // Only lengths are checked here, and the code before the password.
    if (code.size() != kCodeLength)
        return showToast(QStringLiteral("请输入正确的验证码！"));
    if (m_textField_setPayPass->text().size() != kPasswordLength)
        return showToast(QStringLiteral("请输入正确的支付密码！"));
    // The typed code is handed to local storage through YZwd; the new password is not passed on.
    LMLocalDataSet::shared().YZwd(code);
    // Nothing was recovered: no success is announced and the form stays for the user to leave.
    showToast(notChangedText());
}
