// The history tab of the parking list: finished orders page by page and the totals bar.
// Opens the finished-order detail.
#include "orders/LMParkingFinishedViewController.h"

#include <QJsonObject>
#include <QLabel>

#include "orders/LMParkingCompletedInfoViewController.h"
#include "platform/NavigationController.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/ValueText.h"

namespace {

// Used for the totals' captions and "元", and as the labels' default colour.
const QString kGrey = QStringLiteral("#7f7f7f");

// "consume" and "sum": a text as it is, a number as its plain decimal text; none or null "0.0".
QString totalValue(const QJsonObject& data, const char* key)
{
    // QJsonObject::value gives undefined for a missing key and null for a JSON null; both show
    // "0.0".
    const QJsonValue value = data.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() ? QStringLiteral("0.0") : ValueText::text(value);
}

} // namespace

LMParkingFinishedViewController::LMParkingFinishedViewController(QWidget* parent)
    : PagedListTab<CompletedOrder>(parent)
{}

// The caption and "元" are grey and the value takes the given colour. Caption and value are
// escaped, so server text cannot add markup to the rich-text label.
QString LMParkingFinishedViewController::totalText(const QString& caption, const QString& value,
                                                   const QString& valueColor)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>"
                          "<span style=\"color:%1\">元</span>")
        .arg(kGrey, caption.toHtmlEscaped(), valueColor, value.toHtmlEscaped());
}

// The page is reset before initView, which starts the first refresh.
void LMParkingFinishedViewController::viewDidLoad()
{
    setShowNaviBar(false);
    LMNaviBaseViewController::viewDidLoad();
    m_rows.setPage(0);
    initView();
}

void LMParkingFinishedViewController::initView()
{
    // Must run first: it sets m_widthBL and m_heightBL, which every size below uses.
    readFactors();
    const double w = m_widthBL;
    const double h = m_heightBL;
    const double W = screenWidth();
    // Called for its effect, so the table exists before the header, the footer and the bar are
    // added.
    tableView();
    m_footView = new QWidget(this);
    m_footView->setObjectName(QStringLiteral("footView"));
    m_footView->setAttribute(Qt::WA_StyledBackground);
    m_footView->setStyleSheet(QStringLiteral("#footView { background: white; }"));
    // The two labels split the width between 20w margins. At W 375 and w 1, each is 167.5 wide,
    // the first at x 20 and the second at 187.5.
    auto makeLabel = [this, w, h, W](const char* name, double x) {
        auto* label = new QLabel(m_footView);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::RichText); // only escaped texts go in
        label->setFont(LMTool::sharedServer().fontsCustomWithSize(14, 0));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: %1; }").arg(kGrey));
        label->setGeometry(QRectF(x, 0, (W - 40 * w) / 2, 40 * h).toRect());
        return label;
    };
    m_labelMebOverage = makeLabel("label_MebOverage", 20 * w);
    m_labelTotalMoney = makeLabel("label_totalMoney", 20 * w + (W - 40 * w) / 2);
    // Both totals show "0.0" until /consume/total answers.
    showTotals(QStringLiteral("0.0"), QStringLiteral("0.0"));
    addHeader();
    addFooter();
    tableView()->beginRefreshing();
    // The bar takes the 40h strip below the table's height; resizeEvent keeps it there.
    m_footView->setGeometry(0, tableHeight(), width(), qRound(40 * h));
    m_footView->show();
}

int LMParkingFinishedViewController::tableHeight() const
{
    // The table leaves 40h for the totals bar, clamped at 0. A tab 600 high with h at 1 gives 560;
    // one 30 high gives 0.
    return std::max(0, height() - int(qRound(40 * m_heightBL)));
}

void LMParkingFinishedViewController::resizeEvent(QResizeEvent* event)
{
    PagedListTab<CompletedOrder>::resizeEvent(event);
    if (m_footView)
        m_footView->setGeometry(0, tableHeight(), width(), qRound(40 * m_heightBL));
}

void LMParkingFinishedViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Totals are asked for on each appearance, so they follow changes made while the tab was
    // hidden.
    requestConsumet();
}

void LMParkingFinishedViewController::showTotals(const QString& consume, const QString& sum)
{
    m_labelMebOverage->setText(totalText(QStringLiteral("历史付费："), consume, QStringLiteral("#2da6ec")));
    m_labelTotalMoney->setText(totalText(QStringLiteral("账户余额："), sum, QStringLiteral("#ff6600")));
}

void LMParkingFinishedViewController::requestConsumet()
{
    // Asked again on every appearance; an answer to an earlier request that comes after it is not shown.
    m_consume = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/consume/total"), {{QStringLiteral("phoneNum"), LMLocalDataGet::shared().account()}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // toObject gives an empty object for data that is not an object, so both totals fall
            // back to "0.0".
            const QJsonObject object = data.toObject();
            showTotals(totalValue(object, "consume"), totalValue(object, "sum"));
        },
        [this](const QString& explain) { LMTool::sharedServer().showNSStringWithContentView(this, explain, 50); });
}

OrderCard LMParkingFinishedViewController::card(const CompletedOrder& row) const
{
    // Unlike the arrears tab, the kind text and its colour come from the order itself.
    return {row.recordtime,     row.kindText(),     row.kindColor(),
            row.seationaddress, row.durationLine(), row.cardAmountLine()};
}

void LMParkingFinishedViewController::openDetail(int row)
{
    // The detail has no parent; with no navigation controller to push it onto, it is deleted later
    // instead.
    auto* detail = new LMParkingCompletedInfoViewController;
    detail->setData(m_rows.rows().at(row));
    if (auto* navigation = navigationController())
        navigation->pushViewController(detail, true);
    else
        detail->deleteLater();
}
