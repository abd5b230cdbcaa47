// Changing the payment password of the logged-in user.
// Opens nothing; closes back to the account screen after a success.
#include "wallet/LMPersonalUpdatePassViewController.h"

#include "services/LMLocalDataGet.h"
#include "ui/LMAccountScreens.h"

LMPersonalUpdatePassViewController::LMPersonalUpdatePassViewController(QWidget* parent)
    : LMPersonalSetPassBase(parent)
{}

LMPersonalUpdatePassViewController::~LMPersonalUpdatePassViewController() = default;

// Listeners match this exact name, so it must stay equal to the string in the header.
QString LMPersonalUpdatePassViewController::updatePassSuccessNotification()
{
    return QStringLiteral("lmUpdatePassSuccess");
}

// The three fields are added as current, new and repeat, giving indices 0, 1 and 2. These match
// the three text-change handlers and put the new password and its repeat last for `refusal`.
void LMPersonalUpdatePassViewController::viewDidLoad()
{
    loadBase(QStringLiteral("修改支付密码"));
    // The hint sits at 5 units with a height of 15. The fields follow at 30, 80 and 130, 50 units
    // apart with 40-unit fields.
    m_payContentY = 5;
    addLabel(QStringLiteral("hintLabel"), QStringLiteral("6位数字支付密码。"), 12, m_payContentY, 15);
    m_payContentY = 30;
    m_textField_originalPayPass =
        addPassField(QStringLiteral("textField_originalPayPass"), QStringLiteral("请输入原始支付密码"), m_payContentY);
    m_payContentY = 80;
    m_textField_newPayPass =
        addPassField(QStringLiteral("textField_newPayPass"), QStringLiteral("请输入新的支付密码"), m_payContentY);
    m_payContentY = 130;
    m_textField_againNewPayPass = addPassField(QStringLiteral("textField_againNewPayPass"),
                                               QStringLiteral("请再次输入新的支付密码"), m_payContentY);
    connect(m_textField_originalPayPass, &QLineEdit::textEdited, this,
            &LMPersonalUpdatePassViewController::originalPayPassTextDidChange);
    connect(m_textField_newPayPass, &QLineEdit::textEdited, this,
            &LMPersonalUpdatePassViewController::newPayPassTextDidChange);
    connect(m_textField_againNewPayPass, &QLineEdit::textEdited, this,
            &LMPersonalUpdatePassViewController::againNewPayPassTextDidChange);
    // The button sits at 190, which leaves 20 units below the last field (130 + 40).
    m_payContentY = 190;
    m_button_submitPayPass = addButton(QStringLiteral("button_submitPayPass"), QStringLiteral("提 交"), m_payContentY);
    connect(m_button_submitPayPass, &QPushButton::clicked, this,
            &LMPersonalUpdatePassViewController::btnSubmitPayPassAction);
    // The tab chain follows the same order as the field indices and ends on the button.
    LMAccountScreens::chainTab({m_textField_originalPayPass, m_textField_newPayPass, m_textField_againNewPayPass},
                               m_button_submitPayPass);
}

void LMPersonalUpdatePassViewController::btnSubmitPayPassAction()
{
    // The current password first, so the last two compared are the new one and its repeat.
    if (const QString refused = refusal(fieldTexts()); !refused.isEmpty())
        return showToast(refused);
    // The repeat text is sent as the new password; after `refusal` it equals the new field. The
    // current password has also passed the six-digit check.
    submit(QStringLiteral("/user/change_pay_psw"),
           QJsonObject{{QStringLiteral("phoneNum"), LMLocalDataGet::shared().account()},
                       {QStringLiteral("oldPayPsw"), m_textField_originalPayPass->text()},
                       {QStringLiteral("newPayPsw"), m_textField_againNewPayPass->text()}},
           updatePassSuccessNotification());
}
