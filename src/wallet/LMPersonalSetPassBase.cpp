/*
 * Shared machinery for the payment-password screens: `loadBase` computes the scale factors and
 * margins, and every later `add...` helper scales its geometry by them, so it must run first. Each
 * `addPassField` call appends to `m_fields`, so the order of creation sets both the index that
 * `passTextDidChange` takes and the order of `fieldTexts`. `refusal` relies on that order when it
 * compares the last two texts. `submit` keeps one request in `m_submit` at a time. The fields are
 * emptied on every disappearance.
 */
#include "wallet/LMPersonalSetPassBase.h"

#include <QMouseEvent>

#include <algorithm>

#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "services/LMDevice.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"

namespace {
// The size is checked before any character, so "12345" fails at once. The range is ASCII only, so
// "12a456" fails on the letter, and full-width or other script digits fail too.
bool isSixAsciiDigits(const QString& text)
{
    return text.size() == LMPersonalSetPassBase::passwordLength &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

LMPersonalSetPassBase::LMPersonalSetPassBase(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// Checks apply in order and the first failure wins. For example, {"", "abc"} gets the empty toast
// even though "abc" is also malformed. {"123456", "123457"} passes the first two checks and gets
// the mismatch toast.
QString LMPersonalSetPassBase::refusal(const QList<QString>& texts)
{
    if (std::any_of(texts.cbegin(), texts.cend(), [](const QString& text) { return text.isEmpty(); }))
        return QStringLiteral("输入密码不能为空！");
    // Six ASCII digits, as the password sheet of the payments takes them: a pasted "abc123" could be set
    // and then never typed there.
    if (!std::all_of(texts.cbegin(), texts.cend(), isSixAsciiDigits))
        return QStringLiteral("输入密码格式不正确！");
    // Only the last two entries are compared, so with three texts the first (the current password)
    // is never matched against the others. A one-element list skips this check.
    if (texts.size() >= 2 && texts.at(texts.size() - 1) != texts.at(texts.size() - 2))
        return QStringLiteral("两次输入密码不一致！");
    // A null QString means the texts may be sent; callers test `isEmpty()` on the result.
    return {};
}

// Subclasses call this from their own `viewDidLoad` instead of the base one, so the base set-up
// still runs exactly once. The field width comes from `width()` at this moment: at width 375 with
// a width factor of 1, the margin is 10 and the fields are 355 wide.
void LMPersonalSetPassBase::loadBase(const QString& title)
{
    LMNaviBaseViewController::viewDidLoad();
    setTitle(title);
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));
    m_widthBL = LMDevice::screenBLWithWidth();
    m_heightBL = LMDevice::screenBLWithHeight();
    m_leftWidth = 10 * m_widthBL;
    m_textFieldWidth = width() - 2 * m_leftWidth;
    m_textFieldHeight = 40 * m_heightBL;
}

// `y` and `height` are unscaled units times the height factor, and the font size is scaled by the
// width factor. With `y` 10 and a height factor of 1.2, the top lands at 12.
QLabel* LMPersonalSetPassBase::addLabel(const QString& name, const QString& text, double fontSize, double y,
                                        double height)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize * m_widthBL, 0));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: #7f7f7f; background: transparent; }"));
    label->setGeometry(QRectF(m_leftWidth, y * m_heightBL, m_textFieldWidth, height * m_heightBL).toRect());
    return label;
}

// Appending here gives the field its index in `m_fields`: the first call is index 0, the next
// index 1, and so on. The highlight colour is set to grey through the palette rather than a style
// sheet.
QLineEdit* LMPersonalSetPassBase::addPassField(const QString& name, const QString& placeholder, double y)
{
    QLineEdit* field = LMAccountScreens::roundedField(placeholder, true, true, this);
    field->setObjectName(name);
    field->setGeometry(QRectF(m_leftWidth, y * m_heightBL, m_textFieldWidth, m_textFieldHeight).toRect());
    QPalette palette = field->palette();
    palette.setColor(QPalette::Highlight, LMTool::sharedServer().colorWithHexString(QStringLiteral("a9a9a9")));
    field->setPalette(palette);
    m_fields.append(field);
    return field;
}

// The button takes the same left margin, width and height as the fields, so it lines up under
// them.
QPushButton* LMPersonalSetPassBase::addButton(const QString& name, const QString& title, double y)
{
    QPushButton* button =
        LMAccountScreens::blueButton(title, LMTool::sharedServer().fontsCustomWithSize(15 * m_widthBL, 0), this);
    button->setObjectName(name);
    button->setGeometry(QRectF(m_leftWidth, y * m_heightBL, m_textFieldWidth, m_textFieldHeight).toRect());
    return button;
}

// This runs on `textEdited`, which Qt emits only for user edits, so the `setText` below does not
// call back into it. Pasting "1234567" cuts it to "123456" and then moves on. Five characters
// return without any change.
void LMPersonalSetPassBase::passTextDidChange(int index)
{
    // `value()` gives a null pointer for an index out of range or a destroyed field, and the null
    // check covers both. For the last field, `value(index + 1)` is null, and that null is what
    // `moveOn` receives.
    QLineEdit* field = m_fields.value(index);
    if (!field || field->text().size() < passwordLength)
        return;
    if (field->text().size() > passwordLength)
        field->setText(field->text().left(passwordLength));
    LMAccountScreens::moveOn(field, m_fields.value(index + 1));
}

void LMPersonalSetPassBase::resignFields()
{
    LMAccountScreens::closeKeyboard(this);
}

// The keyboard is closed before the texts are cleared.
void LMPersonalSetPassBase::emptyFields()
{
    resignFields();
    for (QLineEdit* field : std::as_const(m_fields)) {
        if (field)
            field->clear();
    }
}

// A destroyed field still yields an empty entry, so the list length and positions stay aligned
// with the creation order and `refusal` reports "empty" for it.
QList<QString> LMPersonalSetPassBase::fieldTexts() const
{
    QList<QString> texts;
    for (QLineEdit* field : m_fields)
        texts.append(field ? field->text() : QString());
    return texts;
}

void LMPersonalSetPassBase::submit(const QString& method, const QJsonObject& params, const QString& notification)
{
    // One change under way at a time: a second would post its success twice, or fail on the password
    // the first one just changed.
    if (m_submit.isActive())
        return;
    // GET, as the server's interface takes the passwords in the query; the request client logs neither
    // the address nor the query.
    m_submit = LMServerDataRequest::shared().requestWithMethod(
        method, params, LMRequestTypeGET,
        [this, notification](const QJsonValue&, int, const QString&) {
            // The notification is posted before `returnBtnAction`, so listeners hear of the change
            // while this screen is still the one handling the result.
            platform::NotificationCenter::defaultCenter().postNotificationName(notification);
            returnBtnAction();
        },
        [this](const QString& explain) { showToast(explain); });
}

void LMPersonalSetPassBase::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, 30);
}

void LMPersonalSetPassBase::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (navigationController())
        navigationController()->setNavigationBarHidden(false, true);
}

// Emptying on every disappearance keeps typed passwords from staying in the fields when the user
// comes back to the screen.
void LMPersonalSetPassBase::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    emptyFields();
}

// A press anywhere on the background closes the keyboard, and accepting it stops the press from
// reaching the parent widget.
void LMPersonalSetPassBase::mousePressEvent(QMouseEvent* event)
{
    resignFields();
    event->accept();
}
