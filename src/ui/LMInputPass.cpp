/*
 * Builds the payment-password panel in its constructor: close button, title, divider, amount label
 * and a six-place WXInputView, laid out against the configured screen width. Completing the entry,
 * tapping the close button and pressing Escape each report to the delegate the panel has at that
 * moment, and do nothing when it has none. The entry starts taking input at the end of
 * construction.
 */
#include "ui/LMInputPass.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "platform/Config.h"
#include "services/LMTool.h"
#include "ui/WXInputView.h"

namespace {
constexpr int kPlaces = 6;
} // namespace

LMInputPass::LMInputPass(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentPasswordView"));
    // The panel paints its own white background rather than its parent's.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    const int screenWidth = platform::Config::shared().screenSize().width();

    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    const QPixmap image =
        LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("park/js_button_delete"));
    const QSize imageSize = image.deviceIndependentSize().toSize();
    close->setIcon(QIcon(image));
    close->setIconSize(imageSize);
    // The button is the image's logical size plus 15 on each axis, centred on y 20, the middle of
    // the 40-high title row: a 22-high image gives a 37-high button at qRound(1.5) = 2.
    const QSize buttonSize = imageSize + QSize(15, 15);
    close->setGeometry(10, qRound(20 - buttonSize.height() / 2.0), buttonSize.width(), buttonSize.height());
    // The button is handed to the delegate as the sender of the close action.
    connect(close, &QPushButton::clicked, this, [this, close] { didTappedCloseButton(close); });
    // Kept so Escape can report the same button.
    m_closeButton = close;

    auto* title = new QLabel(QStringLiteral("请输入支付密码"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setGeometry(0, 0, screenWidth, 40);
    title->setFont(LMTool::sharedServer().fontsCustomWithSize(13, 0));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // The title spans the row, close button included; taps go through it to the button.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("lineView"));
    // Placed just below the 40-high title row.
    line->setGeometry(0, 41, screenWidth, 1);
    line->setStyleSheet(QStringLiteral("background-color: rgba(170, 170, 170, 128); border: none;"));

    m_amountLabel = new QLabel(this);
    m_amountLabel->setObjectName(QStringLiteral("amountLabel"));
    // Plain text keeps an amount string from being read as rich text.
    m_amountLabel->setTextFormat(Qt::PlainText);
    m_amountLabel->setGeometry(0, 112, screenWidth, 30);
    m_amountLabel->setFont(LMTool::sharedServer().fontsCustomWithSize(17, 0));
    m_amountLabel->setAlignment(Qt::AlignCenter);
    m_amountLabel->setStyleSheet(QStringLiteral("color: #ff6600; background: transparent;"));
    // Hidden until setAmountText gets non-empty text.
    m_amountLabel->hide();

    m_inputView = new WXInputView(QRect(40, 62, screenWidth - 80, 40), this);
    m_inputView->setPlaces(kPlaces);
    QPointer<LMInputPass> panel(this); // the entry outlives no panel, but the callback must not own one
    m_inputView->setWXInputViewDidCompletion([panel](const QString& text) {
        if (!panel)
            return;
        // The delegate is looked up when the entry completes, and the button is null since no
        // button was tapped.
        if (WSPaymentPasswordViewDelegate* delegate = panel->delegate())
            delegate->didTappedConfirmButton(nullptr, text);
    });
    m_inputView->beginInput();
}

void LMInputPass::setAmountText(const QString& text)
{
    m_amountLabel->setText(text);
    // Empty text hides the label, so the area under the title stays blank.
    m_amountLabel->setVisible(!text.isEmpty());
}

QString LMInputPass::amountText() const
{
    return m_amountLabel->text();
}

void LMInputPass::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same path as a tap on the close button; other keys go to the base handler.
    if (event->key() == Qt::Key_Escape) {
        didTappedCloseButton(m_closeButton);
        return;
    }
    QWidget::keyPressEvent(event);
}

void LMInputPass::didTappedCloseButton(QAbstractButton* button)
{
    if (WSPaymentPasswordViewDelegate* delegate = m_delegate.get())
        delegate->didTappedbackButton(button);
}
