// Reset of the login password with an SMS code sent to the stored account.
// Opens nothing; closes back to the change screen.
#include "account/LMPersonalFindLoginPassViewController.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"
#include "ui/LMCodeCountdown.h"

// The title goes to the shared form base; the rows themselves are built in createForm, which this
// class overrides.
LMPersonalFindLoginPassViewController::LMPersonalFindLoginPassViewController(QWidget* parent)
    : LMLoginPassFormViewController(QStringLiteral("重置登录密码"), parent)
{}

LMPersonalFindLoginPassViewController::~LMPersonalFindLoginPassViewController() = default;

void LMPersonalFindLoginPassViewController::createForm()
{
    // The account is read once, when the form is built, and both the SMS request and the reset
    // request below send this copy rather than reading the stored account again.
    m_string_account = LMLocalDataGet::shared().account();
    const LMTool& tool = LMTool::sharedServer();
    const double w = LMDevice::screenBLWithWidth();
    const double h = LMDevice::screenBLWithHeight();
    // Both widths are scaled by the screen ratio w; for example a field 335 wide with w = 1 gives
    // a 100-wide code button and 235 for the rest of the row.
    m_getPassBtnWidth = 100 * w;
    m_passTextFieldwidth = m_textFieldWidth - m_getPassBtnWidth;

    // Plain text, so the stored account is shown exactly as stored and no part of it is read as
    // markup.
    auto* phone = new QLabel(QStringLiteral("手机号：%1").arg(m_string_account), this);
    phone->setObjectName(QStringLiteral("phoneLabel"));
    phone->setTextFormat(Qt::PlainText);
    phone->setFont(tool.fontsCustomWithSize(16 * w, 0));
    phone->setStyleSheet(QStringLiteral("QLabel { color: #7f7f7f; }"));
    // The rows stack down the form at 10h (phone label), 40h (code row), 90h (new password) and
    // 150h (finish button), each scaled by the height ratio.
    phone->setGeometry(QRectF(m_leftWidth, 10 * h, m_textFieldWidth, 20 * h).toRect());

    QLineEdit* codeField = nullptr;
    QPushButton* codeButton = nullptr;
    // codeBox fills codeField and codeButton through its out-parameters, so both are set once the
    // call returns and are used straight after.
    LMAccountScreens::codeBox(this, QRectF(m_leftWidth, 40 * h, m_textFieldWidth, m_textFieldHeight), m_getPassBtnWidth,
                              w, codeField, codeButton);
    m_textField_loginPassWord = codeField;
    m_textField_loginPassWord->setObjectName(QStringLiteral("textField_loginPassWord"));
    m_button_getLoginPass = codeButton;
    m_button_getLoginPass->setObjectName(QStringLiteral("button_getLoginPass"));
    // The countdown drives the code button; btnGetLoginYZPassAction prepares it, starts it on
    // success and cancels it on failure.
    m_countdown = new LMCodeCountdown(m_button_getLoginPass, this);
    connect(m_button_getLoginPass, &QPushButton::clicked, this,
            &LMPersonalFindLoginPassViewController::btnGetLoginYZPassAction);

    // Any character, as the change screen takes it: letters typed here are part of the password.
    m_textField_setLoginPass = LMAccountScreens::roundedField(QStringLiteral("请设置登录密码"), true, false, this);
    m_textField_setLoginPass->setObjectName(QStringLiteral("textField_setLoginPass"));
    m_textField_setLoginPass->setGeometry(QRectF(m_leftWidth, 90 * h, m_textFieldWidth, m_textFieldHeight).toRect());

    // textEdited fires only for user edits, not for setText, so the truncation done inside the
    // handlers does not call them again.
    connect(m_textField_loginPassWord, &QLineEdit::textEdited, this,
            &LMPersonalFindLoginPassViewController::loginYZtextDidChange);
    connect(m_textField_setLoginPass, &QLineEdit::textEdited, this,
            &LMPersonalFindLoginPassViewController::setLoginPassTextDidChange);

    m_button_finishLoginPass = LMAccountScreens::blueButton(QStringLiteral("完 成"),
                                                            tool.fontsCustomWithSize(w * std::floor(15 * h), 0), this);
    m_button_finishLoginPass->setObjectName(QStringLiteral("button_finishLoginPass"));
    m_button_finishLoginPass->setGeometry(QRectF(m_leftWidth, 150 * h, m_textFieldWidth, m_textFieldHeight).toRect());
    connect(m_button_finishLoginPass, &QPushButton::clicked, this,
            &LMPersonalFindLoginPassViewController::btnFinishFindLoginAction);
    setFormFields({m_textField_loginPassWord, m_textField_setLoginPass}, m_button_finishLoginPass);
}

