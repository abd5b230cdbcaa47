// The form of the quick-park screen: berth field, pay styles and plate boxes, hours stepper, amounts and
// the pay button, laid out top to bottom in the screen's scroll view. The screen gives it its actions.
#include "parking/QuickParkContentView.h"

#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMTool.h"

namespace {

// Brand blue, used for the berth block's fill, the pay-style titles, the steppers and "确认支付".
const QString kBlue = QStringLiteral("#2DA6EC");
const QString kLineGrey = QStringLiteral("#ececec");
const QString kTextGrey = QStringLiteral("#666666");

// Asks the app's shared tool for its custom font at that size, passing 1 for bold and 0 otherwise.
QFont appFont(double size, bool bold = false)
{
    return LMTool::sharedServer().fontsCustomWithSize(size, bold ? 1 : 0);
}

// A plain-text label (markup in the text is shown as characters) with a transparent background;
// the caller still sets its geometry.
QLabel* label(QWidget* parent, const QString& text, double size, const QString& color, bool bold = false)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(appFont(size, bold));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return l;
}

// A borderless, right-aligned grey text button that never takes focus; the ones built here are the
// "查看…>" links.
QPushButton* linkButton(QWidget* parent, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setFont(appFont(14));
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #aaaaaa;"
                                    " text-align: right; }"));
    return b;
}

} // namespace

// Builds the sections in order, each create step placing its widgets at m_contentY and moving it
// down; every step depends on where the one before left it. Callers must not reorder them.
QuickParkContentView::QuickParkContentView(double screenWidth, const QStringList& plateArray, QWidget* parent)
    : QWidget(parent)
    , m_width(screenWidth)
    , m_scaleWidth(LMDevice::screenBLWithWidth())
    , m_heightBL(LMDevice::screenBLWithHeight())
    , m_plateArray(plateArray)
{
    setObjectName(QStringLiteral("scrollContent"));
    setStyleSheet(QStringLiteral("#scrollContent { background: white; }"));
    // The first section's inner top margin, 20 points times the height factor.
    m_contentY = 20 * m_heightBL;
    createParkCodeTextfieldView();
    createParkCodeAndPlateForLine();
    createPlateView();
    createPlateAndTimeForLine();
    createParkTime();
    createParkTimeBottomLine();
    createFastParkMoneyView();
    createPayMoneyBtn();
}

void QuickParkContentView::placePayMoneyBtn(bool belowAmounts)
{
    // m_payBtnY is the top of the amount row. 20 points puts the button over that hidden row; 52
    // puts it under the row, which spans 16 to 42 points below m_payBtnY when the width factor is
    // 1. The view's height set in createPayMoneyBtn already leaves room for the lower place.
    payMoneyBtn->move(payMoneyBtn->x(), qRound(m_payBtnY + (belowAmounts ? 52 : 20) * m_scaleWidth));
}

// Both texts are HTML-escaped before going into the spans, so "<" or "&" from the server shows as
// is. The result is meant for a label in rich-text mode.
QString QuickParkContentView::moneyText(const QString& head, const QString& amount)
{
    const auto grey = [](const QString& text) {
        return QStringLiteral("<span style=\"color:#7f7f7f; font-size:12px;\">%1</span>").arg(text.toHtmlEscaped());
    };
    return grey(head) +
           QStringLiteral("<span style=\"color:#ff6600; font-size:20px;\">%1</span>").arg(amount.toHtmlEscaped()) +
           grey(QStringLiteral("元"));
}

// A grey strip across the view's current width at m_contentY. The caller decides how far
// m_contentY then moves, which need not equal the strip's height.
QWidget* QuickParkContentView::line(double height)
{
    auto* strip = new QWidget(this);
    strip->setStyleSheet(QStringLiteral("background: %1;").arg(kLineGrey));
    strip->setGeometry(QRectF(0, m_contentY, width(), height).toRect());
    return strip;
}

