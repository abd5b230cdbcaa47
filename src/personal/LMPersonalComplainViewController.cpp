// The complaints and suggestions form: the driver writes up to 200 characters and sends them to the
// operator. It opens no other screen and closes itself after a successful submission.
#include "personal/LMPersonalComplainViewController.h"

#include <QMouseEvent>
#include <QPalette>
#include <QTextCursor>

#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/SoftKeyboard.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"

namespace {

// Passed as the last argument of every toast this screen shows.
constexpr double kToastKeyboard = 30;

// Takes a hex colour without '#', such as "ececec", and converts it through LMTool.
QColor hex(const char* text)
{
    return LMTool::sharedServer().colorWithHexString(QString::fromLatin1(text));
}

// Sets the text colour for labels, editors and buttons alike. The background is filled only for a
// valid colour, so passing QColor() leaves the widget's background and auto-fill unchanged.
void setColors(QWidget* widget, const QColor& text, const QColor& background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

// For example, a length of 37 gives "37/200字  ", trailing spaces included.
QString counterText(qsizetype length)
{
    return QStringLiteral("%1/200字  ").arg(length);
}

} // namespace

const QString LMPersonalComplainViewController::kPlaceholder =
    QStringLiteral("您的满意是我们的一致追求！\n填写下您的宝贵建议，帮我们一起成长。");

LMPersonalComplainViewController::LMPersonalComplainViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMPersonalComplainViewController::~LMPersonalComplainViewController()
{
    // The observer lambdas capture this and must be removed before the screen is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The text view outlives this part of the screen while the children go; it must not call back.
    if (m_contentTextView) {
        m_contentTextView->removeEventFilter(this);
        m_contentTextView->disconnect(this);
    }
}

void LMPersonalComplainViewController::viewDidLoad()
{
    // The navigation controller's bar is hidden and the base class draws its own bar instead;
    // setShowNaviBar has to be called before the base viewDidLoad builds the view.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    setShowNaviBar(true);
    setTitle(QStringLiteral("投诉建议"));
    LMNaviBaseViewController::viewDidLoad();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, hex("ececec"));
    setPalette(palette);
    setAutoFillBackground(true);

    m_scaleWidth = LMDevice::screenBLWithWidth();
    const double w = m_scaleWidth;
    m_leftWidth = 10 * w;
    m_textViewHeight = 210 * w;
    // m_contentY is a running y position that grows past each widget. With w = 1, a status height
    // of 20 and a bar height of 44, it is 74 here, 284 after the text view, 328 after the counter
    // row and 376 after the button.
    m_contentY = statusHeight() + naviBarHeight() + 10 * w;
    const double fieldWidth = width() - 2 * m_leftWidth;
    LMTool& tool = LMTool::sharedServer();

