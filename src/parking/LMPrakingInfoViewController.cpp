// The detail of one order from the order lists: renews a running order and pays an order's arrears.
// Opens the renewal screen and the payment-password sheet.
#include "parking/LMPrakingInfoViewController.h"

#include <QFontMetricsF>
#include <QJsonObject>
#include <QtMath>

#include "parking/Berth.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/OrderDetailLook.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "ui/RequestProgress.h"

namespace {

const QString kBlue = QStringLiteral("#2DA6EC");

QString decimalText(double value)
{
    return QString::asprintf("%.2f", value);
}

// Minutes as hours with two decimals; "0" for none.
QString hoursText(const QJsonValue& minutes)
{
    const double value = ValueText::decimalValue(minutes);
    // A null value, a non-positive one, or one that is not a number shows "0"; the negated
    // comparison also catches NaN. Otherwise minutes are divided by 60, so 90 gives "1.50" and 45
    // gives "0.75".
    return minutes.isNull() || !(value > 0) ? QStringLiteral("0") : decimalText(value / 60);
}

// The same flags measure the address in rowHeight and in buildRow, so both heights come from
// top-left, break-anywhere wrapping.
int addressFlags()
{
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
}

} // namespace

// The payment helper is handed this screen twice and two callbacks. One is the pay action, which
// gives it the arrears in fen; the other receives the entered password and posts the payment.
LMPrakingInfoViewController::LMPrakingInfoViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_payment(
          this, this, [this] { payMoneyBtnAction(); }, [this](const QString& password) { submmit(password); })
{}

LMPrakingInfoViewController::~LMPrakingInfoViewController() = default;

int LMPrakingInfoViewController::orderState() const
{
    // A JSON null status counts as arrears (4), so such an order gets the pay footer and the extra
    // lines. Any other value goes through ValueText::intValue, and only 0 counts as running.
    return m_data.orderstatus.isNull() ? Arrears : ValueText::intValue(m_data.orderstatus);
}

QString LMPrakingInfoViewController::priceText() const
{
    // Formatted from the amount in fen, the same conversion payMoneyBtnAction uses, so the price
    // posted in submmit matches what the payment helper was told.
    return Money::groupedText(Money::fen(m_data.arrearprice));
}

double LMPrakingInfoViewController::rowHeight() const
{
    // The address is measured 25 width-units narrower than the screen, and an empty address adds
    // nothing. The result plus m_cellHeight is the row's starting height, so m_cellHeight must be
    // set before this runs, as viewDidLoad does.
    const double width = this->width() - 25 * m_widthBL;
    const QRectF needed = QFontMetricsF(OrderDetailLook::font(14))
                              .boundingRect(QRectF(0, 0, width, 1e6), addressFlags(), m_data.seationaddress);
    return (m_data.seationaddress.isEmpty() ? 0 : needed.height()) + m_cellHeight;
}

void LMPrakingInfoViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    setTitle(QStringLiteral("详情"));
    LMNaviBaseViewController::viewDidLoad();
    m_heightBL = LMDevice::screenBLWithHeight();
    m_widthBL = LMDevice::screenBLWithWidth();
    // A running order shows three lines fewer, so its base height is 170 against 230, both scaled
    // by the height ratio. At a ratio of 1.2, an arrears row starts at 276 points.
    m_cellHeight = (orderState() == Running ? 170 : 230) * m_heightBL;

    m_tableView = OrderDetailLook::tableView(this);
    buildTable();
}

