/*
 * Displays one arrears record as a cell, with a time strip on top and a detail block below. The
 * detail block holds a tick button and six text lines, of which only the first three show while
 * folded. Positions are derived from the Metrics values w, h and width, and the fold buttons are
 * placed under the plate line and under the paid line. setRecord fills the texts, sets which lines
 * and fold button are visible, and sizes the detail block from the metrics for the folded or
 * unfolded state. The tick and both fold buttons emit signals carrying the cell's section, so the
 * owner decides what the tick and the fold do.
 */
#include "orders/ArrearsSuppCell.h"

#include "platform/ViewTag.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"

namespace {

// When the image is missing, the given fallback size is used, so the button geometry stays fixed.
QSize pointSize(const QPixmap& image, QSize fallback)
{
    return image.isNull() ? fallback : image.deviceIndependentSize().toSize();
}

// "%.2f" of a yuan amount above 0, else "0".
QString amountOrZero(const QString& text)
{
    // A negative, zero or unreadable amount all show as "0"; otherwise the value is rounded to fen
    // and printed with two decimals.
    return ValueText::decimalValue(text) > 0 ? Money::text(Money::fen(text)) : QStringLiteral("0");
}

} // namespace

ArrearsSuppCell::ArrearsSuppCell(const Metrics& metrics, const QPixmap& selectImage, const QPixmap& selectedImage,
                                 QWidget* parent)
    : QWidget(parent)
    , m_metrics(metrics)
    , m_selectImage(selectImage)
    , m_selectedImage(selectedImage)
{
    setObjectName(QStringLiteral("arrearsCell"));
    const double w = metrics.w;
    const double h = metrics.h;
    const int W = metrics.width;
    const QFont font = LMTool::sharedServer().fontsCustomWithSize(14, 0);

    auto* timeRow = new QWidget(this);
    timeRow->setObjectName(QStringLiteral("timeRow"));
    timeRow->setAttribute(Qt::WA_StyledBackground);
    timeRow->setStyleSheet(
        QStringLiteral("#timeRow { background: white; border-bottom: 1px solid rgb(224, 224, 224); }"));
    timeRow->setGeometry(0, 0, W, metrics.timeHeight());
    m_time = new QLabel(timeRow);
    platform::setTag(m_time, 123);
    m_time->setTextFormat(Qt::PlainText);
    m_time->setFont(font);
    m_time->setStyleSheet(QStringLiteral("color: rgb(127, 127, 127);"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_time->setGeometry(qRound(10 * w), 0, qRound(W - 20 * w), metrics.timeHeight());

    m_detail = new QWidget(this);
    m_detail->setObjectName(QStringLiteral("detailRow"));
    m_detail->setAttribute(Qt::WA_StyledBackground);
    m_detail->setStyleSheet(QStringLiteral("#detailRow { background: white; }"));

    // The unticked image sets the tick button's size, or 20 by 20 without it. The selected image
    // is assumed to be the same size.
    const QSize tick = pointSize(selectImage, QSize(20, 20));
    m_check = new QPushButton(m_detail);
    m_check->setObjectName(QStringLiteral("checkBtn"));
    platform::setTag(m_check, 20000);
    m_check->setFlat(true);
    m_check->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_check->setIconSize(tick);
    // The button is 10 times w wider and 10 times h taller than its icon, giving a larger hit
    // area.
    m_check->setGeometry(qRound(5 * w), qRound(10 * h), qRound(tick.width() + 10 * w), qRound(tick.height() + 10 * h));
    connect(m_check, &QPushButton::clicked, this, [this] { emit checkClicked(m_section); });

    // With w of 1 and a 20-wide icon, the button spans x 5 to 34, so the text lines start at 45.
    m_textX = m_check->geometry().right() + 1 + qRound(10 * w);
    m_amount = line(100, 0, QStringLiteral("amountLabel"));
    m_amount->setTextFormat(Qt::RichText); // our own amount, coloured
    m_plate = line(200, 1, QStringLiteral("plateLabel"));
    m_berth = line(300, 2, QStringLiteral("berthLabel"));
    m_parkTime = line(500, 3, QStringLiteral("parkTimeLabel"));
    m_paid = line(600, 4, QStringLiteral("paidLabel"));
    m_duration = line(700, 5, QStringLiteral("durationLabel"));

    // Both fold buttons emit openDetailsClicked with the section, so the owner keeps track of
    // which records are unfolded.
    const auto foldButton = [&](int tag, const QString& image, const QString& name, int lineBottom) {
        const QPixmap picture = LMTool::sharedServer().getImageFromTBBundleWithImageName(image);
        const QSize size = pointSize(picture, QSize(16, 16));
        auto* button = new QPushButton(m_detail);
        button->setObjectName(name);
        platform::setTag(button, tag);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        button->setIcon(picture);
        button->setIconSize(size);
        button->setGeometry(qRound(W - 10 * w - size.width()), lineBottom, qRound(size.width() + 10 * w),
                            qRound(size.height() + 10 * h));
        connect(button, &QPushButton::clicked, this, [this] { emit openDetailsClicked(m_section); });
        return button;
    };
    // The unfold button sits just below the plate line. With h of 1 the plate line spans y 30 to
    // 49, so the button starts at 50.
    m_unfold = foldButton(301, QStringLiteral("more/button_noredetails"), QStringLiteral("unfoldBtn"),
                          m_plate->geometry().bottom() + 1);
    // The fold button sits below the paid line, index 4, which with h of 1 ends at 109.
    m_fold = foldButton(701, QStringLiteral("more/button_lessdetails"), QStringLiteral("foldBtn"),
                        m_paid->geometry().bottom() + 1);
}

QLabel* ArrearsSuppCell::line(int tag, int index, const QString& name)
{
    const double w = m_metrics.w;
    const double h = m_metrics.h;
    auto* label = new QLabel(m_detail);
    label->setObjectName(name);
    platform::setTag(label, tag);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
    label->setStyleSheet(QStringLiteral("color: black;"));
    // Line index i starts at 10 times h plus i times 20 times h and is 20 times h tall. With h of
    // 1, index 0 starts at 10 and index 5 at 110.
    label->setGeometry(m_textX, qRound(10 * h + index * 20 * h), qRound(m_metrics.width - m_textX - 10 * w),
                       qRound(20 * h));
    return label;
}

void ArrearsSuppCell::setRecord(int section, const ArrearsModel& record, bool ticked, bool unfolded)
{
    m_section = section;
    m_time->setText(record.createtime);
    const QString amount = Money::text(Money::fen(record.arrearprice));
    // The rich-text span carries only an amount formatted here from the record.
    m_amount->setText(QStringLiteral("代交金额: <span style=\"color: rgb(255, 102, 0);\">%1元</span>").arg(amount));
    m_plate->setText(QStringLiteral("车  牌  号: %1").arg(record.plate));
    // An empty berth code leaves the text after the colon blank.
    m_berth->setText(QStringLiteral("泊  位  号: %1")
                         .arg(ValueText::isEmpty(record.berthcode) ? QString() : ValueText::text(record.berthcode)));
    m_parkTime->setText(QStringLiteral("泊车时间: %1").arg(record.createtime));
    m_paid->setText(QStringLiteral("已付金额: %1元").arg(amountOrZero(record.payableprice)));
    const double minutes = ValueText::decimalValue(record.chargetimelength);
    // The value is divided by 60 before being shown as hours; for example, 90 gives "1.50". Zero,
    // negative or unreadable values give "0".
    m_duration->setText(QStringLiteral("泊车收费时长: %1小时")
                            .arg(minutes > 0 ? QString::asprintf("%.2f", minutes / 60.0) : QStringLiteral("0")));
    // Folded, only the amount, plate and berth lines and the unfold button stay visible.
    for (QWidget* more : {static_cast<QWidget*>(m_parkTime), static_cast<QWidget*>(m_paid),
                          static_cast<QWidget*>(m_duration), static_cast<QWidget*>(m_fold)})
        more->setVisible(unfolded);
    m_unfold->setVisible(!unfolded);
    // The detail block is sized after visibility is set, so a folded cell does not reserve room
    // for its hidden lines.
    m_detail->setGeometry(0, m_metrics.timeHeight(), m_metrics.width, m_metrics.detailHeight(unfolded));
    setTicked(ticked);
}

void ArrearsSuppCell::setTicked(bool ticked)
{
    m_check->setIcon(ticked ? m_selectedImage : m_selectImage);
    // The tick state is stored as a property so it can be read back from the button.
    m_check->setProperty("ticked", ticked);
}