    m_contentTextView = new QPlainTextEdit(this);
    m_contentTextView->setObjectName(QStringLiteral("contentTextView"));
    m_contentTextView->setFrameShape(QFrame::NoFrame);
    m_contentTextView->setFont(tool.fontsCustomWithSize(14, 0));
    m_contentTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColors(m_contentTextView, hex("7f7f7f"), Qt::white);
    m_contentTextView->setGeometry(QRectF(m_leftWidth, m_contentY, fieldWidth, m_textViewHeight).toRect());
    m_contentTextView->installEventFilter(this);
    connect(m_contentTextView, &QPlainTextEdit::textChanged, this,
            &LMPersonalComplainViewController::textViewDidChange);
    // While a refused edit is being undone, cursor moves come from the restore itself and must not
    // replace the stored position.
    connect(m_contentTextView, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_reverting)
            m_acceptedCursor = m_contentTextView->textCursor().position();
    });

    // The placeholder is a separate label laid over the text view's top, not the editor's own
    // text. It is emptied on focus and refilled when editing ends with no text.
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(tool.fontsCustomWithSize(14, 0));
    m_label->setText(kPlaceholder);
    m_label->setEnabled(false); // dimmed
    setColors(m_label, hex("7f7f7f"), QColor());
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents); // taps reach the text view beneath
    const double labelWidth = fieldWidth - 10 * w;
    const QFontMetrics metrics(m_label->font());
    // The height is measured with wrapping at the label's width. The 10000 bound only keeps the
    // measurement from being clipped; 10·w of padding is added to the result.
    const double labelHeight =
        metrics.boundingRect(QRect(0, 0, qRound(labelWidth), 10000), Qt::TextWordWrap, kPlaceholder).height() + 10 * w;
    m_label->setGeometry(QRectF(m_leftWidth + 5 * w, m_contentY, labelWidth, labelHeight).toRect());
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_contentY += m_textViewHeight;

    m_label_limitWord = new QLabel(this);
    m_label_limitWord->setObjectName(QStringLiteral("label_limitWord"));
    m_label_limitWord->setTextFormat(Qt::PlainText);
    m_label_limitWord->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label_limitWord->setFont(tool.fontsCustomWithSize(16, 0));
    setColors(m_label_limitWord, hex("7f7f7f"), Qt::white);
    m_label_limitWord->setText(counterText(0));
    m_label_limitWord->setGeometry(QRectF(m_leftWidth, m_contentY, fieldWidth, 24).toRect());
    // Moves past the 24-point counter plus a 20·w gap, so the submit button starts below it.
    m_contentY += 20 * w + 24;

    m_submitBtn = new QPushButton(QStringLiteral("提  交"), this);
    m_submitBtn->setObjectName(QStringLiteral("submitBtn"));
    m_submitBtn->setFocusPolicy(Qt::NoFocus);
    m_submitBtn->setFont(tool.fontsCustomWithSize(18, 0));
    m_submitBtn->setStyleSheet(QStringLiteral("QPushButton { background: #2da6ec; color: white; border: none; }"));
    m_submitBtn->setGeometry(QRectF(m_leftWidth, m_contentY, fieldWidth, 48 * w).toRect());
    connect(m_submitBtn, &QPushButton::clicked, this, &LMPersonalComplainViewController::submitBtnAction);
    m_contentY += 48 * w;

    // The keyboard accessory: made once, shown above the keyboard while the text is edited.
    m_finishBtn = new QPushButton(QStringLiteral("完成"), this);
    m_finishBtn->setObjectName(QStringLiteral("finishBtn"));
    m_finishBtn->setFocusPolicy(Qt::NoFocus);
    m_finishBtn->setFont(tool.fontsCustomWithSize(15, 0));
    m_finishBtn->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border: none; }"));
    m_finishBtn->hide();
    connect(m_finishBtn, &QPushButton::clicked, this, &LMPersonalComplainViewController::endEditing);

    auto& center = platform::NotificationCenter::defaultCenter();
    // The notification carries the keyboard's height, and placeFinishBtn puts the bar above it. It
    // does nothing unless the text view has focus.
    center.addObserver(this, platform::SoftKeyboard::willShowNotification(), [this](const platform::Notification& n) {
        m_height = n.userInfo.value(platform::SoftKeyboard::heightKey()).toInt();
        placeFinishBtn();
    });
    center.addObserver(this, platform::SoftKeyboard::willHideNotification(),
                       [this](const platform::Notification&) { m_finishBtn->hide(); });
}

void LMPersonalComplainViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void LMPersonalComplainViewController::viewWillDisappear(bool animated)
{
    // Editing ends before the screen goes, so neither the focus nor the floating done button stays
    // behind.
    endEditing();
    LMNaviBaseViewController::viewWillDisappear(animated);
}

void LMPersonalComplainViewController::mousePressEvent(QMouseEvent* event)
{
    // A tap on the background ends editing.
    endEditing();
    LMNaviBaseViewController::mousePressEvent(event);
}

// Only focus changes of the text view are watched. The event is always passed on to the base class
// and never consumed, so the editor still gets its focus events.
bool LMPersonalComplainViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_contentTextView) {
        if (event->type() == QEvent::FocusIn)
            textViewDidBeginEditing();
        else if (event->type() == QEvent::FocusOut)
            textViewDidEndEditing();
    }
    return LMNaviBaseViewController::eventFilter(watched, event);
}

void LMPersonalComplainViewController::endEditing()
{
    // clearFocus sends FocusOut, which reaches textViewDidEndEditing through the event filter;
    // that is what restores the placeholder when the text is empty. The null checks let this run
    // from any teardown path.
    if (m_contentTextView && m_contentTextView->hasFocus())
        m_contentTextView->clearFocus();
    if (m_finishBtn)
        m_finishBtn->hide();
}

