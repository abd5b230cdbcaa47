// Quick park: berth code, bound plate, pay style and bought hours, then "确认支付" starts the stay.
// Opens the purchase-modes page, the charging-rules popup, the plate drop-down and the payment-password sheet.
#include "parking/LMParkNewViewController.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "parking/BerthRulePricing.h"
#include "parking/LMRuleInfoViewController.h"
#include "parking/MebOverage.h"
#include "parking/PellTableViewSelect.h"
#include "parking/QuickParkPayment.h"
#include "platform/AlertController.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/PopupController.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "ui/LMWebViewController.h"
#include "ui/WSPaymentView.h"

namespace {

const QString kBlue = QStringLiteral("#2DA6EC");
const QString kLineGrey = QStringLiteral("#ececec");
const QString kTextGrey = QStringLiteral("#666666");
const QString kBadBerth = QStringLiteral("请正确输入泊位号");
const QString kNoBerth = QStringLiteral("请输入泊位号");

QFont appFont(double size, bool bold = false)
{
    return LMTool::sharedServer().fontsCustomWithSize(size, bold ? 1 : 0);
}

QLabel* label(QWidget* parent, const QString& text, double size, const QString& color, bool bold = false)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(appFont(size, bold));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return l;
}

QPushButton* linkButton(QWidget* parent, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setFont(appFont(14));
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #aaaaaa;"
                                    " text-align: right; }"));
    return b;
}

// "应付金额：" / "账户金额：" in grey at 12 points, the amount in orange at 20, the final "元" in grey.
QString moneyText(const QString& head, const QString& amount)
{
    const auto grey = [](const QString& text) {
        return QStringLiteral("<span style=\"color:#7f7f7f; font-size:12px;\">%1</span>").arg(text.toHtmlEscaped());
    };
    return grey(head) +
           QStringLiteral("<span style=\"color:#ff6600; font-size:20px;\">%1</span>").arg(amount.toHtmlEscaped()) +
           grey(QStringLiteral("元"));
}

QStringList characters(const QString& text)
{
    QStringList list;
    for (const QChar c : text)
        list.append(QString(c));
    return list;
}

} // namespace

LMParkNewViewController::LMParkNewViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{
    m_plateArray = {QStringLiteral("澜"), QStringLiteral("A"), QString(), QString(), QString(), QString(), QString()};
}

LMParkNewViewController::~LMParkNewViewController()
{
    // The drop-down lives in this screen's view; nothing of it may outlive the screen.
    if (PellTableViewSelect::current() && isAncestorOf(PellTableViewSelect::current()))
        PellTableViewSelect::hiden();
}

void LMParkNewViewController::viewDidLoad()
{
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    setTitle(QStringLiteral("快速泊车"));
    LMNaviBaseViewController::viewDidLoad();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    m_heightBL = LMDevice::screenBLWithHeight();
    m_scaleWidth = LMDevice::screenBLWithWidth();
    m_contentY = 20 * m_heightBL;
    m_maxHour = 1;
    m_parkPayStype = AutoDeduction;

    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setGeometry(rect());
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("scrollContent"));
    m_content->setStyleSheet(QStringLiteral("#scrollContent { background: white; }"));
    m_content->resize(width(), height());

    createParkCodeTextfieldView();
    createParkCodeAndPlateForLine();
    createPlateView();
    createPlateAndTimeForLine();
    createParkTime();
    createParkTimeBottomLine();
    createFastParkMoneyView();
    createPayMoneyBtn();
    m_scrollView->setWidget(m_content);

    requestMoney();
    requestPlate();
    m_berthTextField->setFocus();
    // A tap on the content closes the keyboard; the controls keep their own taps.
    m_content->installEventFilter(this);
}

void LMParkNewViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void LMParkNewViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    hideKeyboard();
}

bool LMParkNewViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::MouseButtonPress)
        hideKeyboard();
    return LMNaviBaseViewController::eventFilter(watched, event);
}

void LMParkNewViewController::returnBtnAction()
{
    platform::ProgressHUD::dismiss();
    LMNaviBaseViewController::returnBtnAction();
}

