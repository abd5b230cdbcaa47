/*
 * Builds the card shown for a selected lot: a white table with a detail row (name, free berths,
 * distance, price) and an optional button row (route and navigation). reloadData fills the labels
 * from the lot the card holds. Taps are passed to the delegate with that lot: the detail row
 * through an event filter, and the buttons through their tags. layoutRows is run on construction
 * and on every resize, so the geometry always follows the card's current size.
 */
#include "map/CustomCalloutView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/ViewTag.h"
#include "services/LMTool.h"
#include "services/ValueText.h"

namespace {

// The grey shared by the three smaller labels and the button titles.
const QString kGrey = QStringLiteral("color: rgb(127, 127, 127);");

// Labels show plain text, so a lot name containing markup is shown as typed. The tag is how the
// four labels are told apart, numbered 100 to 103.
QLabel* rowLabel(QWidget* row, int tag, Qt::Alignment alignment, double fontSize, const QString& style)
{
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(fontSize, 0));
    label->setStyleSheet(style);
    platform::setTag(label, tag);
    return label;
}

} // namespace

CustomCalloutView::CustomCalloutView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomCalloutView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(frame);

    m_table = new QWidget(this);
    m_table->setObjectName(QStringLiteral("tableview"));
    m_table->setAutoFillBackground(true);
    m_table->setStyleSheet(QStringLiteral("#tableview { background: white; }"));

    m_detailRow = new QWidget(m_table);
    m_detailRow->setObjectName(QStringLiteral("ClusterCell"));
    m_detailRow->setCursor(Qt::PointingHandCursor);
    // The filter makes the whole detail row one tap target, rather than each of its labels.
    m_detailRow->installEventFilter(this);
    m_name = rowLabel(m_detailRow, 100, Qt::AlignLeft | Qt::AlignVCenter, 16, QStringLiteral("color: black;"));
    m_free = rowLabel(m_detailRow, 101, Qt::AlignLeft | Qt::AlignVCenter, 13, kGrey);
    m_distance = rowLabel(m_detailRow, 102, Qt::AlignCenter, 13, kGrey);
    m_price = rowLabel(m_detailRow, 103, Qt::AlignRight | Qt::AlignVCenter, 13, kGrey);

    m_buttonRow = new QWidget(m_table);
    m_buttonRow->setObjectName(QStringLiteral("ClusterCell1"));
    // The buttons carry tags 200 and 202 and the separator 201, so buttonTapped reports route as 0
    // and navigation as 2.
    m_route = makeButton(200, QStringLiteral("nearby/map_route"), QStringLiteral("路线"));
    m_separator = new QWidget(m_buttonRow);
    m_separator->setStyleSheet(QStringLiteral("background: rgb(211, 211, 211);"));
    platform::setTag(m_separator, 201);
    m_navigation = makeButton(202, QStringLiteral("nearby/map_nav"), QStringLiteral("导航"));
    layoutRows();
}

QPushButton* CustomCalloutView::makeButton(int tag, const QString& image, const QString& title)
{
    auto* button = new QPushButton(m_buttonRow);
    button->setFlat(true);
    button->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(image));
    button->setText(title);
    button->setFont(LMTool::sharedServer().fontsCustomWithSize(15, 0));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: rgb(127, 127, 127); }"));
    button->setCursor(Qt::PointingHandCursor);
    platform::setTag(button, tag);
    connect(button, &QPushButton::clicked, this, [this, tag] { buttonTapped(tag); });
    return button;
}

void CustomCalloutView::layoutRows()
{
    const int width = this->width();
    m_table->setGeometry(rect());
    m_detailRow->setGeometry(0, 0, width, detailRowHeight);
    m_buttonRow->setGeometry(0, detailRowHeight, width, buttonRowHeight);
    // The button row is shown only when the card is taller than the detail row, so a card sized to
    // that row alone has no buttons.
    m_buttonRow->setVisible(height() > detailRowHeight);
    // The three lower labels share the width inside 5-point margins. A width of 251 gives a third
    // of 80, so the labels start at 5, 85 and 165.
    const int third = (width - 10) / 3;
    m_name->setGeometry(5, 0, width - 10, 40);
    m_free->setGeometry(5, 40, third, 40);
    m_distance->setGeometry(5 + third, 40, third, 40);
    m_price->setGeometry(5 + 2 * third, 40, third, 40);
    // The button row is split at half the width, rounded down for whole widths. A width of 251
    // gives route 0 to 125, the separator at 125, and navigation from 126 with a width of 125.
    const int half = qRound(width / 2.0 - 0.5);
    m_route->setGeometry(0, 0, half, buttonRowHeight);
    m_separator->setGeometry(half, 3, 1, 34);
    m_navigation->setGeometry(half + 1, 0, width - half - 1, buttonRowHeight);
}

void CustomCalloutView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The rows are laid out again on every resize, because their geometry comes from the card's
    // size at the time of the call.
    layoutRows();
}

QString CustomCalloutView::freeText(const LMParklotsForTAVL& park)
{
    return QStringLiteral("空车位:") + QString::number(park.emptyNum);
}

QString CustomCalloutView::distanceText(const LMParklotsForTAVL& park)
{
    // The distance text is joined as given, with no conversion or rounding.
    return QStringLiteral("里程:") + park.distance + QStringLiteral(" km");
}

QString CustomCalloutView::priceText(const LMParklotsForTAVL& park)
{
    // A lot the server sent without a price shows that there is none, not "(null)".
    if (park.curPrice.isUndefined() || park.curPrice.isNull())
        return QStringLiteral("--/小时");
    return ValueText::text(park.curPrice) + QStringLiteral("/小时");
}

void CustomCalloutView::reloadData()
{
    // The name is read through ValueText, because the lot keeps it as a JSON value.
    m_name->setText(ValueText::text(m_park.name));
    m_free->setText(freeText(m_park));
    m_distance->setText(distanceText(m_park));
    m_price->setText(priceText(m_park));
}

void CustomCalloutView::dismissCalloutView()
{
    // The card stays a child of the screen's view, hidden until the next selection.
    hide();
}

bool CustomCalloutView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_detailRow && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release inside the row counts, so a press dragged out of the row and
        // released elsewhere is not a tap.
        if (mouse->button() == Qt::LeftButton && m_detailRow->rect().contains(mouse->position().toPoint())) {
            if (CustomCalloutViewTapDelegate* delegate = m_delegate.get())
                delegate->didDetailButtonTapped(m_park);
            // The release is consumed even when there is no delegate, so it never reaches the
            // row's labels.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomCalloutView::buttonTapped(int tag)
{
    // Without a delegate a button tap does nothing. The number passed is the tag minus 200.
    if (CustomCalloutViewTapDelegate* delegate = m_delegate.get())
        delegate->didButtonTapped(tag - 200, m_park);
}