// A code longer than 4 characters (a paste of 123456, say) is cut to 1234 and focus moves on to
// the new password field.
void LMPersonalFindLoginPassViewController::loginYZtextDidChange()
{
    const QString text = m_textField_loginPassWord->text();
    if (text.size() < 4)
        return;
    m_textField_loginPassWord->setText(text.left(4));
    LMAccountScreens::moveOn(m_textField_loginPassWord, m_textField_setLoginPass);
}

// The password is capped at 12 characters; with nullptr as the next field, moveOn has no field to
// move focus to, since this is the form's last field.
void LMPersonalFindLoginPassViewController::setLoginPassTextDidChange()
{
    const QString text = m_textField_setLoginPass->text();
    if (text.size() < 12)
        return;
    m_textField_setLoginPass->setText(text.left(12));
    LMAccountScreens::moveOn(m_textField_setLoginPass, nullptr);
}

void LMPersonalFindLoginPassViewController::btnGetLoginYZPassAction()
{
    // Only the stored account is checked, because it is not editable on this screen; a bad one
    // stops here before the countdown is touched.
    if (!LMTool::sharedServer().checkPhoneNumber(m_string_account))
        return showToast(QStringLiteral("手机号码不正确！"));

    // The order is prepare, then send; start runs only in the success callback and cancel only in
    // the failure callback, after the error text is shown.
    m_countdown->prepare();
    m_codeRequest = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/send/register_identifying_code"),
        QJsonObject{{QStringLiteral("phoneNum"), m_string_account}, {QStringLiteral("type"), QStringLiteral("1")}},
        LMRequestTypeGET, [this](const QJsonValue&, int, const QString&) { m_countdown->start(); },
        [this](const QString& explain) {
            showToast(explain);
            m_countdown->cancel();
        });
}

void LMPersonalFindLoginPassViewController::reloadCode()
{
    m_countdown->reloadCode();
}

void LMPersonalFindLoginPassViewController::btnFinishFindLoginAction()
{
    // While the previous reset request is still active, further taps (or Enter on the form) are
    // ignored.
    if (m_submit.isActive())
        return;
    allResignFirstResponder();
    const QString code = m_textField_loginPassWord->text();
    const QString password = m_textField_setLoginPass->text();
    // The checks run in order: empty first, then the code must be exactly 4 characters and the
    // password at least 6; the 12-character cap comes from setLoginPassTextDidChange.
    if (code.isEmpty() || password.isEmpty())
        return showToast(QStringLiteral("输入不能为空！"));
    if (code.size() != 4)
        return showToast(QStringLiteral("验证码不正确！"));
    if (password.size() < 6)
        return showToast(QStringLiteral("登录密码格式不正确！"));

    // GET because the server's interface takes the password in the query.
    m_submit = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/reset_login_psw"),
        QJsonObject{{QStringLiteral("phoneNum"), m_string_account},
                    {QStringLiteral("newLoginPsw"), password},
                    {QStringLiteral("randomCode"), code}},
        LMRequestTypeGET,
        [this](const QJsonValue&, int, const QString&) {
            // The screen closes first, and the success message is then shown on the first window,
            // which after closing shows the change screen.
            returnBtnAction();
            // On the first window, so that it shows over the change screen.
            const QList<platform::Window*> windows = platform::Window::windows();
            LMTool::sharedServer().showNSStringWithContentView(windows.isEmpty() ? nullptr : windows.first(),
                                                               QStringLiteral("重置密码成功！"), 30);
        },
        [this](const QString& explain) { showToast(explain); });
}