// ---- Layout ----

QWidget* LMParkNewViewController::line(double height)
{
    auto* strip = new QWidget(m_content);
    strip->setStyleSheet(QStringLiteral("background: %1;").arg(kLineGrey));
    strip->setGeometry(QRectF(0, m_contentY, width(), height).toRect());
    return strip;
}

void LMParkNewViewController::createParkCodeTextfieldView()
{
    const double W = width();
    const double w = m_scaleWidth;
    const double fieldHeight = (W - 30 * w) / 6;
    auto* block = new QWidget(m_content);
    block->setObjectName(QStringLiteral("berthBlock"));
    block->setStyleSheet(QStringLiteral("#berthBlock { background: %1; }").arg(kBlue));
    const double blockHeight = (54 * m_heightBL + fieldHeight) * m_heightBL;
    block->setGeometry(QRectF(0, 0, W, blockHeight).toRect());

    QLabel* title = label(block, QStringLiteral("泊位编号"), 16, QStringLiteral("white"));
    title->adjustSize();
    title->setGeometry(QRectF(10 * w, m_contentY, title->width(), 20).toRect());
    const double hintX = 10 * w + title->width() + 5 * w;
    QLabel* hint = label(block, QStringLiteral("(请输入地面上标记的6位泊位数)"), 13, QStringLiteral("white"));
    hint->setGeometry(QRectF(hintX, m_contentY, W - 15 * w - hintX, 20).toRect());
    m_contentY += 14 * w + 16;

    m_berthTextField = new QLineEdit(block);
    m_berthTextField->setObjectName(QStringLiteral("berthTextField"));
    m_berthTextField->setAlignment(Qt::AlignCenter);
    m_berthTextField->setFont(appFont(38, true));
    m_berthTextField->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: none; }"));
    m_berthTextField->setGeometry(QRectF(10 * w, m_contentY, W - 20 * w, fieldHeight).toRect());
    connect(m_berthTextField, &QLineEdit::textEdited, this, [this] { parkCodeTextfieldChangeText(m_berthTextField); });
    m_contentY = blockHeight;
}

void LMParkNewViewController::createParkCodeAndPlateForLine()
{
    line(10 * m_scaleWidth);
    m_contentY += 10 * m_scaleWidth;
}

void LMParkNewViewController::createPlateView()
{
    const double W = width();
    const double w = m_scaleWidth;
    const double h = m_heightBL;
    m_plateBlockTop = m_contentY;
    auto* block = new QWidget(m_content);
    block->setObjectName(QStringLiteral("plateBlock"));
    block->setGeometry(QRectF(0, m_contentY, W, 120 * h).toRect());

    double y = 10 * h;
    QLabel* ask = label(block, QStringLiteral("请选择支付方式"), 16, kTextGrey);
    ask->setGeometry(QRectF(10 * w, y, (W - 20 * w) / 2, 20 * h).toRect());
    QPushButton* modes = linkButton(block, QStringLiteral("查看购买方式说明>"));
    modes->setObjectName(QStringLiteral("viewPayStyle"));
    modes->setGeometry(QRectF(10 * w + (W - 20 * w) / 2, y, (W - 20 * w) / 2, 20 * h).toRect());
    connect(modes, &QPushButton::clicked, this, &LMParkNewViewController::viewPayStyle);

    y += 20 * h + 10 * h;
    const struct
    {
        const char* title;
        int tag;
        double gap;
    } styles[] = {{"自动付费", AutoDeductionTag, 0}, {"预买时", PreBuyTag, 50}, {"后付费", PostPayTag, 40}};
    double x = 10 * w;
    for (const auto& style : styles) {
        x += style.gap * w;
        auto* button = new QPushButton(QString::fromUtf8(style.title), block);
        platform::setTag(button, style.tag);
        button->setObjectName(QStringLiteral("payStyle%1").arg(style.tag));
        button->setFont(appFont(15));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(
            style.tag == AutoDeductionTag ? QStringLiteral("park/icon_red") : QStringLiteral("park/icon_gray")));
        button->setIconSize(QSize(14, 14));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                             " text-align: left; padding: 0px; }")
                                  .arg(kBlue));
        // The title runs 15 points beyond the button's right edge, as its negative inset has it.
        button->setGeometry(QRectF(x, y, 68 * w + 15 * w, 25 * h).toRect());
        connect(button, &QPushButton::clicked, this, [this, button] { swithPayStyle(button); });
        m_parkPayStyleButton.append(button);
        x += 68 * w;
    }

    y += 25 * h + 10 * h;
    QLabel* vip = label(block, QStringLiteral("选择车牌号▼"), 14, QStringLiteral("white"), true);
    vip->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(kBlue));
    vip->adjustSize();
    vip->setGeometry(QRectF(10 * w, y, vip->width(), 30 * h).toRect());
    auto* control = new QPushButton(block);
    control->setObjectName(QStringLiteral("vipClick"));
    control->setFocusPolicy(Qt::NoFocus);
    control->setFlat(true);
    control->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    control->setGeometry(vip->geometry());
    connect(control, &QPushButton::clicked, this, &LMParkNewViewController::vipClick);
    m_vipControl = control;

    const double x0 = vip->geometry().right() + 1 + 5 * w;
    const double boxWidth = (W - x0 - 18 * w) / 7;
    for (int k = 0; k < 7; ++k)
        m_plateButtonArray.append(setPlateNumberView(QRectF(x0 + k * (boxWidth + 2 * w), y, boxWidth, 30 * h),
                                                     m_plateArray.at(k), PlateBoxTag + k, block));
    m_contentY += 120 * h;
}