void LMPrakingInfoViewController::buildTable()
{
    QWidget* content = OrderDetailLook::tableContent();
    // The section: a 10-point header, the row, then the pay footer or 10 points more.
    const double headerHeight = 10;
    // The row starts below the 10-point header, at full screen width, with its height from
    // rowHeight.
    QWidget* row =
        OrderDetailLook::row(content, QStringLiteral("orderRow"), QRectF(0, headerHeight, width(), rowHeight()));
    // The lines' own heights do not shrink with the screen: on a short one the row grows to hold the last.
    const double linesBottom = buildRow(row) + 10 * m_heightBL;
    // buildRow returns the last line's bottom. With 10 height-units of padding added, a row
    // shorter than that is stretched and rounded up: a bottom of 251.3 at ratio 1 needs 261.3, so
    // a 240-point row becomes 262.
    if (linesBottom > row->height())
        row->resize(row->width(), qCeil(linesBottom));
    double bottom = row->geometry().bottom() + 1;
    // Only an order with arrears gets the 60-unit footer holding 去支付. Each next item starts one
    // point below a widget's geometry bottom, because QRect::bottom is the last pixel row.
    if (orderState() == Arrears) {
        auto* footer = new QWidget(content);
        footer->setGeometry(QRectF(0, bottom, width(), 60 * m_heightBL).toRect());
        buildFooter(footer);
        bottom = footer->geometry().bottom() + 1;
    } else {
        bottom += 10;
    }
    // Calling this again, as renewed does, hands the scroll area new content, and QScrollArea
    // deletes the content it held before.
    OrderDetailLook::setContent(m_tableView, content, int(bottom));
}

void LMPrakingInfoViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // Opened from screens without the bar (the main menu).
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void LMPrakingInfoViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    // Called on every disappearance, including when the renewal screen is pushed over this one, so
    // the payment helper hears each time the screen leaves view.
    m_payment.leave();
}

QLabel* LMPrakingInfoViewController::lineLabel(QWidget* row, const QString& name, const QString& text, double& y)
{
    QLabel* label = OrderDetailLook::label(row, name, text, 14, OrderDetailLook::grey());
    // Each line sits 5 height-units below the previous bottom and is a fixed 20 points tall at any
    // ratio. y advances by the same total, so at ratio 0.8 each line adds 24.
    label->setGeometry(QRectF(20 * m_widthBL, y + 5 * m_heightBL, width() - 40 * m_widthBL, 20).toRect());
    y += 5 * m_heightBL + 20;
    return label;
}