void LMPersonalComplainViewController::placeFinishBtn()
{
    // The bar sits on the phone's keyboard; with the desktop keyboard there is none to sit on.
    if (!m_contentTextView || !m_contentTextView->hasFocus() || !platform::Config::shared().softKeyboard())
        return;
    // The bar sits directly above the keyboard: with a 568-point screen, a 216-point keyboard and
    // w = 1, it is 40 high at y 312.
    const double barHeight = 40 * m_scaleWidth;
    m_finishBtn->setGeometry(QRectF(0, height() - m_height - barHeight, width(), barHeight).toRect());
    m_finishBtn->show();
    m_finishBtn->raise();
}

void LMPersonalComplainViewController::textViewDidBeginEditing()
{
    // Typed text turns black while editing; until then it shows in the placeholder grey.
    setColors(m_contentTextView, hex("000000"), Qt::white);
    m_label->setText(QString());
    // When the keyboard is already up, its current height is used; otherwise a fixed default,
    // since the show notification may not have come yet.
    m_height = platform::SoftKeyboard::shared().isShown() ? platform::SoftKeyboard::shared().height()
                                                          : platform::SoftKeyboard::keyboardHeight;
    placeFinishBtn();
}

void LMPersonalComplainViewController::textViewDidEndEditing()
{
    m_finishBtn->hide();
    if (m_contentTextView->toPlainText().isEmpty())
        m_label->setText(kPlaceholder);
}

void LMPersonalComplainViewController::textViewDidChange()
{
    // setPlainText in the revert below emits textChanged again; this guard makes that second call
    // return at once.
    if (m_reverting)
        return;
    const QString text = m_contentTextView->toPlainText();
    // Length counts UTF-16 units, so a character outside the BMP counts as two. If 200 units are
    // accepted and 5 more are pasted, the 205 are refused whole: the view goes back to the 200,
    // and the cursor goes to its stored place, clamped to the text's end.
    if (text.size() > kMaxLength) {
        // Refused whole: the text and the cursor as they were before this edit.
        m_reverting = true;
        m_contentTextView->setPlainText(m_acceptedText);
        QTextCursor cursor = m_contentTextView->textCursor();
        cursor.setPosition(qMin<int>(m_acceptedCursor, int(m_acceptedText.size())));
        m_contentTextView->setTextCursor(cursor);
        m_reverting = false;
        return;
    }
    m_acceptedText = text;
    // Accepted text and its cursor become the state a later refused edit returns to.
    m_acceptedCursor = m_contentTextView->textCursor().position();
    m_label_limitWord->setText(counterText(text.size()));
}

void LMPersonalComplainViewController::submitBtnAction()
{
    // While the previous request is still under way, further taps are ignored.
    if (m_submit.isActive())
        return;
    const QString text = m_contentTextView->toPlainText();
    // Either an unchanged placeholder or an empty editor counts as no content, and nothing is
    // sent.
    if (m_label->text() == kPlaceholder || text.isEmpty()) {
        LMTool::sharedServer().showNSStringWithContentView(this, QStringLiteral("请输入内容！"), kToastKeyboard);
        return;
    }
    const QJsonObject params{{QStringLiteral("comtitle"), QStringLiteral("投诉")},
                             {QStringLiteral("comsource"), 1},
                             {QStringLiteral("comtype"), 5},
                             {QStringLiteral("userCode"), LMLocalDataGet::shared().account()},
                             {QStringLiteral("comcontent"), text}};
    // Keeping the handle in m_submit is what makes isActive() true until the answer comes. On
    // success the screen closes through returnBtnAction; on failure it stays, with the server's
    // explanation as a toast.
    m_submit = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/complain"), params, LMRequestTypePOST,
        [this](const QJsonValue&, int, const QString&) {
            // On the window, so that the toast outlives the screen that closes now.
            QWidget* host = platform::Window::keyWindow();
            LMTool::sharedServer().showNSStringWithContentView(host ? host : static_cast<QWidget*>(this),
                                                               QStringLiteral("投诉建议提交成功！"), kToastKeyboard);
            returnBtnAction();
        },
        [this](const QString& explain) {
            LMTool::sharedServer().showNSStringWithContentView(this, explain, kToastKeyboard);
        });
}