QPushButton* LMParkNewViewController::setPlateNumberView(const QRectF& frame, const QString& title, int tag,
                                                         QWidget* inView)
{
    auto* box = new QPushButton(title, inView);
    platform::setTag(box, tag);
    box->setObjectName(QStringLiteral("plateBox%1").arg(tag - PlateBoxTag));
    box->setFont(appFont(16, true));
    box->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }").arg(kTextGrey));
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    box->setGeometry(frame.toRect());
    auto* underline = new QLabel(inView);
    platform::setTag(underline, tag + 1000);
    underline->setStyleSheet(QStringLiteral("background: %1;").arg(kTextGrey));
    underline->setGeometry(QRectF(frame.x(), frame.bottom(), frame.width(), 1).toRect());
    m_plateLabelArray.append(underline);
    return box;
}

void LMParkNewViewController::createPlateAndTimeForLine()
{
    line(10 * m_scaleWidth);
    m_contentY += 5 * m_scaleWidth;
}

void LMParkNewViewController::createParkTime()
{
    const double W = width();
    const double w = m_scaleWidth;
    QLabel* title = label(m_content, QStringLiteral("购买时长"), 16, kTextGrey);
    title->setGeometry(QRectF(10 * w, m_contentY + 10 * w, 120, 16).toRect());
    m_contentY += 10 * w + 16 + 10 * w;

    const double stepWidth = (W - 40) / 3 - 10 * w;
    const double labelWidth = (W - 40) / 3 + 20 * w;
    const QString stepStyle =
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; }"
                       "QPushButton:pressed, QPushButton:checked { background: %2; color: white; }")
            .arg(kLineGrey, kBlue);
    m_cutNumBtn = new QPushButton(QStringLiteral("-"), m_content);
    m_cutNumBtn->setObjectName(QStringLiteral("cutNumBtn"));
    m_cutNumBtn->setGeometry(QRectF(20 * w, m_contentY, stepWidth, 50 * w).toRect());
    m_textField_hour = new QLineEdit(QStringLiteral("1"), m_content);
    m_textField_hour->setObjectName(QStringLiteral("textField_hour"));
    platform::setTag(m_textField_hour, HourFieldTag);
    m_textField_hour->setEnabled(false);
    m_textField_hour->hide();
    m_textField_hour->setGeometry(QRectF(20 * w + stepWidth, m_contentY, labelWidth, 50 * w).toRect());
    m_label_hour = new QLabel(m_content);
    m_label_hour->setObjectName(QStringLiteral("label_hour"));
    platform::setTag(m_label_hour, HourLabelTag);
    m_label_hour->setTextFormat(Qt::PlainText);
    m_label_hour->setAlignment(Qt::AlignCenter);
    m_label_hour->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2;").arg(kBlue, kLineGrey));
    m_label_hour->setGeometry(m_textField_hour->geometry());
    setHourLabel(1);
    m_addNumBtn = new QPushButton(QStringLiteral("+"), m_content);
    m_addNumBtn->setObjectName(QStringLiteral("addNumBtn"));
    m_addNumBtn->setGeometry(QRectF(20 * w + stepWidth + labelWidth, m_contentY, stepWidth, 50 * w).toRect());
    for (QPushButton* b : {m_cutNumBtn.data(), m_addNumBtn.data()}) {
        b->setFont(appFont(30));
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(stepStyle);
    }
    connect(m_cutNumBtn, &QPushButton::clicked, this, &LMParkNewViewController::cutNumBtnAction);
    connect(m_addNumBtn, &QPushButton::clicked, this, &LMParkNewViewController::addNumBtnAction);

    // Over the stepper in the styles that buy no hours; it takes every touch.
    m_cover = new QWidget(m_content);
    m_cover->setObjectName(QStringLiteral("cover"));
    platform::setTag(m_cover, CoverTag);
    m_cover->setStyleSheet(QStringLiteral("background: rgba(211, 211, 211, 128);"));
    m_cover->setGeometry(QRectF(0, m_contentY - 5 * m_heightBL, W, 50 * w + 10 * m_heightBL).toRect());

    QPushButton* rules = linkButton(m_content, QStringLiteral("查看收费规则>"));
    rules->setObjectName(QStringLiteral("viewChargingRules"));
    const double rulesWidth = (W - 20 * w) / 2;
    rules->setGeometry(QRectF(W - 10 * w - rulesWidth, m_contentY + 50 * w + 10 * w, rulesWidth, 20).toRect());
    connect(rules, &QPushButton::clicked, this, &LMParkNewViewController::viewChargingRules);
    m_contentY += 50 * w + 40 * w;
}

