// The detail of one finished order, read-only: all of the order's texts in one card.
// Opens nothing.
#include "orders/LMParkingCompletedInfoViewController.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QtMath>

#include "orders/OrderRowText.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"

namespace {

// Grey is the default colour of every label made in buildCell; only the address turns black and
// the highlighted amount orange.
const QString kGrey = QStringLiteral("#7f7f7f");
const QString kOrange = QStringLiteral("#ff6600");

// Every label of the card uses this font at 14 points, and the address is measured with the same
// font, so the measured height matches what the label draws.
QFont systemFont(double points)
{
    return LMTool::sharedServer().fontsCustomWithSize(points, 0);
}

// Used only to measure the address; TextWrapAnywhere lets a line break inside a run with no
// spaces, so a long address still wraps within the width.
int addressFlags()
{
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;
}

// Appends "元" to text that is already formatted and adds no decimals, so "5" stays "5元".
QString amountOf(const QString& yuan)
{
    return QStringLiteral("%1元").arg(yuan);
}

} // namespace

LMParkingCompletedInfoViewController::LMParkingCompletedInfoViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// Each list runs top to bottom below the duration line. Tags 501 (first amount), 600 (berth), 700
// (plate), 1001 (entry) and 1000 (exit) appear in every status. Status 3 makes its first line half
// width and adds tag 900 second. Every status not listed, 4 included, takes the default, with a
// half-width, highlighted "补交金额" line as tag 900 in fourth place.
QList<LMParkingCompletedInfoViewController::Line>
LMParkingCompletedInfoViewController::lines(const CompletedOrder& order)
{
    const QString berth = QStringLiteral("泊  位  号: %1").arg(order.berthcode);
    const QString plate = QStringLiteral("车  牌  号: %1").arg(order.plate);
    const QString entry = QStringLiteral("驶入时间: %1").arg(order.berthstarttime);
    const QString exit = QStringLiteral("驶出时间: %1").arg(order.berthendtime);
    // Only the default branch uses this formatted amount; the other statuses put the actualprice
    // text in as it comes.
    const QString actual = OrderRowText::yuan(QJsonValue(order.actualprice));
    switch (order.statusValue()) {
    case 0:
        return {{501, QStringLiteral("预付金额: ") + amountOf(order.actualprice)},
                {600, berth},
                {700, plate},
                {1001, entry},
                {1000, exit}};
    case 1:
        return {{501, QStringLiteral("付费金额: ") + amountOf(order.actualprice)},
                {600, berth},
                {700, plate},
                {1001, entry},
                {1000, exit}};
    case 2:
        return {{501, QStringLiteral("退费金额: ") + amountOf(order.refundText())},
                {600, berth},
                {700, plate},
                {1001, entry},
                {1000, exit}};
    case 3:
        return {{501, QStringLiteral("续费金额: ") + amountOf(order.price), true},
                {900, QStringLiteral("预付金额: ") + amountOf(order.actualprice)},
                {600, berth},
                {700, plate},
                {1001, entry},
                {1000, exit}};
    case 5:
        return {{501, QStringLiteral("自动扣费金额: ") + amountOf(order.price)},
                {600, berth},
                {700, plate},
                {1001, entry},
                {1000, exit}};
    default:
        return {{501, QStringLiteral("预付金额: ") + amountOf(actual)},
                {600, berth},
                {700, plate},
                {900, QStringLiteral("补交金额: ") + amountOf(OrderRowText::yuan(QJsonValue(order.price))), true, true},
                {1001, entry},
                {1000, exit}};
    }
}

// The bar is shown and the title set before the base viewDidLoad runs. WA_StyledBackground is
// needed for the stylesheet background to paint on this widget, and buildCell comes last so the
// card sits on that grey.
void LMParkingCompletedInfoViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("详情"));
    LMNaviBaseViewController::viewDidLoad();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LMParkingCompletedInfoViewController { background: #ececec; }"));
    buildCell();
}

