// Renewal of a running order: the extra hours on a stepper, their price over the whole stay less what
// was paid, and "确定" to pay them. Opens the payment-password sheet; closes back to the order detail.
#include "parking/LMParkingPayViewController.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include "parking/BerthRulePricing.h"
#include "parking/OrderDetailLook.h"
#include "platform/Clock.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"

namespace {

// Shared accent colour: the plate text, the hour label's background and a step button while
// pressed all use it.
const QString kBlue = QStringLiteral("#2da6ec");
const QString kFieldBackground = QStringLiteral("rgb(236, 236, 236)");

// Builds the "-" or "+" stepper button: grey with black text at rest, blue with white text while
// pressed, and no keyboard focus, so a tap only changes the count.
APRoundedButton* stepButton(QWidget* parent, const QString& name, const QString& title, int style)
{
    auto* button = new APRoundedButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setStyle(style);
    button->setFont(OrderDetailLook::font(22));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: none; }"
                                         " QPushButton:pressed { background: %2; color: white; }")
                              .arg(kFieldBackground, kBlue));
    return button;
}

} // namespace

// The payment helper gets this screen twice and two callbacks; through them its flow reaches
// payMoneyBtnAction, which supplies the amount, and submmit, which sends the renewal with the
// typed password.
LMParkingPayViewController::LMParkingPayViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_payment(
          this, this, [this] { payMoneyBtnAction(); }, [this](const QString& password) { submmit(password); })
{}

LMParkingPayViewController::~LMParkingPayViewController() = default;

void LMParkingPayViewController::viewDidLoad()
{
    // The bar and the show flag are set before the base viewDidLoad runs, and initView builds the
    // content only after it.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    LMNaviBaseViewController::viewDidLoad();
    initView();
}

void LMParkingPayViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // Opened from screens without the bar (the main menu).
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void LMParkingPayViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    // Runs on every disappearance, after the base class, so the payment helper hears each time the
    // screen goes away.
    m_payment.leave();
}

void LMParkingPayViewController::initView()
{
    // The scale factors come first: every geometry below multiplies by them.
    m_heightBL = LMDevice::screenBLWithHeight();
    m_widthBL = LMDevice::screenBLWithWidth();
    setTitle(QStringLiteral("详情"));
    const double h = m_heightBL;

    m_tableView = OrderDetailLook::tableView(this);
    QWidget* content = OrderDetailLook::tableContent();

    QLabel* header = OrderDetailLook::label(content, QStringLiteral("sectionHeader"), QStringLiteral("续加时长"), 14,
                                            OrderDetailLook::grey());
    // Rows stack down the content at scaled heights: header 0–40, order 40–120, stepper 121–231,
    // footer 231–291; the content is sized to the footer's bottom plus one.
    header->setGeometry(QRectF(10 * m_widthBL, 0, width() - 20 * m_widthBL, 40 * h).toRect());
    QWidget* orderRow = OrderDetailLook::row(content, QStringLiteral("orderRow"), QRectF(0, 40 * h, width(), 80 * h));
    QWidget* stepperRow =
        OrderDetailLook::row(content, QStringLiteral("stepperRow"), QRectF(0, 121 * h, width(), 110 * h));
    auto* footer = new QWidget(content);
    footer->setGeometry(QRectF(0, 231 * h, width(), 60 * h).toRect());

    // Reset before the rows are built, so the price built with the stepper reads 0, and findHour
    // starts from a limit of 1.
    m_maxHour = 1;
    m_totalMoneyFen = 0;
    buildOrderRow(orderRow);
    buildStepperRow(stepperRow);
    buildFooter(footer);
    OrderDetailLook::setContent(m_tableView, content, footer->geometry().bottom() + 1);

    // findHour must run first: findFirstHour passes m_maxHour on. With a first hour of 3 the field
    // reads "3", the label "3 小时", and the stay is priced for the paid hours plus 3; with none the
    // count shows 1 and setLayout clears the price.
    findHour();
    findFirstHour();
    const int first = m_firstHour.value_or(1);
    m_textField_hour->setText(QString::number(first));
    setHourLabel(first);
    setLayout(first);
}