void LMParkNewViewController::createParkTimeBottomLine()
{
    line(5 * m_scaleWidth);
    m_contentY += 5 * m_scaleWidth;
}

void LMParkNewViewController::createFastParkMoneyView()
{
    const double W = width();
    const double w = m_scaleWidth;
    const double half = (W - 20 * w) / 2;
    m_label_MebOverage = new QLabel(m_content);
    m_label_MebOverage->setObjectName(QStringLiteral("label_MebOverage"));
    // 18 points of row; the 20-point amount needs a little more to show whole.
    m_label_MebOverage->setGeometry(QRectF(10 * w, m_contentY + 20 * w - 4, half, 26).toRect());
    m_label_totalMoney = new QLabel(m_content);
    m_label_totalMoney->setObjectName(QStringLiteral("label_totalMoney"));
    m_label_totalMoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label_totalMoney->setGeometry(QRectF(10 * w + half, m_contentY + 20 * w - 4, half, 26).toRect());
    for (QLabel* l : {m_label_MebOverage.data(), m_label_totalMoney.data()}) {
        l->setTextFormat(Qt::RichText);
        l->hide();
    }
    // Kept but never shown: the unit price and the bought time.
    m_label_price = label(m_content, QString(), 14, kTextGrey);
    m_label_price->setObjectName(QStringLiteral("label_price"));
    m_label_price->hide();
    m_label_time = label(m_content, QString(), 14, kTextGrey);
    m_label_time->setObjectName(QStringLiteral("label_time"));
    m_label_time->hide();
    m_label_price->setText(QStringLiteral("0.0元/小时"));
    m_label_time->setText(QStringLiteral("1小时"));
    m_label_MebOverage->setText(moneyText(QStringLiteral("应付金额："), QStringLiteral("0.0")));
    m_label_totalMoney->setText(QStringLiteral("0.0元"));
    updateFastParkPrice(QStringLiteral("0.0元/小时"));
    updateFastParkTime();
}

