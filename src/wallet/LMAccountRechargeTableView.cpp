/*
 * Builds the recharge screen's scrolling table: a balance row, an amount row with an input field
 * and a strip of quick-amount buttons, then one clickable row per payment method and a confirm
 * button, all children of one content widget. The constructor makes every widget once, and
 * layoutTable places them top to bottom, again on each resize; later lookups find them by object
 * name or by platform tag within their parent. The owning screen feeds in the balance line, the
 * selected method and quick amounts, and hears back through quickAmountTapped and methodTapped.
 * Typed edits of the amount are judged by AmountValidator through RechargeAmount::judge.
 */
#include "wallet/LMAccountRechargeTableView.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QValidator>

#include "platform/ViewTag.h"
#include "services/LMLog.h"
#include "services/LMTool.h"
#include "wallet/RechargeAmount.h"

namespace {

const QString kGrey = QStringLiteral("rgb(127, 127, 127)");

// Judges every change of the amount field by the amount rules: typing, pasting and dropping alike. A
// text set by the program (a quick amount) is not judged.
class AmountValidator : public QValidator
{
public:
    explicit AmountValidator(QLineEdit* field)
        : QValidator(field)
    {
        // validate receives only the proposed text, so the previous text is kept here from
        // textChanged, which also follows text set by the program.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_last = text; });
    }

    State validate(QString& input, int&) const override
    {
        // An unchanged text, such as a revalidation of the current one, passes without being
        // judged.
        if (input == m_last)
            return Acceptable;
        // The change as one replaced range: what the old and new texts share at both ends stays.
        qsizetype prefix = 0;
        while (prefix < m_last.size() && prefix < input.size() && m_last.at(prefix) == input.at(prefix))
            ++prefix;
        // From 125 to 15 the prefix is 1 and the suffix 1, so nothing is inserted and one
        // character at index 1 is removed; bounding the suffix by what the prefix left keeps the
        // two ends from overlapping, as from 11 to 111, where the prefix is 2, the suffix 0 and
        // "1" is inserted at 2.
        qsizetype suffix = 0;
        while (suffix < m_last.size() - prefix && suffix < input.size() - prefix &&
               m_last.at(m_last.size() - 1 - suffix) == input.at(input.size() - 1 - suffix))
            ++suffix;
        const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        // judge receives the old text, the start of the replaced range, that range's length in the
        // old text and the inserted characters.
        const auto verdict = RechargeAmount::judge(m_last, int(prefix), int(m_last.size() - prefix - suffix), inserted);
        // A refusal is logged, and Invalid makes the line edit drop the edit, leaving the old text
        // in place.
        if (!verdict.accepted) {
            qCInfo(lcSystemLog).noquote() << verdict.refusal;
            return Invalid;
        }
        return Acceptable;
    }

private:
    QString m_last;
};

// Plain text, so method titles from the method maps are shown literally; the balance label
// switches itself to rich text afterwards.
QLabel* greyLabel(const QString& text, int size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(size, 0));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(kGrey));
    return label;
}

} // namespace

