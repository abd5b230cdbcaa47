// Change of the login password of the logged-in user.
// Opens the password reset screen (kept once made); closes back to the account screen.
#include "account/LMPersonalUpdateLoginPassViewController.h"

#include <QFontMetrics>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "account/LMPersonalFindLoginPassViewController.h"
#include "platform/NotificationCenter.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"

LMPersonalUpdateLoginPassViewController::LMPersonalUpdateLoginPassViewController(QWidget* parent)
    : LMLoginPassFormViewController(QStringLiteral("修改登录密码"), parent)
{}

LMPersonalUpdateLoginPassViewController::~LMPersonalUpdateLoginPassViewController() = default;

// This is the name posted in the success callback of btnSubmitLoginPassAction; listeners subscribe
// to it by this same string.
QString LMPersonalUpdateLoginPassViewController::updateLoginSuccessNotification()
{
    return QStringLiteral("lmUpdateLoginSuccess");
}

void LMPersonalUpdateLoginPassViewController::createForm()
{
    const LMTool& tool = LMTool::sharedServer();
    const double w = LMDevice::screenBLWithWidth();
    const double h = LMDevice::screenBLWithHeight();

    auto* hint =
        new QLabel(QStringLiteral("6-12位字符，请使用字母加数字或符号组合，不能单独使用字母、数字或符号。"), this);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(tool.fontsCustomWithSize(12 * w, 0));
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->setStyleSheet(QStringLiteral("QLabel { color: #7f7f7f; }"));
    // The hint's height is measured with word wrap at the field width, capped at 100 and padded by
    // 6h; for example, two wrapped lines of 17 px give 34 + 6h.
    const int fitted = QFontMetrics(hint->font())
                           .boundingRect(QRect(0, 0, qRound(m_textFieldWidth), 100), Qt::TextWordWrap, hint->text())
                           .height();
    hint->setGeometry(QRectF(m_leftWidth, 5 * h, m_textFieldWidth, qMin(fitted, 100) + 6 * h).toRect());

    // m_loginContentY is a running y cursor. Each call to field places a field at the cursor and
    // then advances it by the field height plus a 10h gap; with h = 1 and 44-high fields the
    // fields sit at 45, 99 and 153, and the cursor ends at 207.
    m_loginContentY = 45 * h;
    const auto field = [&](const QString& name, const QString& placeholder) {
        QLineEdit* edit = LMAccountScreens::roundedField(placeholder, true, false, this);
        edit->setObjectName(name);
        edit->setGeometry(QRectF(m_leftWidth, m_loginContentY, m_textFieldWidth, m_textFieldHeight).toRect());
        m_loginContentY += m_textFieldHeight + 10 * h;
        return edit;
    };
    m_textField_originalLoginPass =
        field(QStringLiteral("textField_originalLoginPass"), QStringLiteral("请输入原始登录密码"));
    m_textField_newLoginPass = field(QStringLiteral("textField_newLoginPass"), QStringLiteral("请输入新的登录密码"));
    m_textField_againNewLoginPass =
        field(QStringLiteral("textField_againNewLoginPass"), QStringLiteral("请再次输入新的登录密码"));
    // This takes back the gap added after the last field, so the cursor sits at that field's
    // bottom (197 in the example above).
    m_loginContentY -= 10 * h;

    // The fields are chained: reaching 12 characters in one moves focus to the next, and the last
    // passes nullptr so focus moves nowhere.
    connect(m_textField_originalLoginPass, &QLineEdit::textEdited, this,
            [this] { passTextDidChange(m_textField_originalLoginPass, m_textField_newLoginPass); });
    connect(m_textField_newLoginPass, &QLineEdit::textEdited, this,
            [this] { passTextDidChange(m_textField_newLoginPass, m_textField_againNewLoginPass); });
    connect(m_textField_againNewLoginPass, &QLineEdit::textEdited, this,
            [this] { passTextDidChange(m_textField_againNewLoginPass, nullptr); });

    // The link sits 15h below the fields. It is right-aligned by x = width() - 130w, using the
    // width the view has at this point, and the cursor then skips 35h to the submit button.
    m_loginContentY += 15 * h;
    auto* link = new QPushButton(QStringLiteral("忘记密码？"), this);
    link->setObjectName(QStringLiteral("findLoginPassBtn"));
    link->setFocusPolicy(Qt::NoFocus);
    link->setFont(tool.fontsCustomWithSize(15 * w, 0));
    link->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: #2da6ec; text-align: right; }"));
    link->setGeometry(QRectF(width() - 10 * w - 120 * w, m_loginContentY, 120 * w, 15 * h).toRect());
    connect(link, &QPushButton::clicked, this, &LMPersonalUpdateLoginPassViewController::findLoginPass);
    m_loginContentY += 15 * h + 20 * h;

    m_button_submitLoginPass =
        LMAccountScreens::blueButton(QStringLiteral("提 交"), tool.fontsCustomWithSize(15 * w, 0), this);
    m_button_submitLoginPass->setObjectName(QStringLiteral("button_submitLoginPass"));
    m_button_submitLoginPass->setGeometry(
        QRectF(m_leftWidth, m_loginContentY, m_textFieldWidth, m_textFieldHeight).toRect());
    connect(m_button_submitLoginPass, &QPushButton::clicked, this,
            &LMPersonalUpdateLoginPassViewController::btnSubmitLoginPassAction);
    setFormFields({m_textField_originalLoginPass, m_textField_newLoginPass, m_textField_againNewLoginPass},
                  m_button_submitLoginPass);
}