void LMParkNewViewController::createPayMoneyBtn()
{
    const double w = m_scaleWidth;
    m_payMoneyBtn = new QPushButton(QStringLiteral("确认支付"), m_content);
    m_payMoneyBtn->setObjectName(QStringLiteral("payMoneyBtn"));
    platform::setTag(m_payMoneyBtn, PayMoneyBtnTag);
    m_payMoneyBtn->setFont(appFont(17));
    m_payMoneyBtn->setFocusPolicy(Qt::NoFocus);
    m_payMoneyBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; border: none;"
                                                " border-radius: 3px; }")
                                     .arg(kBlue));
    m_payBtnY = m_contentY;
    m_payMoneyBtn->setGeometry(QRectF(10 * w, m_payBtnY + 20 * w, width() - 20 * w, 48 * w).toRect());
    connect(m_payMoneyBtn, &QPushButton::clicked, this, &LMParkNewViewController::getFreePass);
    m_content->resize(width(), qRound(m_payBtnY + 52 * w + 48 * w + 20 * m_heightBL));
}

// ---- Berth ----

bool LMParkNewViewController::hasValidBerth() const
{
    const QString text = m_berthTextField ? m_berthTextField->text() : QString();
    return text.size() == 6 && m_berth && m_berthCode == text && text != QLatin1String("000000");
}

void LMParkNewViewController::parkCodeTextfieldChangeText(QLineEdit* field)
{
    if (field->text().size() <= 5)
        return;
    field->setText(field->text().left(6).toUpper());
    field->clearFocus();
    requestRule();
}

void LMParkNewViewController::requestRule()
{
    const QString code = m_berthTextField->text();
    if (code.size() != 6) {
        toast(kBadBerth, 50);
        return;
    }
    // Only the latest query counts: an earlier answer arriving late changes nothing.
    const quint64 query = ++m_berthQuery;
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/charge_rules/berth_price"),
        QJsonObject{{QStringLiteral("berthCode"), code}, {QStringLiteral("buyStatus"), QStringLiteral("0")}}, 0,
        [this, query, code](const QJsonValue& data, int, const QString&) {
            if (query != m_berthQuery)
                return;
            m_berth = Berth::initWithData(data.toObject());
            m_berthCode = code;
            if (ValueText::isEmpty(m_berth->inBerthTime) || !m_berth->inBerthTime.isString()) {
                showAlert(QStringLiteral("驶入时间异常，请重新输入泊位号"));
                return;
            }
            setLayout(hourCount());
            findHour();
        },
        [this, query](const QString&) {
            if (query != m_berthQuery)
                return;
            showAlert(QStringLiteral("您输入的泊位号不存在"));
        },
        this);
}

void LMParkNewViewController::showAlert(const QString& message)
{
    auto* alert = new platform::AlertController(QString(), message);
    QPointer<LMParkNewViewController> self(this);
    alert->addAction({QStringLiteral("我知道了"), platform::AlertAction::Style::Default, [self] {
                          if (self)
                              self->emptyBerthCode();
                      }});
    presentViewController(alert, false);
}

void LMParkNewViewController::emptyBerthCode()
{
    m_berthTextField->setText(QString());
}

void LMParkNewViewController::setLayout(int hours)
{
    if (!m_berth)
        return;
    const BerthRulePricing::Result result = BerthRulePricing::price(*m_berth, hours, platform::Clock::now());
    if (!result.valid) {
        // Times that do not read: nothing can be priced or bought on this berth.
        m_berth.reset();
        m_berthCode.clear();
        m_totalMoneyFen = 0;
        updateFastParkMoney();
        showAlert(QStringLiteral("驶入时间异常，请重新输入泊位号"));
        return;
    }
    m_startBillingTime = result.startBillingTime;
    m_endBillingTime = result.endBillingTime;
    m_totalMoneyFen = result.amountFen;
    m_unitPriceFen = result.unitPriceFen;
    updateFastParkPrice(Money::text(result.unitPriceFen) + QStringLiteral("元/小时"));
    updateFastParkMoney();
}

