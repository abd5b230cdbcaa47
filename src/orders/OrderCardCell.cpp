/*
 * Builds, fills and lays out one order card of the parking lists, and works out how tall its row
 * must be. The constructor creates every label once and places the first line. setCard then fills
 * the texts and stacks the address, duration and amount lines below it, scaled by the factors w
 * and h. The static rowHeight gives the list a height to reserve before any cell exists. Both
 * measure the address through addressTextHeight, which caches each result by text and width and
 * shares that cache across all cards.
 */
#include "orders/OrderCardCell.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>

#include "platform/ViewTag.h"
#include "services/LMTool.h"

namespace {

const QColor kGrey(127, 127, 127);
const QColor kBlue(45, 166, 236);
// Only the visible address label is capped at this many lines of its font; rowHeight measures the
// whole text.
constexpr int kAddressLines = 3;

QFont systemFont(double points)
{
    return LMTool::sharedServer().fontsCustomWithSize(points, 0);
}

int addressFlags()
{
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;
}

double addressTextHeight(double width, const QString& address)
{
    // An empty address takes no height, so its row is 90 × h plus the gap.
    if (address.isEmpty())
        return 0;
    // Measuring wrapped text is most of what a long list costs to open; one line needs no wrapping, and
    // the same road comes back on many orders.
    static const QFontMetricsF metrics(systemFont(15));
    // Keyed by address and width, because rowHeight measures at W − 50 × w and setCard at W − 54 ×
    // w, so each width gets its own entry.
    static QHash<QPair<QString, double>, double> measured;
    const QPair<QString, double> key(address, width);
    if (const auto found = measured.constFind(key); found != measured.cend())
        return *found;
    double height = 0;
    // A single line that fits takes one line's height and skips the wrapped layout; anything else
    // is wrapped into the width inside a box tall enough never to cut it.
    if (!address.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(address) <= width)
        height = metrics.boundingRect(address).height() > 0 ? metrics.height() : 0;
    else
        height = metrics.boundingRect(QRectF(0, 0, width, 1e6), addressFlags(), address).height();
    // The cache is emptied whole at 4096 entries, which bounds its memory; later lookups simply
    // measure again.
    if (measured.size() >= 4096)
        measured.clear();
    measured.insert(key, height);
    return height;
}

} // namespace

OrderCardCell::OrderCardCell(double w, double h, double W, const QString& moneyMarker, QWidget* parent)
    : QWidget(parent)
    , m_w(w)
    , m_h(h)
    , m_W(W)
{
    setObjectName(QStringLiteral("orderCard"));
    m_time = label(100, 15, kGrey);
    m_kind = label(200, 15, kBlue);
    m_kind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_address = label(301, 15, Qt::black);
    m_address->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_address->setWordWrap(true);
    m_duration = label(401, 15, kGrey);
    m_amount = label(501, 15, kGrey);
    const QString letters[3] = {QStringLiteral("P"), QStringLiteral("T"), moneyMarker};
    for (int i = 0; i < 3; ++i) {
        // The markers take tags 300, 400 and 500 (i = 0, 1, 2), beside the address's 301, the
        // duration's 401 and the amount's 501.
        m_markers[i] = label(300 + 100 * i, 18, kBlue);
        m_markers[i]->setText(letters[i]);
    }
    // Time and kind split the width inside 10 × w margins: with W = 320 and w = 1, each is 150
    // wide, and the kind starts at x = 160.
    m_time->setGeometry(QRectF(10 * w, 10 * h, (W - 20 * w) / 2, 20 * h).toRect());
    m_kind->setGeometry(QRectF(10 * w + (W - 20 * w) / 2, 10 * h, (W - 20 * w) / 2, 20 * h).toRect());
}

QLabel* OrderCardCell::label(int tag, double points, const QColor& color)
{
    auto* created = new QLabel(this);
    platform::setTag(created, tag);
    // Plain text, so order data is never interpreted as rich-text markup.
    created->setTextFormat(Qt::PlainText);
    created->setFont(systemFont(points));
    created->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color.name()));
    return created;
}

int OrderCardCell::rowHeight(double w, double h, double W, const QString& address)
{
    // Example: h = 1 and an empty address give 90 + 0, plus kGap 10, which is 100.
    return qRound(90 * h + addressTextHeight(W - 50 * w, address)) + kGap;
}

void OrderCardCell::setCard(const OrderCard& card)
{
    const double w = m_w;
    const double h = m_h;
    m_time->setText(card.time);
    m_kind->setText(card.kind);
    m_kind->setVisible(!card.kind.isEmpty());
    if (card.kindColor.isValid())
        m_kind->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: transparent; }").arg(card.kindColor.name()));
    m_address->setText(card.address);
    m_duration->setText(card.duration);
    m_amount->setText(card.amount);

    // The address keeps at most three lines; the row still makes room for the whole text.
    const double addressWidth = m_W - 54 * w;
    const double lineHeight = QFontMetricsF(m_address->font()).lineSpacing();
    // The min cuts off the label only, not the row.
    const double addressHeight = std::min(addressTextHeight(addressWidth, card.address), kAddressLines * lineHeight);
    // The address starts below the first line: a 10 × h margin, the 20 × h line and a 5 × h gap,
    // which is 35 when h = 1.
    const double addressTop = 10 * h + 20 * h + 5 * h;
    m_markers[0]->setGeometry(QRectF(10 * w, addressTop, 14 * w, 20).toRect());
    m_address->setGeometry(QRectF(29 * w, addressTop, addressWidth, addressHeight).toRect());
    const double durationTop = addressTop + std::max(addressHeight, 0.0) + 5 * h;
    m_markers[1]->setGeometry(QRectF(10 * w, durationTop, 14 * w, 20).toRect());
    m_duration->setGeometry(QRectF(29 * w, durationTop, m_W - 44 * w, 20).toRect());
    // The duration and amount lines are a fixed 20 high, not scaled by h. With h = 1 and no
    // address, the duration sits at 40 and the amount at 65, ending at 85, inside the 90 that
    // rowHeight reserves.
    const double amountTop = durationTop + 20 + 5 * h;
    m_markers[2]->setGeometry(QRectF(10 * w, amountTop, 14 * w, 20).toRect());
    m_amount->setGeometry(QRectF(29 * w, amountTop, m_W - 44 * w, 20).toRect());
}

void OrderCardCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The white card stops kGap short of the bottom, and that gap is left unpainted.
    const QRectF card(0, 0, width(), height() - kGap);
    painter.fillRect(card, Qt::white);
    // The disclosure chevron.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(199, 199, 204), 2));
    // The chevron tip sits 12 points in from the right edge, centred on the card rather than on
    // the whole widget; its arms reach 5 to the left and 6 up and down.
    const QPointF tip(width() - 12, card.center().y());
    painter.drawPolyline(QList<QPointF>{tip + QPointF(-5, -6), tip, tip + QPointF(-5, 6)});
}