void LMParkingPayViewController::buildOrderRow(QWidget* row)
{
    const double w = m_widthBL;
    const double h = m_heightBL;
    // Without an order both labels stay blank.
    const QString plate = m_data ? m_data->plate : QString();
    const QString berthCode = m_data ? ValueText::text(m_data->berthcode) : QString();
    QLabel* plateLabel =
        OrderDetailLook::label(row, QStringLiteral("plateLabel"), plate, 16, QStringLiteral("color: %1;").arg(kBlue));
    plateLabel->setGeometry(QRectF(10 * w, 15 * h, width() - 20 * w, 25 * h).toRect());
    QLabel* berthLabel = OrderDetailLook::label(row, QStringLiteral("berthcodeLabel"),
                                                m_data ? QStringLiteral("泊位号:%1").arg(berthCode) : QString(), 14,
                                                OrderDetailLook::grey());
    berthLabel->setGeometry(QRectF(10 * w, 50 * h, width() - 20 * w, 25 * h).toRect());
}

void LMParkingPayViewController::buildStepperRow(QWidget* row)
{
    const double w = m_widthBL;
    const double h = m_heightBL;
    // The stepper spans the width less 40, in thirds: "-" ends at 20w + third − 10w, the label is
    // third + 20w wide and ends at 20w + 2·third + 10w, exactly where "+" begins, so the three
    // touch. Their height scales with the width factor.
    const double across = width() - 40;
    const double third = across / 3;
    const double top = 20 * h;
    const double height = 50 * w;

    m_cutNumBtn = stepButton(row, QStringLiteral("cutNumBtn"), QStringLiteral("-"), 6);
    m_cutNumBtn->setGeometry(QRectF(20 * w, top, third - 10 * w, height).toRect());
    connect(m_cutNumBtn, &QPushButton::clicked, this, &LMParkingPayViewController::cutNumBtnAction);

    m_label_hour = new QLabel(row);
    m_label_hour->setObjectName(QStringLiteral("label_hour"));
    m_label_hour->setAlignment(Qt::AlignCenter);
    m_label_hour->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(kBlue));
    m_label_hour->setGeometry(QRectF(20 * w + third - 10 * w, top, third + 20 * w, height).toRect());

    m_addNumBtn = stepButton(row, QStringLiteral("addNumBtn"), QStringLiteral("+"), 7);
    m_addNumBtn->setGeometry(QRectF(20 * w + 2 * third + 10 * w, top, third - 10 * w, height).toRect());
    connect(m_addNumBtn, &QPushButton::clicked, this, &LMParkingPayViewController::addNumBtnAction);

    // The count itself: hidden and never typed into, changed by the stepper only.
    m_textField_hour = new QLineEdit(QStringLiteral("1"), row);
    m_textField_hour->setObjectName(QStringLiteral("textField_hour"));
    m_textField_hour->setEnabled(false);
    m_textField_hour->hide();
    // Matches the field's starting "1" until initView sets the real first hour.
    setHourLabel(1);

    m_label_price = new QLabel(row);
    m_label_price->setObjectName(QStringLiteral("label_price"));
    m_label_price->setGeometry(QRectF(20 * w, top + height + 10 * h, across, 25 * h).toRect());
    // Shows whatever total is held now, 0 when built from initView.
    updatePrice();
}

void LMParkingPayViewController::buildFooter(QWidget* footer)
{
    QPushButton* confirm = OrderDetailLook::footerButton(footer, QStringLiteral("confirmButton"),
                                                         QStringLiteral("确定"), m_widthBL, m_heightBL);
    // "确定" goes through getFreePass, which checks the renewal before any payment step.
    connect(confirm, &QPushButton::clicked, this, &LMParkingPayViewController::getFreePass);
}

// ---- Hours and price ----