void LMParkNewViewController::findHour()
{
    if (m_berth)
        m_maxHour = BerthRulePricing::hourLimit(m_berth->inBerthTime.toString(), m_maxHour, platform::Clock::now());
}

// ---- Plates ----

void LMParkNewViewController::requestPlate()
{
    platform::ProgressHUD::show();
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/plate/list"), QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, 0,
        [this](const QJsonValue& data, int, const QString&) {
            platform::ProgressHUD::dismiss();
            m_downPlateArray.clear();
            m_downTitlePlateArray.clear();
            m_downTitlePlateArray.append(QStringLiteral("空"));
            for (const QJsonValue& row : data.toArray()) {
                const QString plate = ValueText::text(row.toObject().value(QStringLiteral("plate")));
                if (!row.isObject() || ValueText::isEmpty(plate))
                    continue;
                const QString content = plate.size() > 2 ? plate.left(2) + QStringLiteral("·") + plate.mid(2) : plate;
                m_downPlateArray.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("1")},
                                                    {QStringLiteral("plate"), plate},
                                                    {QStringLiteral("content"), content}});
                m_downTitlePlateArray.append(content);
            }
            if (!m_downPlateArray.isEmpty())
                showPlate(characters(m_downPlateArray.first().value(QStringLiteral("plate")).toString()));
        },
        [this](const QString& explain) {
            platform::ProgressHUD::dismiss();
            toast(explain, 50);
        },
        this);
}

void LMParkNewViewController::showPlate(const QStringList& chars)
{
    // A short plate fills the boxes from the left; a long one shows its first seven and is sent as "".
    m_plateArray = chars;
    for (int k = 0; k < m_plateButtonArray.size(); ++k) {
        if (m_plateButtonArray.at(k))
            m_plateButtonArray.at(k)->setText(k < chars.size() ? chars.at(k) : QString());
    }
}

void LMParkNewViewController::vipClick()
{
    if (m_downTitlePlateArray.isEmpty()) {
        toast(QStringLiteral("请先绑定车牌号"), 50);
        return;
    }
    const QRect control = m_vipControl->geometry();
    const int height =
        qMin(int(m_downTitlePlateArray.size()) * PellTableViewSelect::rowHeight, 5 * PellTableViewSelect::rowHeight);
    const QRect frame(control.left(), qRound(control.top() + control.height() + m_plateBlockTop), 120, height);
    QPointer<LMParkNewViewController> self(this);
    PellTableViewSelect::addPellTableViewSelectWithWindowFrame(
        frame, m_downTitlePlateArray, m_content,
        [self](qint64 index) {
            if (!self || index < 0 || index >= self->m_downTitlePlateArray.size())
                return;
            if (index > 0)
                self->chooseButton(self->m_downTitlePlateArray.at(int(index)));
            else
                self->deletePlate();
        },
        true);
}

void LMParkNewViewController::chooseButton(const QString& title)
{
    if (title.size() <= 5)
        return;
    showPlate(characters(QString(title).remove(QStringLiteral("·"))));
}

void LMParkNewViewController::deletePlate()
{
    showPlate(QStringList(7, QString()));
}

// ---- Pay style, hours, amounts ----

void LMParkNewViewController::swithPayStyle(QPushButton* button)
{
    const int tag = platform::tag(button);
    m_parkPayStype = tag == PreBuyTag ? PreBuy : (tag == PostPayTag ? PostPay : AutoDeduction);
    const bool preBuy = m_parkPayStype == PreBuy;
    m_label_MebOverage->setVisible(preBuy);
    m_label_totalMoney->setVisible(preBuy);
    m_cover->setVisible(!preBuy);
    const double w = m_scaleWidth;
    m_payMoneyBtn->move(m_payMoneyBtn->x(), qRound(m_payBtnY + (preBuy ? 52 : 20) * w));
    for (const QPointer<QPushButton>& b : m_parkPayStyleButton) {
        b->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(
            b == button ? QStringLiteral("park/icon_red") : QStringLiteral("park/icon_gray")));
    }
}

int LMParkNewViewController::hourCount() const
{
    return ValueText::intValue(m_textField_hour->text());
}

