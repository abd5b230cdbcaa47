/*
 * Builds the parts that message cards share, as children of a card widget placed at fixed heights
 * and at a margin scaled by the device width factor. layoutHead draws the white head and returns
 * the y where the caller continues with its own rows. button positions itself from the card's
 * current width, so the card's geometry must be set before it is called.
 */
#include "personal/LMPushMsgCard.h"

#include "personal/LMSysMsgView.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"

namespace {

constexpr double kDateHeight = 24;
constexpr double kPlateHeight = 16;

} // namespace

double LMPushMsgCard::margin()
{
    // For example, a width factor of 1.2 gives a 12 px margin.
    return 10 * LMDevice::screenBLWithWidth();
}

QString LMPushMsgCard::dateText(const QString& date)
{
    // Characters 4–11 of the date are month, day, hour and minute; "202603051430" gives "03月05日
    // 14 : 30".
    return QStringLiteral("%1月%2日  %3 : %4").arg(date.mid(4, 2), date.mid(6, 2), date.mid(8, 2), date.mid(10, 2));
}

QString LMPushMsgCard::plateText(const QString& plate, const QString& devCode)
{
    return QStringLiteral("车牌号：%1    泊位号：%2").arg(plate, devCode);
}

QLabel* LMPushMsgCard::label(QWidget* card, const char* name, const QString& text, const QRectF& frame,
                             Qt::Alignment alignment)
{
    auto* label = new QLabel(card);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(alignment);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
    label->setStyleSheet(QStringLiteral("QLabel { color: #7f7f7f; background: transparent; }"));
    label->setGeometry(frame.toRect());
    return label;
}

double LMPushMsgCard::layoutHead(QWidget* card, int width, const QString& date, const QString& plate,
                                 const QString& tip)
{
    const double m = margin();
    const double w = width - 2 * m;
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, Qt::white);
    card->setPalette(palette);

    label(card, "dateLabel", dateText(date), QRectF(m, 0, w, kDateHeight), Qt::AlignRight | Qt::AlignVCenter);
    auto* rule = new QWidget(card);
    rule->setStyleSheet(QStringLiteral("background: #dedede;"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setGeometry(QRectF(0, kDateHeight, width, 1).toRect());
    // The plate line starts one margin below the 1 px rule under the 24 px date row.
    label(card, "plateLabel", plate, QRectF(m, m + kDateHeight, w, kPlateHeight), Qt::AlignRight | Qt::AlignVCenter);

    // With a 10 px margin, the tip starts at 10 + 24 + 10 + 16 = 60.
    const double tipY = m + kDateHeight + m + kPlateHeight;
    // The tip height is measured at 14 points and the same width as the label, and it is capped at
    // 200 px.
    const double tipHeight = LMSysMsgView::fittedHeight(tip, qRound(w), 14);
    QLabel* tipLabel = label(card, "tipLabel", tip, QRectF(m, tipY, w, tipHeight), Qt::AlignLeft | Qt::AlignTop);
    tipLabel->setWordWrap(true);
    return tipY + tipHeight;
}

QPushButton* LMPushMsgCard::button(QWidget* card, const QString& title, double buttonWidth, double y)
{
    auto* button = new QPushButton(title, card);
    button->setFlat(true);
    button->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    button->setStyleSheet(QStringLiteral("QPushButton { color: #2da6ec; background: transparent; border: none; }"));
    // The button is 44 px high and right-aligned inside the card's margin, using card->width().
    button->setGeometry(QRectF(card->width() - margin() - buttonWidth, y, buttonWidth, 44).toRect());
    return button;
}