// The blue berth block starts at the view's top, not at m_contentY, and m_contentY (20 points) is
// used as the title's top inside it. The block's height is worked out first, so the text field can
// be sized inside it.
void QuickParkContentView::createParkCodeTextfieldView()
{
    const double W = m_width;
    const double w = m_scaleWidth;
    // Field height from the width. For a width of 375 with factor 1: (375 − 30) / 6 = 57.5.
    const double fieldHeight = (W - 30 * w) / 6;
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("berthBlock"));
    block->setStyleSheet(QStringLiteral("#berthBlock { background: %1; }").arg(kBlue));
    // With both factors 1 this is 54 + 57.5 = 111.5, which toRect rounds.
    const double blockHeight = (54 * m_heightBL + fieldHeight) * m_heightBL;
    block->setGeometry(QRectF(0, 0, W, blockHeight).toRect());

    QLabel* title = label(block, QStringLiteral("泊位编号"), 16, QStringLiteral("white"));
    title->adjustSize();
    // adjustSize gives the title its natural width, so the hint can start 5 points after it.
    title->setGeometry(QRectF(10 * w, m_contentY, title->width(), 20).toRect());
    const double hintX = 10 * w + title->width() + 5 * w;
    QLabel* hint = label(block, QStringLiteral("(请输入地面上标记的6位泊位数)"), 13, QStringLiteral("white"));
    hint->setGeometry(QRectF(hintX, m_contentY, W - 15 * w - hintX, 20).toRect());
    // Moves past the title row to the field's top: 20 + 14 + 16 = 50 with factor 1.
    m_contentY += 14 * w + 16;

    berthTextField = new QLineEdit(block);
    berthTextField->setObjectName(QStringLiteral("berthTextField"));
    berthTextField->setAlignment(Qt::AlignCenter);
    berthTextField->setFont(appFont(38, true));
    berthTextField->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: none; }"));
    berthTextField->setGeometry(QRectF(10 * w, m_contentY, W - 20 * w, fieldHeight).toRect());
    // The next section starts right under the blue block, whatever the field's own bottom is.
    m_contentY = blockHeight;
}

void QuickParkContentView::createParkCodeAndPlateForLine()
{
    line(10 * m_scaleWidth);
    m_contentY += 10 * m_scaleWidth;
}

void QuickParkContentView::createPlateView()
{
    const double W = m_width;
    const double w = m_scaleWidth;
    const double h = m_heightBL;
    // Kept so the screen can read where the plate block begins, for example to scroll to it.
    m_plateBlockTop = m_contentY;
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("plateBlock"));
    block->setGeometry(QRectF(0, m_contentY, W, 120 * h).toRect());

    double y = 10 * h;
    QLabel* ask = label(block, QStringLiteral("请选择支付方式"), 16, kTextGrey);
    ask->setGeometry(QRectF(10 * w, y, (W - 20 * w) / 2, 20 * h).toRect());
    QPushButton* modes = linkButton(block, QStringLiteral("查看购买方式说明>"));
    payStyleLink = modes;
    modes->setObjectName(QStringLiteral("viewPayStyle"));
    modes->setGeometry(QRectF(10 * w + (W - 20 * w) / 2, y, (W - 20 * w) / 2, 20 * h).toRect());

    // The pay-style row starts 30 points (times the height factor) below the block's top.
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
        // Automatic deduction starts with the red icon and the other two grey. The screen is left
        // to swap them when the choice changes.
        button->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(
            style.tag == AutoDeductionTag ? QStringLiteral("park/icon_red") : QStringLiteral("park/icon_gray")));
        button->setIconSize(QSize(14, 14));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                             " text-align: left; padding: 0px; }")
                                  .arg(kBlue));
        // The title runs 15 points beyond the button's right edge, as its negative inset has it.
        button->setGeometry(QRectF(x, y, 68 * w + 15 * w, 25 * h).toRect());
        // Filled in the order of styles[]: automatic deduction, pre-buy, post-pay.
        parkPayStyleButton.append(button);
        x += 68 * w;
    }

    y += 25 * h + 10 * h;
    // The label draws "选择车牌号▼" on blue; vipControl is a flat button with the same geometry on top
    // of it that takes the taps.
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
    vipControl = control;

    // QRect::right() is left + width − 1, hence the +1 to get the label's real right edge, then a
    // 5-point gap.
    const double x0 = vip->geometry().right() + 1 + 5 * w;
    // Seven boxes with six 2-point gaps take W − x0 − 6w, leaving a 6-point right margin. Example,
    // W 375, factor 1, x0 105: each box is (375 − 105 − 18) / 7 = 36 wide, and the last one ends
    // at 369.
    const double boxWidth = (W - x0 - 18 * w) / 7;
    for (int k = 0; k < 7; ++k)
        plateButtonArray.append(setPlateNumberView(QRectF(x0 + k * (boxWidth + 2 * w), y, boxWidth, 30 * h),
                                                   k < m_plateArray.size() ? m_plateArray.at(k) : QString(),
                                                   PlateBoxTag + k, block));
    // The block is a fixed 120 points tall (times the height factor), whatever its rows need.
    m_contentY += 120 * h;
}