float LMParkNewViewController::getFastParkTime() const
{
    return float(hourCount() * 60) / 60.0f;
}

void LMParkNewViewController::cutNumBtnAction()
{
    const int n = hourCount();
    // The count and its price belong to the berth in the field: without it the stepper only says so.
    if (!hasValidBerth()) {
        toast(kNoBerth, 50);
        return;
    }
    if (n <= 1)
        return;
    m_textField_hour->setText(QString::number(n - 1));
    setHourLabel(n - 1);
    setLayout(n - 1);
}

void LMParkNewViewController::addNumBtnAction()
{
    const int n = hourCount();
    if (!hasValidBerth()) {
        toast(kNoBerth, 50);
        return;
    }
    if (n >= m_maxHour) {
        toast(QStringLiteral("您购买的时长已到达封顶收费时长，请勿再次点击"), 50);
        return;
    }
    m_textField_hour->setText(QString::number(n + 1));
    setHourLabel(n + 1);
    setLayout(n + 1);
}

void LMParkNewViewController::setHourLabel(unsigned long hours)
{
    m_label_hour->setFont(appFont(26));
    m_label_hour->setText(QString::number(hours) + QStringLiteral(" 小时"));
}

void LMParkNewViewController::updateFastParkPrice(const QString& text)
{
    m_label_price->setText(text);
    m_label_price->adjustSize();
    m_label_price->resize(m_label_price->width(), 14);
    updateFastParkTime();
}

void LMParkNewViewController::updateFastParkTime()
{
    m_label_time->setText(QString::number(hourCount()) + QStringLiteral("小时"));
    updateFastParkMoney();
}

void LMParkNewViewController::updateFastParkMoney()
{
    m_label_totalMoney->setText(moneyText(QStringLiteral("应付金额："), Money::text(m_totalMoneyFen)));
}

void LMParkNewViewController::requestMoney()
{
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/detail_money"),
        QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, 0,
        [this](const QJsonValue& data, int, const QString&) {
            const MebOverage balance = MebOverage::initWithData(data.toObject());
            m_label_MebOverage->setText(moneyText(QStringLiteral("账户金额："), ValueText::text(balance.overageprice)));
        },
        [this](const QString& explain) { toast(explain, 50); }, this);
}

// ---- Links and keyboard ----

void LMParkNewViewController::viewPayStyle()
{
    auto* page =
        LMWebViewController::initWithAddress(platform::Config::shared().webHost() + QStringLiteral("purchase.html"));
    page->setWebtitle(QStringLiteral("购买方式说明"));
    enterViewAction(page);
}

void LMParkNewViewController::viewChargingRules()
{
    hideKeyboard();
    if (!hasValidBerth()) {
        toast(kBadBerth, 50);
        return;
    }
    auto* rules = new LMRuleInfoViewController;
    rules->setArrayData(m_berth->rules);
    presentViewController(new platform::PopupController(rules), true);
}

void LMParkNewViewController::hideKeyboard()
{
    if (m_berthTextField)
        m_berthTextField->clearFocus();
    if (m_passView) {
        m_passView->dismiss();
        m_passView->deleteLater();
        m_passView = nullptr;
    }
}

void LMParkNewViewController::toast(const QString& text, double raise)
{
    LMTool::sharedServer().showNSStringWithContentView(view(), text, raise);
}

// ---- Payment ----

void LMParkNewViewController::getFreePass()
{
    hideKeyboard();
    const QString plate = QuickParkPayment::plateSent(m_plateArray);
    if (!hasValidBerth()) {
        toast(kBadBerth, 50);
        return;
    }
    const QString code = m_berthTextField->text();
    if (m_parkPayStype == PostPay) {
        postpaid(code, plate);
        return;
    }
    if (m_parkPayStype == AutoDeduction) {
        deduction(code, plate);
        return;
    }
    // A second tap before the state answers starts nothing more.
    if (m_freePassPending)
        return;
    m_freePassPending = true;
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/get_no_pay_money"),
        QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, 0,
        [this](const QJsonValue& data, int, const QString&) {
            m_freePassPending = false;
            m_payPass = LMGetFreePayPass::initWithData(data.toObject());
            payMoneyBtnAction();
        },
        [this](const QString& explain) {
            m_freePassPending = false;
            toast(explain, 30);
        },
        this);
}