// w and h scale horizontal and vertical sizes: a row is 60 × h tall and a method cell 44 × h;
// amounts gives one quick button per entry, and methods one row per map, read for its image and
// title keys.
LMAccountRechargeTableView::LMAccountRechargeTableView(float w, float h, const QStringList& amounts,
                                                       const QList<QVariantMap>& methods, QWidget* parent)
    : QScrollArea(parent)
    , m_w(w)
    , m_h(h)
    , m_itemHeight(60 * h)
    , m_cellHeight(44 * h)
    , m_amounts(amounts)
    , m_methods(methods)
{
    setObjectName(QStringLiteral("tableView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The content widget has no parent until setWidget hands it to the scroll area, which then
    // owns it.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("tableContent"));
    m_content->setStyleSheet(QStringLiteral("#tableContent { background: transparent; }"));
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);

    // Section 0: the balance.
    auto* balanceRow = new QWidget(m_content);
    balanceRow->setObjectName(QStringLiteral("balanceRow"));
    balanceRow->setAttribute(Qt::WA_StyledBackground);
    balanceRow->setStyleSheet(QStringLiteral("#balanceRow { background: white; }"));
    m_balanceLabel = greyLabel(QString(), 16, balanceRow);
    m_balanceLabel->setObjectName(QStringLiteral("balanceLabel"));
    m_balanceLabel->setTextFormat(Qt::RichText); // only our own "%.2f" figure goes in
    platform::setTag(m_balanceLabel, 100);

    // Section 1: the amount and the quick amounts.
    auto* amountRow = new QWidget(m_content);
    amountRow->setObjectName(QStringLiteral("amountRow"));
    amountRow->setAttribute(Qt::WA_StyledBackground);
    amountRow->setStyleSheet(QStringLiteral("#amountRow { background: white; }"));
    auto* caption = greyLabel(QStringLiteral("充值金额："), 16, amountRow);
    caption->setObjectName(QStringLiteral("amountCaption"));
    platform::setTag(caption, 200);
    m_amountField = new QLineEdit(amountRow);
    m_amountField->setObjectName(QStringLiteral("amountField"));
    platform::setTag(m_amountField, 201);
    m_amountField->setPlaceholderText(QStringLiteral("0.0"));
    m_amountField->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    m_amountField->setClearButtonEnabled(true);
    m_amountField->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; }").arg(kGrey));
    QPalette palette = m_amountField->palette();
    palette.setColor(QPalette::PlaceholderText, Qt::red);
    m_amountField->setPalette(palette);
    m_amountField->setValidator(new AmountValidator(m_amountField));
    connect(m_amountField, &QLineEdit::returnPressed, m_amountField, [this] { m_amountField->clearFocus(); });
    auto* strip = new QWidget(amountRow);
    strip->setObjectName(QStringLiteral("moneyStrip"));
    platform::setTag(strip, 202);
    for (int i = 0; i < m_amounts.size(); ++i) {
        auto* button = new QPushButton(QStringLiteral("%1元").arg(m_amounts.at(i)), strip);
        button->setObjectName(QStringLiteral("moneyButton%1").arg(i));
        // Button i carries tag 2000 + i, which layoutTable uses to find it in the strip.
        platform::setTag(button, 2000 + i);
        button->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white;"
                                             " border: 0.5px solid rgb(200, 200, 200); }")
                                  .arg(kGrey));
        connect(button, &QPushButton::clicked, this, [this, button] { emit quickAmountTapped(button); });
    }

    // Section 2: the methods and the confirmation.
    auto* methodHeader = greyLabel(QStringLiteral("充值方式"), 16, m_content);
    methodHeader->setObjectName(QStringLiteral("methodHeader"));
    for (int row = 0; row < m_methods.size(); ++row) {
        auto* box = new QWidget(m_content);
        box->setObjectName(QStringLiteral("methodRow%1").arg(row));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(
            QStringLiteral("#methodRow%1 { background: white; border: 1px solid rgb(220, 220, 220); }").arg(row));
        // Every method row carries tag 300, so rows are told apart by their index in m_methodRows,
        // not by tag.
        platform::setTag(box, 300);
        box->setCursor(Qt::PointingHandCursor);
        // Releases on the row reach eventFilter; the image, title and overlay let mouse events
        // through, so a click anywhere on the row lands on the box.
        box->installEventFilter(this);
        auto* image = new QLabel(box);
        image->setObjectName(QStringLiteral("methodImage"));
        platform::setTag(image, 302);
        image->setPixmap(LMTool::sharedServer().getImageFromTBBundleWithImageName(
            m_methods.at(row).value(QStringLiteral("image")).toString()));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* title = greyLabel(m_methods.at(row).value(QStringLiteral("title")).toString(), 18, box);
        title->setObjectName(QStringLiteral("methodTitle"));
        platform::setTag(title, 303);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* overlay = new QWidget(box);
        overlay->setObjectName(QStringLiteral("methodOverlay"));
        overlay->setAttribute(Qt::WA_StyledBackground);
        overlay->setStyleSheet(QStringLiteral("#methodOverlay { background: rgba(97, 209, 236, 51); }"));
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        platform::setTag(overlay, 301);
        auto* tick = new QLabel(overlay);
        tick->setObjectName(QStringLiteral("methodTick"));
        platform::setTag(tick, 333);
        tick->setPixmap(
            LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("wallet/icon_chooseon")));
        overlay->hide();
        m_methodRows.append(box);
    }
    m_confirmButton = new QPushButton(QStringLiteral("确认充值"), m_content);
    m_confirmButton->setObjectName(QStringLiteral("summitButton"));
    m_confirmButton->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    m_confirmButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgb(45, 166, 236); border: none; }"));
    layoutTable();
}