void LMPersonalUpdateLoginPassViewController::passTextDidChange(QLineEdit* field, QLineEdit* next)
{
    if (field->text().size() < 12)
        return;
    field->setText(field->text().left(12));
    LMAccountScreens::moveOn(field, next);
}

void LMPersonalUpdateLoginPassViewController::findLoginPass()
{
    // The reset screen is made only on the first tap, or again if the QPointer has been cleared.
    // Reopening the same instance keeps its account and its running countdown.
    if (!m_findView) {
        m_findView = new LMPersonalFindLoginPassViewController;
        m_findView->setOwner(this);
    }
    enterViewAction(m_findView);
}

void LMPersonalUpdateLoginPassViewController::btnSubmitLoginPassAction()
{
    // A tap while a change request is still pending is ignored.
    if (m_submit.isActive())
        return;
    const QString older = m_textField_originalLoginPass->text();
    const QString newer = m_textField_newLoginPass->text();
    const QString again = m_textField_againNewLoginPass->text();
    // The checks run in order: any empty field, then any of the three outside 6 to 12 characters,
    // then a mismatch between the two new entries.
    if (older.isEmpty() || newer.isEmpty() || again.isEmpty())
        return showToast(QStringLiteral("输入密码不能为空！"));
    for (const QString& text : {older, newer, again}) {
        if (text.size() < 6 || text.size() > 12)
            return showToast(QStringLiteral("输入密码格式不正确！"));
    }
    if (newer != again)
        return showToast(QStringLiteral("两次输入密码不一致！"));

    // GET because the server's interface takes the passwords in the query.
    m_submit = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/user/change_login_psw"),
        QJsonObject{{QStringLiteral("phoneNum"), LMLocalDataGet::shared().account()},
                    {QStringLiteral("olderPsw"), older},
                    {QStringLiteral("newPsw"), again}},
        LMRequestTypeGET,
        [this](const QJsonValue&, int, const QString&) {
            // The notification is posted before the screen closes, so listeners hear it while this
            // screen is still on the stack.
            platform::NotificationCenter::defaultCenter().postNotificationName(updateLoginSuccessNotification());
            returnBtnAction();
        },
        [this](const QString& explain) { showToast(explain); });
}
