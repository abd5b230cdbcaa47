// Setting the payment password of the logged-in user.
// Opens nothing; closes back to the account screen after a success.
#include "wallet/LMPersonalSetPassViewController.h"

#include "services/LMLocalDataGet.h"
#include "ui/LMAccountScreens.h"

LMPersonalSetPassViewController::LMPersonalSetPassViewController(QWidget* parent)
    : LMPersonalSetPassBase(parent)
{}

LMPersonalSetPassViewController::~LMPersonalSetPassViewController() = default;

// Listeners match this exact name, so it must stay equal to the string in the header.
QString LMPersonalSetPassViewController::setPassSuccessNotification()
{
    return QStringLiteral("lmSetPassSuccess");
}

// Positions are unscaled y values (10, 40, 90, 150) that the helpers multiply by the height
// factor. Fields are 40 units high, so the 50-unit steps leave a 10-unit gap.
void LMPersonalSetPassViewController::viewDidLoad()
{
    loadBase(QStringLiteral("设置支付密码"));
    m_contentY = 10;
    addLabel(QStringLiteral("phoneLabel"), QStringLiteral("手机号：%1").arg(LMLocalDataGet::shared().account()), 16,
             m_contentY, 20);
    m_contentY = 40;
    // This field is created first, so it is index 0, matching `setPayPassTextDidChange`. The
    // confirm field below is index 1.
    m_textField_setPayPass =
        addPassField(QStringLiteral("textField_setPayPass"), QStringLiteral("请输入6位数字支付密码"), m_contentY);
    m_contentY = 90;
    m_textField_confirmPayPass =
        addPassField(QStringLiteral("textField_confirmPayPass"), QStringLiteral("请确认6位数字支付密码"), m_contentY);
    connect(m_textField_setPayPass, &QLineEdit::textEdited, this,
            &LMPersonalSetPassViewController::setPayPassTextDidChange);
    connect(m_textField_confirmPayPass, &QLineEdit::textEdited, this,
            &LMPersonalSetPassViewController::setConfirmPayPassTextDidChange);
    m_contentY = 150;
    m_button_finish = addButton(QStringLiteral("button_finish"), QStringLiteral("完 成"), m_contentY);
    connect(m_button_finish, &QPushButton::clicked, this, &LMPersonalSetPassViewController::finishBtnAction);
    // `chainTab` gets the fields in the same order as their indices, with the button last.
    LMAccountScreens::chainTab({m_textField_setPayPass, m_textField_confirmPayPass}, m_button_finish);
}

// `refusal` sees both texts in field order, so it compares the password with its confirmation.
void LMPersonalSetPassViewController::finishBtnAction()
{
    if (const QString refused = refusal(fieldTexts()); !refused.isEmpty())
        return showToast(refused);
    // Only the confirmation text is sent. Once `refusal` has passed, it equals the first field.
    submit(QStringLiteral("/user/set_pay_psw"),
           QJsonObject{{QStringLiteral("phoneNum"), LMLocalDataGet::shared().account()},
                       {QStringLiteral("payPsw"), m_textField_confirmPayPass->text()}},
           setPassSuccessNotification());
}