double LMPrakingInfoViewController::buildRow(QWidget* row)
{
    const double W = width();
    const double w = m_widthBL;
    const double h = m_heightBL;
    const bool running = orderState() == Running;

    QLabel* created =
        OrderDetailLook::label(row, QStringLiteral("createtimeLabel"), m_data.createtime, 14, OrderDetailLook::grey());
    created->setGeometry(QRectF(10 * w, 10 * h, (W - 20 * w) / 2, 20 * h).toRect());

    if (running) {
        auto* renewButton = new QPushButton(QStringLiteral("续费"), row);
        renewButton->setObjectName(QStringLiteral("stateButton"));
        renewButton->setFont(OrderDetailLook::font(14));
        renewButton->setFocusPolicy(Qt::NoFocus);
        renewButton->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 5px; color: %1; }")
                .arg(kBlue));
        renewButton->setGeometry(QRectF(W - 90 * w, 5 * h, 80 * h, 30 * h).toRect());
        connect(renewButton, &QPushButton::clicked, this, &LMPrakingInfoViewController::tapStateButton);
    }

    QLabel* address = OrderDetailLook::label(row, QStringLiteral("addressLabel"), m_data.seationaddress, 14,
                                             QStringLiteral("color: black;"));
    address->setWordWrap(true);
    address->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFontMetricsF metrics(address->font());
    // Measured at the label's own width. The height is capped at three line spacings, so a longer
    // address is clipped instead of pushing the lines down, and an empty address takes no height.
    const double textHeight =
        metrics.boundingRect(QRectF(0, 0, W - 40 * w, 1e6), addressFlags(), m_data.seationaddress).height();
    const double addressHeight = m_data.seationaddress.isEmpty() ? 0 : qMin(textHeight, 3 * metrics.lineSpacing());
    // The address starts 5 units below the creation-time label; the + 1 is needed because a
    // geometry bottom is its last pixel row.
    const double addressTop = created->geometry().bottom() + 1 + 5 * h;
    address->setGeometry(QRectF(20 * w, addressTop, W - 40 * w, addressHeight).toRect());

    // The lines follow in a fixed order. A running order shows five, and any other order shows
    // eight, adding the charged time, the arrears and the exit time.
    double y = addressTop + addressHeight;
    lineLabel(row, QStringLiteral("applyDurationLabel"),
              QStringLiteral("预付时长: %1小时").arg(hoursText(m_data.applyactualduration)), y);
    lineLabel(row, QStringLiteral("payablePriceLabel"),
              QStringLiteral("预付金额: %1元").arg(Money::text(Money::fen(m_data.payableprice))), y);
    if (!running) {
        // Charged time is in minutes: a value not above zero shows 0, otherwise 150 minutes shows
        // 2.50 hours.
        const double charged = ValueText::decimalValue(m_data.chargetimelength);
        lineLabel(row, QStringLiteral("chargeTimeLabel"),
                  QStringLiteral("付费时长: %1小时").arg(charged > 0 ? decimalText(charged / 60) : QStringLiteral("0")),
                  y);
    }
    lineLabel(row, QStringLiteral("berthcodeLabel"),
              QStringLiteral("泊  位  号: %1").arg(ValueText::text(m_data.berthcode)), y);
    lineLabel(row, QStringLiteral("plateLabel"), QStringLiteral("车  牌  号: %1").arg(m_data.plate), y);
    if (!running) {
        QLabel* arrears = lineLabel(row, QStringLiteral("arrearPriceLabel"), QString(), y);
        // Our own figures only: the amount and "元" in orange, the amount larger.
        arrears->setTextFormat(Qt::RichText);
        arrears->setText(QStringLiteral("需补交金额: <span style=\"color:#FF6600; font-size:16px;\">%1</span>"
                                        "<span style=\"color:#FF6600;\">元</span>")
                             .arg(Money::text(Money::fen(m_data.arrearprice))));
        // As wide as the other lines: half of it would cut a large amount and its "元".
    }
    lineLabel(row, QStringLiteral("berthstarttimeLabel"), QStringLiteral("驶入时间: %1").arg(m_data.berthstarttime), y);
    if (!running)
        lineLabel(row, QStringLiteral("berthendtimeLabel"), QStringLiteral("驶出时间: %1").arg(m_data.berthendtime), y);
    // The bottom of the last line, which buildTable compares with the row's height to decide
    // whether the row must grow.
    return y;
}

void LMPrakingInfoViewController::buildFooter(QWidget* footer)
{
    // The footer's button calls the same tap handler as 续费; only arrears orders get a footer, so
    // here it leads to payment.
    QPushButton* pay = OrderDetailLook::footerButton(footer, QStringLiteral("payButton"), QStringLiteral("去支付"),
                                                     m_widthBL, m_heightBL);
    connect(pay, &QPushButton::clicked, this, &LMPrakingInfoViewController::tapStateButton);
}

void LMPrakingInfoViewController::toast(const QString& text, double raise)
{
    LMTool::sharedServer().showNSStringWithContentView(view(), text, raise);
}

void LMPrakingInfoViewController::tapStateButton()
{
    // One attempt at a time: from the tap until the answer, the sheet's close or a failure.
    if (isBusy())
        return;
    // Any state other than Running takes the payment path, which the helper starts by fetching the
    // free-pass data. A running order first needs its berth price.
    if (orderState() == Running)
        renew();
    else
        m_payment.getFreePass();
}