void LMParkingCompletedInfoViewController::buildCell()
{
    // w and h scale design sizes to the screen; the card is 320 such units wide.
    const double w = LMDevice::screenBLWithWidth();
    const double h = LMDevice::screenBLWithHeight();
    const double W = 320.0 * w;
    // An empty address reserves no height; otherwise the 1e6 bound leaves the height unlimited, so
    // the measurement gives the full wrapped text.
    const double addressHeight =
        m_data.seationaddress.isEmpty()
            ? 0
            : QFontMetricsF(systemFont(14))
                  .boundingRect(QRectF(0, 0, W - 25 * w, 1e6), addressFlags(), m_data.seationaddress)
                  .height();
    // The height kept here includes the whole address, even though the label shows at most three
    // lines.
    m_cellHeight = m_data.detailHeight() * h + addressHeight;

    auto* cell = new QWidget(this);
    cell->setObjectName(QStringLiteral("detailCell"));
    cell->setAttribute(Qt::WA_StyledBackground);
    cell->setStyleSheet(QStringLiteral("#detailCell { background: white; }"));
    // The card starts 10 pixels down, so a strip of the grey page shows above it.
    cell->setGeometry(QRectF(0, 10, W, m_cellHeight).toRect());
    // Labels start as plain text so order texts are never read as markup; only highlighted lines
    // switch to rich text, with their parts escaped.
    auto label = [cell](int tag, const QRectF& frame, const QString& text) {
        auto* made = new QLabel(cell);
        platform::setTag(made, tag);
        made->setTextFormat(Qt::PlainText);
        made->setFont(systemFont(14));
        made->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(kGrey));
        made->setGeometry(frame.toRect());
        made->setText(text);
        return made;
    };
    label(100, QRectF(10 * w, 10 * h, (W - 20 * w) / 2, 20 * h), m_data.recordtime);
    const double lineWidth = W - 40 * w;
    const double lineHeight = QFontMetricsF(systemFont(14)).lineSpacing();
    // The label shows at most three lines: an address measured at 68 with a line spacing of 17
    // gets 51.
    const double shownAddress = std::min(addressHeight, 3 * lineHeight);
    QLabel* address =
        label(301, QRectF(20 * w, 10 * h + 20 * h + 5 * h, lineWidth, shownAddress), m_data.seationaddress);
    address->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    address->setWordWrap(true);
    address->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
    // Below the address: the 10h top margin, the 20h time label and a 5h gap come first, then the
    // address and another 5h gap.
    double y = 10 * h + 20 * h + 5 * h + shownAddress + 5 * h;
    label(401, QRectF(20 * w, y, lineWidth, 20), m_data.durationLine());
    // The hidden line of the old layout, kept for its tag.
    label(800, QRectF(20 * w, y, lineWidth, 0), QString())->hide();
    // Each line sits 20 pixels plus 5h below the one before; with h at 1 the first is at y + 25,
    // the second at y + 50.
    for (const Line& line : lines(m_data)) {
        y += 20 + 5 * h;
        QLabel* made = label(line.tag, QRectF(20 * w, y, line.halfWidth ? lineWidth / 2 : lineWidth, 20), line.text);
        // The split assumes the six-character caption "补交金额: " that only the default branch
        // highlights. "补交金额: 12.50元" has 12 characters, so head is the first six and amount is
        // mid(6, 5), "12.50".
        if (line.highlighted) {
            // "补交金额: " stays grey; the amount (16 points) and its "元" are orange.
            const QString head = line.text.left(6);
            const QString amount = line.text.mid(6, line.text.size() - 7);
            made->setTextFormat(Qt::RichText);
            made->setText(QStringLiteral("%1<span style=\"color:%2; font-size:16pt\">%3</span>"
                                         "<span style=\"color:%2\">元</span>")
                              .arg(head.toHtmlEscaped(), kOrange, amount.toHtmlEscaped()));
        }
    }
    // The lines' own heights do not shrink with the screen: on a short one the card grows to hold the last.
    const double linesBottom = y + 20 + 10 * h;
    // The card only grows, rounded up to whole pixels; it is never made smaller than m_cellHeight.
    if (linesBottom > m_cellHeight)
        cell->resize(cell->width(), qCeil(linesBottom));
    // Shown explicitly, since in Qt a child added to an already visible widget stays hidden until
    // shown.
    cell->show();
}