QPushButton* QuickParkContentView::setPlateNumberView(const QRectF& frame, const QString& title, int tag,
                                                      QWidget* inView)
{
    // The box lets mouse events pass through to what lies under it, so it only shows its
    // character. Its object name counts 0 to 6 from the tag.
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
    // Underline tags are 1000 above the box tags, so the lines under boxes 2000 to 2006 carry 3000
    // to 3006. The underline sits on the box's bottom edge, 1 pixel high.
    platform::setTag(underline, tag + 1000);
    underline->setStyleSheet(QStringLiteral("background: %1;").arg(kTextGrey));
    underline->setGeometry(QRectF(frame.x(), frame.bottom(), frame.width(), 1).toRect());
    plateLabelArray.append(underline);
    return box;
}

void QuickParkContentView::createPlateAndTimeForLine()
{
    // The strip is 10 points tall, but m_contentY moves only 5. The hours title, drawn 10 points
    // further down, therefore starts below the strip.
    line(10 * m_scaleWidth);
    m_contentY += 5 * m_scaleWidth;
}

void QuickParkContentView::createParkTime()
{
    const double W = m_width;
    const double w = m_scaleWidth;
    QLabel* title = label(this, QStringLiteral("购买时长"), 16, kTextGrey);
    title->setGeometry(QRectF(10 * w, m_contentY + 10 * w, 120, 16).toRect());
    // Moves past the title: a 10-point gap, the 16-point title, and another 10-point gap.
    m_contentY += 10 * w + 16 + 10 * w;

    // The two steps and the label together span W − 40, because −10w twice cancels +20w. Example,
    // W 375, factor 1: each step is about 101.7 and the label about 131.7, running from x 20 to
    // 355.
    const double stepWidth = (W - 40) / 3 - 10 * w;
    const double labelWidth = (W - 40) / 3 + 20 * w;
    const QString stepStyle =
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; }"
                       "QPushButton:pressed, QPushButton:checked { background: %2; color: white; }")
            .arg(kLineGrey, kBlue);
    cutNumBtn = new QPushButton(QStringLiteral("-"), this);
    cutNumBtn->setObjectName(QStringLiteral("cutNumBtn"));
    cutNumBtn->setGeometry(QRectF(20 * w, m_contentY, stepWidth, 50 * w).toRect());
    // The disabled, hidden field holds the hour count, starting at "1". label_hour is placed over
    // the same rectangle and is what the user sees.
    textField_hour = new QLineEdit(QStringLiteral("1"), this);
    textField_hour->setObjectName(QStringLiteral("textField_hour"));
    platform::setTag(textField_hour, HourFieldTag);
    textField_hour->setEnabled(false);
    textField_hour->hide();
    textField_hour->setGeometry(QRectF(20 * w + stepWidth, m_contentY, labelWidth, 50 * w).toRect());
    label_hour = new QLabel(this);
    label_hour->setObjectName(QStringLiteral("label_hour"));
    platform::setTag(label_hour, HourLabelTag);
    label_hour->setTextFormat(Qt::PlainText);
    label_hour->setAlignment(Qt::AlignCenter);
    label_hour->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2;").arg(kBlue, kLineGrey));
    label_hour->setGeometry(textField_hour->geometry());
    addNumBtn = new QPushButton(QStringLiteral("+"), this);
    addNumBtn->setObjectName(QStringLiteral("addNumBtn"));
    addNumBtn->setGeometry(QRectF(20 * w + stepWidth + labelWidth, m_contentY, stepWidth, 50 * w).toRect());
    // Both steppers share the font, focus policy and style. In the style, pressed or checked turns
    // them blue with white text.
    for (QPushButton* b : {cutNumBtn.data(), addNumBtn.data()}) {
        b->setFont(appFont(30));
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(stepStyle);
    }

    // Over the stepper in the styles that buy no hours; it takes every touch.
    cover = new QWidget(this);
    cover->setObjectName(QStringLiteral("cover"));
    platform::setTag(cover, CoverTag);
    cover->setStyleSheet(QStringLiteral("background: rgba(211, 211, 211, 128);"));
    // Reaches 5 points (times the height factor) above and below the stepper row, across the full
    // width.
    cover->setGeometry(QRectF(0, m_contentY - 5 * m_heightBL, W, 50 * w + 10 * m_heightBL).toRect());

    QPushButton* rules = linkButton(this, QStringLiteral("查看收费规则>"));
    rulesLink = rules;
    rules->setObjectName(QStringLiteral("viewChargingRules"));
    const double rulesWidth = (W - 20 * w) / 2;
    // The rules link sits in the right half, 10 points under the stepper.
    rules->setGeometry(QRectF(W - 10 * w - rulesWidth, m_contentY + 50 * w + 10 * w, rulesWidth, 20).toRect());
    // Moves past the stepper (50), the gap and link (10 + 20) and a 10-point margin: 90 points
    // times the width factor.
    m_contentY += 50 * w + 40 * w;
}