void LMPrakingInfoViewController::renew()
{
    const QJsonValue code = m_data.berthcode;
    // The berth code must be present and exactly six characters as text; anything else stops here
    // with a toast and sends no request.
    if (code.isUndefined() || code.isNull() || ValueText::text(code).size() != 6) {
        toast(QStringLiteral("泊位号异常"), 50);
        return;
    }
    // Keeping the pending request lets isBusy report it, so taps are ignored until the answer or
    // failure arrives. buyStatus is sent as the string "1".
    m_priceLookup = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/charge_rules/berth_price"),
        QJsonObject{{QStringLiteral("berthCode"), ValueText::text(code)},
                    {QStringLiteral("buyStatus"), QStringLiteral("1")}},
        0,
        [this](const QJsonValue& answer, int, const QString&) {
            const Berth berth = Berth::initWithData(answer.toObject());
            // A berth whose preEndTime is empty stops here with a toast, so the renewal screen is
            // only opened with a berth that has one.
            if (ValueText::isEmpty(berth.preEndTime)) {
                toast(QStringLiteral("预计离开时间异常"), 50);
                return;
            }
            auto* renewal = new LMParkingPayViewController;
            renewal->setData(m_data);
            renewal->setBerth(berth);
            // The renewal screen may outlive this detail, so its callback holds a guarded pointer
            // and does nothing once the detail is gone.
            QPointer<LMPrakingInfoViewController> self(this);
            renewal->setRenewed([self](const std::optional<ArrearsModel>& order) {
                if (self)
                    self->renewed(order);
            });
            enterViewAction(renewal);
        },
        [this](const QString& explain) { toast(explain, 50); });
    // The progress indicator follows the request just started.
    RequestProgress::show(m_priceLookup);
}

void LMPrakingInfoViewController::renewed(const std::optional<ArrearsModel>& order)
{
    // The next renewal prices from what is paid now: the order as the server holds it, or, when its
    // answer did not say, the list the detail came from.
    if (!order) {
        // Without the renewed order the shown figures are out of date. The flag makes
        // viewDidAppear close the detail once the renewal screen is gone.
        m_stale = true;
        return;
    }
    m_data = *order;
    // Rebuilt only if viewDidLoad already made the table. The address measurement and the lines
    // use the new data, while m_cellHeight keeps the value chosen for the state at load.
    if (m_tableView)
        buildTable();
}

void LMPrakingInfoViewController::viewDidAppear(bool animated)
{
    LMNaviBaseViewController::viewDidAppear(animated);
    // Runs when the detail is shown again after a renewal without new figures, and returns to the
    // list instead.
    if (m_stale)
        returnBtnAction();
}

void LMPrakingInfoViewController::payMoneyBtnAction()
{
    // The helper gets the arrears in fen, the same amount that priceText formats for the request.
    m_payment.payMoneyBtnAction(Money::fen(m_data.arrearprice));
}

void LMPrakingInfoViewController::didTappedConfirmButton(QAbstractButton*, const QString& paymentPassword)
{
    m_payment.didTappedConfirmButton(paymentPassword);
}

void LMPrakingInfoViewController::submmit(const QString& password)
{
    const QString account = LMLocalDataGet::shared().account();
    // The account is sent both as phone and as user code. The order id and the formatted arrears
    // name what is paid, along with the password from the sheet.
    const QJsonObject body{{QStringLiteral("userphone"), account},
                           {QStringLiteral("usercode"), account},
                           {QStringLiteral("arresrstype"), QStringLiteral("1")},
                           {QStringLiteral("type"), QStringLiteral("1")},
                           {QStringLiteral("arrearsorderids"), m_data.arrearsorderid},
                           {QStringLiteral("price"), priceText()},
                           {QStringLiteral("paypassword"), password}};
    // On success the toast goes to the key window, the delegate refreshes its list and the screen
    // closes. On failure the server's explanation is toasted on this screen.
    m_payment.send(
        QStringLiteral("/payment/arrearpayment"), body,
        [this](const QJsonValue&) {
            // The screen closes at once: the toast stays on the key window.
            LMTool::sharedServer().showNSStringWithContentView(platform::Window::keyWindow(),
                                                               QStringLiteral("补交成功"), 50);
            // Taken before the delegate is told, because refreshing the list may destroy this
            // screen; the close then runs only if the screen still exists.
            QPointer<LMPrakingInfoViewController> self(this);
            if (LMPrakingInfoViewControllerDelegate* delegate = m_delegate.get())
                delegate->refreshList();
            if (self)
                returnBtnAction();
        },
        [this](const QString& explain) { toast(explain, 50); });
}

void LMPrakingInfoViewController::returnBtnAction()
{
    // The password sheet is dismissed before the base class navigates back, both from the back
    // button and after paying arrears.
    m_payment.dismissSheet();
    LMNaviBaseViewController::returnBtnAction();
}