void LMAccountRechargeTableView::layoutTable()
{
    if (!m_content)
        return;
    const double w = m_w;
    const double h = m_h;
    const double W = width();
    // Layout walks y down the content from 5, adding each section's height and a 10-pixel gap.
    double y = 5;
    auto* balanceRow = m_content->findChild<QWidget*>(QStringLiteral("balanceRow"));
    balanceRow->setGeometry(QRectF(0, y, W, m_itemHeight).toRect());
    m_balanceLabel->setGeometry(QRectF(10 * w, 0, W - 20 * w, m_itemHeight).toRect());
    y += m_itemHeight + 10;

    auto* amountRow = m_content->findChild<QWidget*>(QStringLiteral("amountRow"));
    amountRow->setGeometry(QRectF(0, y, W, m_itemHeight + 50).toRect());
    auto* caption = amountRow->findChild<QLabel*>(QStringLiteral("amountCaption"));
    // The caption takes its natural width, and the field fills from 10 × w after it to 10 × w
    // before the right edge.
    const int captionWidth = caption->sizeHint().width();
    caption->setGeometry(QRectF(10 * w, 0, captionWidth, m_itemHeight).toRect());
    const double fieldX = 10 * w + captionWidth + 10 * w;
    m_amountField->setGeometry(QRectF(fieldX, 0, W - 10 * w - fieldX, m_itemHeight).toRect());
    auto* strip = amountRow->findChild<QWidget*>(QStringLiteral("moneyStrip"));
    strip->setGeometry(QRectF(0, m_itemHeight + 10, W, 30).toRect());
    // Sized for four buttons a row: with W 320 each is 67.75 wide, button i starts at 20 + i ×
    // 70.75, and the fourth ends at 300, leaving 20 on each side.
    const double buttonWidth = (W - 49) / 4;
    for (int i = 0; i < m_amounts.size(); ++i) {
        if (auto* button = platform::viewWithTag(strip, 2000 + i))
            button->setGeometry(QRectF(20 + i * (buttonWidth + 3), 2, buttonWidth, 26).toRect());
    }
    y += m_itemHeight + 50 + 10;

    auto* methodHeader = m_content->findChild<QLabel*>(QStringLiteral("methodHeader"));
    methodHeader->setGeometry(QRectF(10 * w, y, W - 20 * w, 44).toRect());
    y += 44;
    // Each row is placed first, since its children are laid out from box->width() and box->rect(),
    // which read the geometry just set.
    for (const QPointer<QWidget>& box : std::as_const(m_methodRows)) {
        box->setGeometry(QRectF(5 * w, y + 1, W - 10 * w, m_cellHeight).toRect());
        auto* image = qobject_cast<QLabel*>(platform::viewWithTag(box, 302));
        // An image whose pixmap is null keeps a 30 × 30 slot, so the title still starts at a fixed
        // place; the tick falls back to 20 × 20 the same way.
        const QSizeF size = image->pixmap().isNull() ? QSizeF(30, 30) : image->pixmap().deviceIndependentSize();
        image->setGeometry(QRectF(10 * w, (m_cellHeight - size.height()) / 2, size.width(), size.height()).toRect());
        auto* title = platform::viewWithTag(box, 303);
        const double titleX = 10 * w + size.width() + 10 * w;
        title->setGeometry(QRectF(titleX, 0, box->width() - titleX, m_cellHeight).toRect());
        auto* overlay = platform::viewWithTag(box, 301);
        overlay->setGeometry(box->rect());
        auto* tick = qobject_cast<QLabel*>(platform::viewWithTag(overlay, 333));
        const QSizeF tickSize = tick->pixmap().isNull() ? QSizeF(20, 20) : tick->pixmap().deviceIndependentSize();
        tick->setGeometry(QRectF(box->width() - 20 * w - tickSize.width(), (m_cellHeight - tickSize.height()) / 2,
                                 tickSize.width(), tickSize.height())
                              .toRect());
        y += m_cellHeight + 2;
    }
    // The button sits 52 × h below the last row and is 48 × h tall, which the 100 × h step covers
    // exactly; the content is sized to the final y so that the scroll area can scroll when it is
    // taller than the view.
    m_confirmButton->setGeometry(QRectF(10 * w, y + 52 * h, W - 20 * w, 48 * h).toRect());
    y += 100 * h;
    m_content->resize(int(W), int(y + 1));
}

void LMAccountRechargeTableView::showBalance(const QString& line)
{
    // The label renders rich text, so the line's markup is drawn rather than shown.
    m_balanceLabel->setText(line);
}

void LMAccountRechargeTableView::showSelection(int row)
{
    // Any row outside the list, such as -1, hides every overlay.
    for (int i = 0; i < m_methodRows.size(); ++i) {
        if (auto* overlay = platform::viewWithTag(m_methodRows.at(i), 301))
            overlay->setVisible(i == row);
    }
}

void LMAccountRechargeTableView::setQuickAmount(const QString& amount)
{
    // The field's rules are lifted for the program's own text and put back afterwards; m_last
    // still follows the new text through textChanged, so the next typed edit is judged against the
    // quick amount.
    const QValidator* rules = m_amountField->validator();
    m_amountField->setValidator(nullptr);
    m_amountField->setText(amount);
    m_amountField->setValidator(rules);
}

void LMAccountRechargeTableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutTable();
}

bool LMAccountRechargeTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Any watched object that is not a method row gives -1 and emits nothing; the event is
        // then passed on to QScrollArea's filter rather than consumed here.
        const int row = int(m_methodRows.indexOf(qobject_cast<QWidget*>(watched)));
        if (row >= 0)
            emit methodTapped(row);
    }
    return QScrollArea::eventFilter(watched, event);
}