int LMParkingPayViewController::hourCount() const
{
    // With no field yet the count is taken as 1.
    return m_textField_hour ? ValueText::intValue(m_textField_hour->text()) : 1;
}

void LMParkingPayViewController::findHour()
{
    // Without a berth the limit keeps its current value; with one, the berth's pre-end time and
    // the clock bound it.
    if (m_berth)
        m_maxHour =
            BerthRulePricing::hourLimit(ValueText::text(m_berth->preEndTime), m_maxHour, platform::Clock::now());
}

int LMParkingPayViewController::paidHours() const
{
    // applyactualduration is in minutes (submmit sends hours × 60), and the division truncates:
    // 150 gives 2 paid hours.
    return m_data ? ValueText::intValue(m_data->applyactualduration) / 60 : 0;
}

void LMParkingPayViewController::findFirstHour()
{
    // Hours that end in time already paid for buy nothing, and the operator refuses them.
    m_firstHour = 1;
    // An empty result means no hour can be renewed today; getFreePass and the stepper then refuse.
    if (m_data && m_berth)
        m_firstHour = BerthRulePricing::firstRenewalHour(*m_berth, paidHours(), m_maxHour, platform::Clock::now());
}

void LMParkingPayViewController::setLayout(int hours)
{
    // An empty renewal (no order or no berth) prices nothing.
    if (!m_data || !m_berth)
        return;
    // No renewable hour: the leave time is cleared and 0 shown, so a press of "确定" is refused.
    if (!m_firstHour) {
        m_endBillingTime.clear();
        m_totalMoneyFen = 0;
        updatePrice();
        return;
    }
    // The whole stay is priced, not the extra hours alone: 2 paid plus 1 added prices 3 hours.
    const BerthRulePricing::Result result =
        BerthRulePricing::price(*m_berth, paidHours() + hours, platform::Clock::now());
    m_startBillingTime = result.startBillingTime;
    // An invalid price leaves the end time empty, which getFreePass refuses as "数据异常".
    m_endBillingTime = result.valid ? result.endBillingTime : QString();
    // What the hours already paid cover is not charged again; more than that is never given back.
    m_totalMoneyFen = result.valid ? qMax<qint64>(0, result.amountFen - Money::fen(m_data->payableprice)) : 0;
    updatePrice();
}

void LMParkingPayViewController::cutNumBtnAction()
{
    const int n = hourCount();
    // The count never goes below the first renewable hour, or 1 when there is none.
    if (n <= m_firstHour.value_or(1))
        return;
    m_textField_hour->setText(QString::number(n - 1));
    setHourLabel(n - 1);
    setLayout(n - 1);
}

void LMParkingPayViewController::addNumBtnAction()
{
    const int n = hourCount();
    // No renewable hour freezes the count; otherwise it stops at the limit findHour set.
    if (!m_firstHour || n >= m_maxHour)
        return;
    m_textField_hour->setText(QString::number(n + 1));
    setHourLabel(n + 1);
    setLayout(n + 1);
}

void LMParkingPayViewController::setHourLabel(unsigned long hours)
{
    // Rich text: the number large, the unit small after it.
    m_label_hour->setText(QStringLiteral("<span style=\"font-size:26px;\">%1</span>"
                                         "<span style=\"font-size:16px;\"> 小时</span>")
                              .arg(hours));
}

void LMParkingPayViewController::updatePrice()
{
    if (!m_label_price)
        return;
    // The fen total is shown as yuan text through Money::text.
    m_label_price->setText(QStringLiteral("<span style=\"color:#7f7f7f; font-size:14px;\">应付金额: </span>"
                                          "<span style=\"color:#ff6600; font-size:18px;\">%1</span>"
                                          "<span style=\"color:#ff6600; font-size:14px;\">元</span>")
                               .arg(Money::text(m_totalMoneyFen)));
}

// ---- Payment ----

void LMParkingPayViewController::toast(const QString& text, double raise)
{
    LMTool::sharedServer().showNSStringWithContentView(view(), text, raise);
}

