/*
 * Builds one input row of the account screens: an icon label at a fixed inset on the left, a
 * frameless, see-through QLineEdit after it and, when asked, a code button on the right. The
 * constructor that takes an icon name only looks the picture up in the bundle and hands it to the
 * pixmap constructor, which does all the layout. Children are placed in the box's own coordinates,
 * so the frame's origin only positions the box itself. paintEvent draws nothing but the rounded
 * grey border; the translucent background lets the parent show through everywhere else.
 */
#include "account/LMAccountFieldBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "platform/ViewTag.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"

namespace {

// The icon sits 6 in from the left, drawn 21 by 22.5 points, and is centred vertically by the
// constructor.
constexpr int kIconX = 6;
constexpr double kIconWidth = 21;
constexpr double kIconHeight = 22.5;
// The text field starts at 33, which is the icon's right edge (6 + 21 = 27) plus a 6-point gap.
// kCodeGap keeps the field 8 points away from the code button.
constexpr int kFieldX = 33;
constexpr int kCodeGap = 8;

} // namespace

// Delegating means both constructors share a single layout path and can't drift apart.
LMAccountFieldBox::LMAccountFieldBox(const QRect& frame, const QString& iconName, const QString& placeholder, int tag,
                                     Keyboard keyboard, bool withCodeButton, QWidget* parent)
    : LMAccountFieldBox(frame, LMTool::sharedServer().getImageFromTBBundleWithImageName(iconName), placeholder, tag,
                        keyboard, withCodeButton, parent)
{}

LMAccountFieldBox::LMAccountFieldBox(const QRect& frame, const QPixmap& iconPicture, const QString& placeholder,
                                     int tag, Keyboard keyboard, bool withCodeButton, QWidget* parent)
    : QWidget(parent)
{
    const LMTool& tool = LMTool::sharedServer();
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* icon = new QLabel(this);
    icon->setPixmap(iconPicture);
    icon->setScaledContents(true);
    // Vertical centring, for example in a 44-high frame: y = round((44 - 22.5) / 2) = round(10.75)
    // = 11.
    icon->setGeometry(kIconX, qRound((frame.height() - kIconHeight) / 2), qRound(kIconWidth), qRound(kIconHeight));

    int fieldWidth = frame.width() - kFieldX;
    if (withCodeButton) {
        // The button takes half the box less 20. On a box 280 wide it is 120 wide at x = 160, and
        // the field shrinks from 280 - 33 = 247 to 247 - 128 = 119, ending 8 short of the button.
        const int buttonWidth = frame.width() / 2 - 20;
        m_codeButton = new QPushButton(QStringLiteral("获取验证码"), this);
        m_codeButton->setObjectName(QStringLiteral("codeBtn"));
        m_codeButton->setGeometry(frame.width() - buttonWidth, 0, buttonWidth, frame.height());
        m_codeButton->setFont(tool.fontsCustomWithSize(14, 0));
        // NoFocus means tapping the button never pulls the focus, or the keyboard, away from the
        // text field.
        m_codeButton->setFocusPolicy(Qt::NoFocus);
        m_codeButton->setStyleSheet(
            QStringLiteral("QPushButton { background: #2da6ec; color: #ffffff; border: none; }"));
        fieldWidth -= buttonWidth + kCodeGap;
    }

    m_textField = new QLineEdit(this);
    // Screens switch on this tag when a field reaches them through its signals, so it goes on the
    // edit and not on the box.
    platform::setTag(m_textField, tag);
    m_textField->setGeometry(kFieldX, 0, fieldWidth, frame.height());
    m_textField->setPlaceholderText(placeholder);
    m_textField->setFont(tool.fontsCustomWithSize(15, 0));
    m_textField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textField->setClearButtonEnabled(true);
    // A tap focuses a field; nothing takes the focus (and brings the keyboard up) by itself.
    m_textField->setFocusPolicy(Qt::ClickFocus);
    m_textField->setFrame(false);
    // A transparent base lets the box's own border and the parent's background show through the
    // frameless edit.
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, Qt::lightGray);
    m_textField->setPalette(palette);
    // Any keyboard other than NumberPad makes a secret field: the echo is masked and the hints
    // keep the text out of prediction.
    if (keyboard == Keyboard::NumberPad) {
        LMAccountScreens::useNumberPad(m_textField);
    } else {
        m_textField->setEchoMode(QLineEdit::Password);
        m_textField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
}

// The stroke is 0.5 wide and inset by a quarter point on each side, so it stays inside rect(); the
// corner radii are 5.
void LMAccountFieldBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Qt::gray), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
}
