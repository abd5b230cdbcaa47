/*
 * Draws one recharge record as a row: a dashed outline painted by a small frame widget, grey
 * labels for the order number, amount and time, and a fixed time caption. The constructor makes
 * every child once; setRecord fills the labels through the static text helpers, which other code
 * can call to get the same strings; resizeEvent places each child from the row's width and the
 * width and height factors. The frame ignores the mouse, so presses reach the row beneath it.
 */
#include "wallet/LMMyWalletCell.h"

#include <QLabel>
#include <QPainter>

#include "platform/ViewTag.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "wallet/RechargModel.h"

namespace {

const QString kGrey = QStringLiteral("rgb(188, 188, 188)"); // 0.734375 of 255
const QString kGold = QStringLiteral("rgb(206, 176, 82)");  // 0.80859375, 0.69140625, 0.3203125 of 255

// The dashed outline of a record: square corners, one device pixel wide, 2 on and 5 off.
class DashedFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(QColor(170, 170, 170));
        // One device pixel: on a screen with ratio 2 the pen is 0.5 logical pixels wide.
        pen.setWidthF(1.0 / devicePixelRatioF());
        // Dash lengths count in pen widths, so dividing by the width keeps 2 and 5 logical pixels
        // at any ratio; at width 0.5 the pattern is 4 on, 10 off.
        pen.setDashPattern({2.0 / pen.widthF(), 5.0 / pen.widthF()});
        painter.setPen(pen);
        // Inset by half a pixel so the outline stays inside the widget's rectangle.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

QLabel* label(QWidget* parent, int tag, const char* name)
{
    auto* made = new QLabel(parent);
    made->setObjectName(QLatin1String(name));
    made->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
    made->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(kGrey));
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text by default, so record values show exactly as received; the amount label alone is
    // switched to rich text.
    made->setTextFormat(Qt::PlainText);
    platform::setTag(made, tag);
    return made;
}

// A record's text as received; an absent, null or structured value reads as nothing.
QString shownText(const QJsonValue& value)
{
    // Only strings, numbers and booleans are shown; a null order number gives "  订 单 号: " with
    // nothing after it.
    return value.isString() || value.isDouble() || value.isBool() ? ValueText::text(value) : QString();
}

} // namespace

LMMyWalletCell::LMMyWalletCell(double w, double h, QWidget* parent)
    : QWidget(parent)
    , m_w(w)
    , m_h(h)
{
    setObjectName(QStringLiteral("walletCell"));
    m_frame = new DashedFrame(this);
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::setTag(m_frame, 100);
    m_order = label(this, 102, "orderLabel");
    m_amount = label(this, 103, "amountLabel");
    m_amount->setTextFormat(Qt::RichText); // only our own "%.2f" figure goes in
    m_caption = label(this, 104, "timeCaption");
    m_caption->setText(QStringLiteral("充值时间: "));
    m_time = label(this, 105, "timeLabel");
    m_time->setWordWrap(true);
}

QString LMMyWalletCell::orderText(const RechargModel& record)
{
    return QStringLiteral("  订 单 号: %1").arg(shownText(record.rechargcode));
}

QString LMMyWalletCell::amountFigure(const RechargModel& record)
{
    // Through fen and back to the two-decimal figure that setRecord wraps in gold.
    return Money::text(Money::fen(record.rechargeprice));
}

QString LMMyWalletCell::timeText(const RechargModel& record)
{
    return shownText(record.rechargetime);
}

void LMMyWalletCell::setRecord(const RechargModel& record)
{
    m_order->setText(orderText(record));
    m_amount->setText(
        QStringLiteral("充值金额: <span style=\"color: %1\">%2</span>元").arg(kGold, amountFigure(record)));
    m_time->setText(timeText(record));
}

void LMMyWalletCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double W = width();
    // Inset 5·m_h on each side and 1 from the top, 89 high so it ends inside the 90-high row.
    m_frame->setGeometry(QRectF(5 * m_h, 1, W - 10 * m_h, 89).toRect());
    m_order->setGeometry(QRectF(30 * m_w, 15, W - 15 * m_w - 30 * m_w, 20).toRect());
    m_amount->setGeometry(QRectF(30 * m_w, 35, W - 15 * m_w - 30 * m_w, 20).toRect());
    // The caption is as wide as its text, and the time starts where it ends: with m_w 1 and a
    // 70-wide caption, the time begins at x 100.
    const int captionWidth = m_caption->sizeHint().width();
    m_caption->setGeometry(QRectF(30 * m_w, 60, captionWidth, 60).toRect());
    const double timeX = 30 * m_w + captionWidth;
    // The row is 90 high: the time's three lines are cut at its bottom, as on the phone.
    m_time->setGeometry(QRectF(timeX, 60, W - 15 * m_w - timeX, 30).toRect());
}