void LMParkingPayViewController::getFreePass()
{
    // A payment already under way ignores further taps.
    if (m_payment.isBusy())
        return;
    // Without an order, a berth code or a leave time there is nothing that could be renewed.
    const bool renewable = m_data && m_berth && !ValueText::isEmpty(m_berth->berthcode);
    // "No hours left today" is checked before the generic error, so the driver learns why nothing
    // can be bought.
    if (renewable && !m_firstHour) {
        toast(QStringLiteral("今日已无可续费的时长"), 50);
        return;
    }
    if (!renewable || m_endBillingTime.isEmpty()) {
        toast(QStringLiteral("数据异常"), 50);
        return;
    }
    // Only a renewal with an end time gets this far.
    m_payment.getFreePass();
}

void LMParkingPayViewController::payMoneyBtnAction()
{
    // The helper receives the amount in fen, as held.
    m_payment.payMoneyBtnAction(m_totalMoneyFen);
}

void LMParkingPayViewController::didTappedConfirmButton(QAbstractButton*, const QString& paymentPassword)
{
    m_payment.didTappedConfirmButton(paymentPassword);
}

void LMParkingPayViewController::submmit(const QString& password)
{
    // Nothing is sent until the password settings are loaded and an order exists.
    if (!m_data || !m_payment.payPass())
        return;
    // The same yuan text goes out as actual and applied price; the duration goes in minutes and
    // the leave time is the end time from the latest setLayout.
    const QString amount = Money::text(m_totalMoneyFen);
    const QJsonObject body{{QStringLiteral("tradeOrderCode"), m_data->ocode},
                           {QStringLiteral("recordId"), m_data->recordid},
                           {QStringLiteral("phonenumber"), LMLocalDataGet::shared().account()},
                           {QStringLiteral("actualprice"), amount},
                           {QStringLiteral("applyactualduration"), QString::number(hourCount() * 60)},
                           {QStringLiteral("applyprice"), amount},
                           {QStringLiteral("renewLeaveTime"), m_endBillingTime},
                           {QStringLiteral("payPsw"), password},
                           {QStringLiteral("paysource"), QStringLiteral("0")},
                           {QStringLiteral("isFreePsw"), m_payment.payPass()->isFreePassword}};
    // The screen closes on success: the result toasts go on the key window, which stays.
    QPointer<platform::Window> keyWindow = platform::Window::keyWindow();
    // The window is held through a QPointer, so toasts go nowhere if it is gone by the answer.
    m_payment.send(
        QStringLiteral("/prepay/renew"), body,
        [this, keyWindow](const QJsonValue& answer) {
            LMTool::sharedServer().showNSStringWithContentView(keyWindow, QStringLiteral("续费成功"), 50);
            // The order as the server now holds it, when the answer carries this order.
            std::optional<ArrearsModel> order;
            const QJsonObject record = answer.toObject();
            // The order is rebuilt only when the answer holds both amount fields and the same
            // record id; any other answer hands the callback an empty order.
            if (record.contains(QStringLiteral("applyactualduration")) &&
                record.contains(QStringLiteral("payableprice")) &&
                ValueText::text(record.value(QStringLiteral("recordid"))) == ValueText::text(m_data->recordid))
                order = ArrearsModel::initWithData(record);
            // The callback is optional; it runs before the screen closes, so the receiver has the
            // new order first.
            if (m_renewed)
                m_renewed(order);
            returnBtnAction();
        },
        [keyWindow](const QString& explain) {
            // On failure only the explanation is shown; the screen stays open for another try.
            LMTool::sharedServer().showNSStringWithContentView(keyWindow, explain, 50);
        });
}

void LMParkingPayViewController::returnBtnAction()
{
    // The password sheet is dismissed before the base class pops the screen, so it does not stay
    // over the order detail.
    m_payment.dismissSheet();
    LMNaviBaseViewController::returnBtnAction();
}