void QuickParkContentView::createParkTimeBottomLine()
{
    line(5 * m_scaleWidth);
    m_contentY += 5 * m_scaleWidth;
}

void QuickParkContentView::createFastParkMoneyView()
{
    const double W = m_width;
    const double w = m_scaleWidth;
    const double half = (W - 20 * w) / 2;
    label_MebOverage = new QLabel(this);
    label_MebOverage->setObjectName(QStringLiteral("label_MebOverage"));
    // 18 points of row; the 20-point amount needs a little more to show whole.
    label_MebOverage->setGeometry(QRectF(10 * w, m_contentY + 20 * w - 4, half, 26).toRect());
    label_totalMoney = new QLabel(this);
    label_totalMoney->setObjectName(QStringLiteral("label_totalMoney"));
    label_totalMoney->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_totalMoney->setGeometry(QRectF(10 * w + half, m_contentY + 20 * w - 4, half, 26).toRect());
    // Both amount labels take rich text for moneyText's spans and start hidden.
    for (QLabel* l : {label_MebOverage.data(), label_totalMoney.data()}) {
        l->setTextFormat(Qt::RichText);
        l->hide();
    }
    // Kept but never shown: the unit price and the bought time.
    label_price = label(this, QString(), 14, kTextGrey);
    label_price->setObjectName(QStringLiteral("label_price"));
    label_price->hide();
    label_time = label(this, QString(), 14, kTextGrey);
    label_time->setObjectName(QStringLiteral("label_time"));
    label_time->hide();
}

void QuickParkContentView::createPayMoneyBtn()
{
    const double w = m_scaleWidth;
    payMoneyBtn = new QPushButton(QStringLiteral("确认支付"), this);
    payMoneyBtn->setObjectName(QStringLiteral("payMoneyBtn"));
    platform::setTag(payMoneyBtn, PayMoneyBtnTag);
    payMoneyBtn->setFont(appFont(17));
    payMoneyBtn->setFocusPolicy(Qt::NoFocus);
    payMoneyBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; border: none;"
                                              " border-radius: 3px; }")
                                   .arg(kBlue));
    // The view's height leaves room for the lower button place: base + 52 + 48 button height +
    // 20-point bottom margin. The button itself starts at the upper place, 20 points down.
    m_payBtnY = m_contentY;
    payMoneyBtn->setGeometry(QRectF(10 * w, m_payBtnY + 20 * w, m_width - 20 * w, 48 * w).toRect());
    resize(qRound(m_width), qRound(m_payBtnY + 52 * w + 48 * w + 20 * m_heightBL));
}