void LMParkNewViewController::postpaid(const QString& berthCode, const QString& plate)
{
    startStay(QStringLiteral("/post/pay"), berthCode, plate, false);
}

void LMParkNewViewController::deduction(const QString& berthCode, const QString& plate)
{
    startStay(QStringLiteral("/auto/deduction"), berthCode, plate, true);
}

void LMParkNewViewController::startStay(const QString& method, const QString& berthCode, const QString& plate,
                                        bool automatic)
{
    if (m_isSummit)
        return;
    m_isSummit = true;
    LMServerDataRequest::shared().requestWithMethod(
        method, QuickParkPayment::startBody(LMLocalDataGet::shared().account(), plate, berthCode), 1,
        [this, automatic](const QJsonValue&, int, const QString&) {
            if (!automatic) {
                m_isSummit = false;
                toast(QStringLiteral("购买成功"), 30);
                LMNaviBaseViewController::returnBtnAction();
                return;
            }
            auto* alert = new platform::AlertController(QString(), QStringLiteral("自动付费成功"));
            QPointer<LMParkNewViewController> self(this);
            alert->addAction({QStringLiteral("确定"), platform::AlertAction::Style::Default, [self] {
                                  if (self)
                                      self->LMNaviBaseViewController::returnBtnAction();
                              }});
            presentViewController(alert, false);
            m_isSummit = false;
        },
        [this](const QString& explain) {
            toast(explain, 30);
            m_isSummit = false;
        },
        this);
}

void LMParkNewViewController::payMoneyBtnAction()
{
    // The berth may have changed while the state was fetched.
    if (!hasValidBerth() || !m_payPass) {
        toast(kBadBerth, 50);
        return;
    }
    if (m_payPass->allowsWithoutPassword(m_totalMoneyFen)) {
        submmit(QString());
        return;
    }
    if (m_passView && m_passView->isShowing())
        return;
    if (!m_passView) {
        m_passView = WSPaymentView::initWithInfo(WSPaymentViewModePassword, this, 1);
        m_passView->setDelegate(this);
    }
    m_passView->show();
}

void LMParkNewViewController::didTappedConfirmButton(QAbstractButton*, const QString& paymentPassword)
{
    hideKeyboard();
    submmit(paymentPassword);
}

void LMParkNewViewController::submmit(const QString& password)
{
    if (m_isSummit)
        return;
    if (!hasValidBerth() || !m_payPass) {
        toast(kBadBerth, 50);
        return;
    }
    QuickParkPayment::PreBuy preBuy;
    preBuy.account = LMLocalDataGet::shared().account();
    preBuy.plate = QuickParkPayment::plateSent(m_plateArray);
    preBuy.berthCode = m_berthTextField->text();
    preBuy.totalFen = m_totalMoneyFen;
    preBuy.hours = hourCount();
    preBuy.startBillingTime = m_startBillingTime;
    preBuy.endBillingTime = m_endBillingTime;
    preBuy.payPsw = password;
    preBuy.isFreePsw = m_payPass->isFreePassword;
    m_isSummit = true;
    // The success toast outlives this screen, which closes.
    QPointer<platform::Window> keyWindow = platform::Window::keyWindow();
    platform::ProgressHUD::show();
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/prepay/prebuy"), QuickParkPayment::preBuyBody(preBuy), 1,
        [this, keyWindow](const QJsonValue&, int, const QString&) {
            platform::ProgressHUD::dismiss();
            hideKeyboard();
            m_isSummit = false;
            LMTool::sharedServer().showNSStringWithContentView(keyWindow, QStringLiteral("预买成功"), 50);
            LMNaviBaseViewController::returnBtnAction();
        },
        [this, keyWindow](const QString& explain) {
            m_isSummit = false;
            platform::ProgressHUD::dismiss();
            LMTool::sharedServer().showNSStringWithContentView(keyWindow, explain, 50);
        },
        this);
}
