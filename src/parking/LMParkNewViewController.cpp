// Quick park: berth code, bound plate, pay style and bought hours, then "确认支付" starts the stay.
// Opens the purchase-modes page, the charging-rules popup, the plate drop-down and the payment-password sheet.
#include "parking/LMParkNewViewController.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "parking/BerthRulePricing.h"
#include "parking/LMRuleInfoViewController.h"
#include "parking/PellTableViewSelect.h"
#include "parking/QuickParkContentView.h"
#include "parking/QuickParkPayment.h"
#include "platform/AlertController.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/PopupController.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "ui/LMWebViewController.h"
#include "ui/RequestProgress.h"
#include "ui/WSPaymentView.h"
#include "wallet/MebOverage.h"

namespace {

const QString kBadBerth = QStringLiteral("请正确输入泊位号");
const QString kNoBerth = QStringLiteral("请输入泊位号");
const QString kNoHoursLeft = QStringLiteral("今日已无可预买的时长");

// The second argument is 1 for bold and 0 otherwise.
QFont appFont(double size, bool bold = false)
{
    return LMTool::sharedServer().fontsCustomWithSize(size, bold ? 1 : 0);
}

// Splits a plate into one string per plate box; a seven-character plate gives seven entries.
QStringList characters(const QString& text)
{
    QStringList list;
    for (const QChar c : text)
        list.append(QString(c));
    return list;
}

} // namespace

// The payment helper is wired back to this screen by two callbacks: one re-enters
// payMoneyBtnAction, the other submits with the entered password.
LMParkNewViewController::LMParkNewViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
    , m_payment(
          this, this, [this] { payMoneyBtnAction(); }, [this](const QString& password) { submmit(password); })
{
    // Seven boxes, the first two prefilled and the other five empty, until requestPlate fills them
    // from the first bound plate.
    m_plateArray = {QStringLiteral("澜"), QStringLiteral("A"), QString(), QString(), QString(), QString(), QString()};
}

LMParkNewViewController::~LMParkNewViewController()
{
    // The strip is a child of the navigation bar, which outlives this screen, so it is not
    // destroyed with the screen's own children.
    delete m_barStrip;
    // The drop-down lives in this screen's view; nothing of it may outlive the screen.
    if (PellTableViewSelect::current() && isAncestorOf(PellTableViewSelect::current()))
        PellTableViewSelect::hiden();
}

void LMParkNewViewController::viewDidLoad()
{
    // The bar is shown before the base class sets up the screen.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setShowNaviBar(true);
    setTitle(QStringLiteral("快速泊车"));
    LMNaviBaseViewController::viewDidLoad();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    // Defaults before any berth is known: at most one hour, and automatic deduction as the pay
    // style.
    m_maxHour = 1;
    m_parkPayStype = AutoDeduction;

    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form is taller than the smallest screens: a thin bar over the right margin shows that it scrolls.
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 5px; background: transparent; margin: 0; }"
                       " QScrollBar::handle:vertical { background: #c8c8c8; border-radius: 2px; min-height: 30px; }"
                       " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // The scroll area starts at the current size; resizeEvent keeps it matching the window
    // afterwards.
    m_scrollView->setGeometry(rect());
    // The content view is built once with the current width and the plate boxes' characters.
    m_view = new QuickParkContentView(width(), m_plateArray);
    m_scrollView->setWidget(m_view);
    // The controls exist only once the content view is built, so the signals are connected here
    // and not in the constructor.
    connectControls();

    // Placeholder texts until a berth is priced.
    m_view->label_price->setText(QStringLiteral("0.0元/小时"));
    m_view->label_time->setText(QStringLiteral("1小时"));
    m_view->label_MebOverage->setText(
        QuickParkContentView::moneyText(QStringLiteral("应付金额："), QStringLiteral("0.0")));
    m_view->label_totalMoney->setText(QStringLiteral("0.0元"));
    setHourLabel(1);
    // updateFastParkPrice also refreshes the time label and then the amount label, so the labels
    // are filled in that order.
    updateFastParkPrice(QStringLiteral("0.0元/小时"));
    updateFastParkTime();

    // The balance and the bound plates are both requested at once, each with the progress
    // indicator.
    requestMoney();
    requestPlate();
    m_view->berthTextField->setFocus();
    // A tap on the content closes the keyboard; the controls keep their own taps.
    m_view->installEventFilter(this);
}

void LMParkNewViewController::connectControls()
{
    QuickParkContentView* v = m_view;
    // textEdited fires only for edits by the user, so the setText in parkCodeTextfieldChangeText
    // does not start a second lookup.
    connect(v->berthTextField, &QLineEdit::textEdited, this,
            [this] { parkCodeTextfieldChangeText(m_view->berthTextField); });
    connect(v->payStyleLink, &QPushButton::clicked, this, &LMParkNewViewController::viewPayStyle);
    // Each pay-style button passes itself, so swithPayStyle can read its tag and mark that
    // button's icon.
    for (const QPointer<QPushButton>& button : v->parkPayStyleButton) {
        QPushButton* b = button;
        connect(b, &QPushButton::clicked, this, [this, b] { swithPayStyle(b); });
    }
    connect(v->vipControl, &QPushButton::clicked, this, &LMParkNewViewController::vipClick);
    connect(v->cutNumBtn, &QPushButton::clicked, this, &LMParkNewViewController::cutNumBtnAction);
    connect(v->addNumBtn, &QPushButton::clicked, this, &LMParkNewViewController::addNumBtnAction);
    connect(v->rulesLink, &QPushButton::clicked, this, &LMParkNewViewController::viewChargingRules);
    // The pay button goes to getFreePass, which chooses between post-pay, deduction and pre-buy.
    connect(v->payMoneyBtn, &QPushButton::clicked, this, &LMParkNewViewController::getFreePass);
}

void LMParkNewViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    auto* navigation = navigationController();
    if (!navigation)
        return;
    navigation->setNavigationBarHidden(false, animated);
    // A strip in the bar's own blue over the bar's bottom line, for this screen only.
    QWidget* bar = navigation->navigationBar();
    // The strip is made only when none exists; viewWillDisappear deletes it, so each appearance
    // makes a new one.
    if (!m_barStrip) {
        m_barStrip = new QWidget(bar);
        m_barStrip->setObjectName(QStringLiteral("barStrip"));
        m_barStrip->setStyleSheet(QStringLiteral("background: #2da6ec;"));
    }
    // Placed over the bar's last pixel row on every appearance, using the bar's size at that
    // moment.
    m_barStrip->setGeometry(0, bar->height() - 1, bar->width(), 1);
    m_barStrip->show();
    // Raised so it stays above the bar's own children.
    m_barStrip->raise();
}

void LMParkNewViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    // The strip belongs to the bar, so it is removed whenever this screen leaves, not only when
    // the screen is destroyed.
    delete m_barStrip;
    hideKeyboard();
}

void LMParkNewViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    // The scroll area follows the window, whatever its size when the form was made.
    if (m_scrollView)
        m_scrollView->setGeometry(rect());
}

bool LMParkNewViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::MouseButtonPress)
        hideKeyboard();
    // The press is passed on and not consumed, so the content still receives it.
    return LMNaviBaseViewController::eventFilter(watched, event);
}

// ---- Berth ----

bool LMParkNewViewController::hasValidBerth() const
{
    // A missing view or field gives an empty text, which fails the size test below.
    const QString text = m_view && m_view->berthTextField ? m_view->berthTextField->text() : QString();
    // The field must hold six characters, equal to the code of the last answered lookup, and not
    // 000000. Editing one character after a lookup therefore makes the berth invalid until a new
    // answer arrives.
    return text.size() == 6 && m_berth && m_berthCode == text && text != QLatin1String("000000");
}

void LMParkNewViewController::parkCodeTextfieldChangeText(QLineEdit* field)
{
    // Nothing happens until the sixth character. A longer pasted text is cut to six and
    // upper-cased, so "ab12cd9" becomes "AB12CD"; the field then loses focus and the lookup
    // starts.
    if (field->text().size() <= 5)
        return;
    field->setText(field->text().left(6).toUpper());
    field->clearFocus();
    requestRule();
}

void LMParkNewViewController::requestRule()
{
    const QString code = m_view->berthTextField->text();
    // Any length other than six is refused before a request is sent.
    if (code.size() != 6) {
        toast(kBadBerth, 50);
        return;
    }
    // Only the latest query counts: an earlier answer arriving late is dropped with its handle.
    m_berthLookup = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/charge_rules/berth_price"),
        QJsonObject{{QStringLiteral("berthCode"), code}, {QStringLiteral("buyStatus"), QStringLiteral("0")}}, 0,
        [this, code](const QJsonValue& data, int, const QString&) {
            // The berth and its code are stored before the time check. It is the alert's action,
            // which empties the field, that makes hasValidBerth fail again.
            m_berth = Berth::initWithData(data.toObject());
            m_berthCode = code;
            // A missing, null or non-text entry time cannot be priced, and the hour limit and
            // first hour are left as they were.
            if (ValueText::isEmpty(m_berth->inBerthTime) || !m_berth->inBerthTime.isString()) {
                showAlert(QStringLiteral("驶入时间异常，请重新输入泊位号"));
                return;
            }
            // The limit must come first, because findFirstHour searches only up to m_maxHour.
            findHour();
            findFirstHour();
            // The list starts at the first hour that ends after now; a count already past it stays.
            if (m_firstHour && hourCount() < *m_firstHour)
                setHourCount(*m_firstHour);
            // Prices the count now shown, which is at least the first buyable hour; with no
            // buyable hour, setLayout clears the amount instead.
            setLayout(hourCount());
            if (m_parkPayStype == PreBuy)
                saidNoHoursLeft();
        },
        [this](const QString& explain) {
            // Only the server's refusal says the berth does not exist; a lookup that got no answer leaves
            // the berth and prices shown as they were and says what went wrong.
            if (LMServerDataRequest::failureIsRefusal())
                showAlert(QStringLiteral("您输入的泊位号不存在"));
            else
                toast(explain, 50);
        });
}

bool LMParkNewViewController::lookUpFieldsBerth()
{
    // A whole code without an answer is no wrong berth: its lookup is under way or got no answer. It is
    // asked for (again) with the indicator up; the driver sees its price before a tap pays for it.
    const QString code = m_view->berthTextField->text();
    // Returns false only for codes that can never be a berth, and getFreePass then shows the
    // wrong-berth toast.
    if (code.size() != 6 || code == QLatin1String("000000"))
        return false;
    // A lookup still under way is not restarted; the indicator attaches to it.
    if (!m_berthLookup.isActive())
        requestRule();
    RequestProgress::show(m_berthLookup);
    return true;
}

void LMParkNewViewController::showAlert(const QString& message)
{
    auto* alert = new platform::AlertController(QString(), message);
    // The alert's action may run after this screen is gone, so it holds a guarded pointer.
    QPointer<LMParkNewViewController> self(this);
    alert->addAction({QStringLiteral("我知道了"), platform::AlertAction::Style::Default, [self] {
                          // Emptying the field makes hasValidBerth false until a new code is
                          // looked up.
                          if (self)
                              self->emptyBerthCode();
                      }});
    presentViewController(alert, false);
}

void LMParkNewViewController::emptyBerthCode()
{
    m_view->berthTextField->setText(QString());
}

void LMParkNewViewController::setLayout(int hours)
{
    if (!m_berth)
        return;
    if (!m_firstHour) {
        // Nothing of today can be bought: nothing is priced or would be sent.
        m_endBillingTime.clear();
        m_totalMoneyFen = 0;
        updateFastParkMoney();
        return;
    }
    // Prices hours whole hours from the berth's entry time, using the device clock and its time
    // zone.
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
    // These values are the ones submmit later sends, so what is sent matches what is shown.
    m_startBillingTime = result.startBillingTime;
    m_endBillingTime = result.endBillingTime;
    m_totalMoneyFen = result.amountFen;
    m_unitPriceFen = result.unitPriceFen;
    updateFastParkPrice(Money::text(result.unitPriceFen) + QStringLiteral("元/小时"));
    updateFastParkMoney();
}

void LMParkNewViewController::findHour()
{
    // Counts the whole hours from entry that still fit before the end of today. If the entry time
    // does not read, m_maxHour keeps its old value.
    if (m_berth)
        m_maxHour = BerthRulePricing::hourLimit(m_berth->inBerthTime.toString(), m_maxHour, platform::Clock::now());
}

void LMParkNewViewController::findFirstHour()
{
    // Starts at 1 so a screen without a berth still allows the first hour. With a berth it becomes
    // the first hour that leaves after now, or none when no hour up to m_maxHour does.
    m_firstHour = 1;
    if (m_berth)
        m_firstHour = BerthRulePricing::firstBuyableHour(*m_berth, m_maxHour, platform::Clock::now());
}

bool LMParkNewViewController::saidNoHoursLeft()
{
    // Speaks only when a valid berth has no buyable hour, and returns whether it did so that
    // callers can stop.
    if (m_firstHour || !hasValidBerth())
        return false;
    toast(kNoHoursLeft, 50);
    return true;
}

// ---- Plates ----

void LMParkNewViewController::requestPlate()
{
    m_plateList = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/plate/list"), QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, 0,
        [this](const QJsonValue& data, int, const QString&) {
            // Rebuilt on every answer. Title 0 is the empty choice, so each plate's title sits one
            // place after its plate.
            m_downPlateArray.clear();
            m_downTitlePlateArray.clear();
            m_downTitlePlateArray.append(QStringLiteral("空"));
            for (const QJsonValue& row : data.toArray()) {
                const QString plate = ValueText::text(row.toObject().value(QStringLiteral("plate")));
                // Rows that are not objects, or whose plate is empty, are skipped.
                if (!row.isObject() || ValueText::isEmpty(plate))
                    continue;
                // A dot goes after the first two characters for display, so "AB12345" becomes
                // "AB·12345"; chooseButton removes the dot again.
                const QString content = plate.size() > 2 ? plate.left(2) + QStringLiteral("·") + plate.mid(2) : plate;
                m_downPlateArray.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("1")},
                                                    {QStringLiteral("plate"), plate},
                                                    {QStringLiteral("content"), content}});
                m_downTitlePlateArray.append(content);
            }
            // The first bound plate fills the boxes.
            if (!m_downPlateArray.isEmpty())
                showPlate(characters(m_downPlateArray.first().value(QStringLiteral("plate")).toString()));
        },
        [this](const QString& explain) { toast(explain, 50); });
    RequestProgress::show(m_plateList);
}

void LMParkNewViewController::showPlate(const QStringList& chars)
{
    // A short plate fills the boxes from the left; a long one shows its first seven and is sent as "".
    m_plateArray = chars;
    // Boxes past the end of the list are cleared, and a missing button is skipped.
    for (int k = 0; k < m_view->plateButtonArray.size(); ++k) {
        if (m_view->plateButtonArray.at(k))
            m_view->plateButtonArray.at(k)->setText(k < chars.size() ? chars.at(k) : QString());
    }
}

void LMParkNewViewController::vipClick()
{
    // Any plate answer adds the empty choice, so this refusal shows only before the first answer.
    if (m_downTitlePlateArray.isEmpty()) {
        toast(QStringLiteral("请先绑定车牌号"), 50);
        return;
    }
    const QRect control = m_view->vipControl->geometry();
    // At most five rows tall. Three plates plus the empty choice give four rows.
    const int height =
        qMin(int(m_downTitlePlateArray.size()) * PellTableViewSelect::rowHeight, 5 * PellTableViewSelect::rowHeight);
    // Placed just below the control, shifted by where the plate block sits inside the content
    // view.
    const QRect frame(control.left(), qRound(control.top() + control.height() + m_view->plateBlockTop()), 120, height);
    QPointer<LMParkNewViewController> self(this);
    PellTableViewSelect::addPellTableViewSelectWithWindowFrame(
        frame, m_downTitlePlateArray, m_view,
        [self](qint64 index) {
            // Index 0 is the empty choice and clears the boxes; any other index picks that plate.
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
    // Titles of five characters or fewer are ignored, and this includes the empty choice.
    if (title.size() <= 5)
        return;
    showPlate(characters(QString(title).remove(QStringLiteral("·"))));
}

void LMParkNewViewController::deletePlate()
{
    // Seven empty strings clear every box.
    showPlate(QStringList(7, QString()));
}

// ---- Pay style, hours, amounts ----

void LMParkNewViewController::swithPayStyle(QPushButton* button)
{
    const int tag = platform::tag(button);
    // Any tag other than the pre-buy and post-pay tags selects automatic deduction.
    m_parkPayStype = tag == PreBuyTag ? PreBuy : (tag == PostPayTag ? PostPay : AutoDeduction);
    const bool preBuy = m_parkPayStype == PreBuy;
    // Only pre-buy shows the amount labels; the cover is shown for the other styles.
    m_view->label_MebOverage->setVisible(preBuy);
    m_view->label_totalMoney->setVisible(preBuy);
    m_view->cover->setVisible(!preBuy);
    m_view->placePayMoneyBtn(preBuy);
    // The tapped button gets the red icon and every other button the gray one.
    for (const QPointer<QPushButton>& b : m_view->parkPayStyleButton) {
        b->setIcon(LMTool::sharedServer().getImageFromTBBundleWithImageName(
            b == button ? QStringLiteral("park/icon_red") : QStringLiteral("park/icon_gray")));
    }
    if (preBuy)
        saidNoHoursLeft();
}

int LMParkNewViewController::hourCount() const
{
    // The hour count is read back from the field's text each time; nothing else stores it.
    return ValueText::intValue(m_view->textField_hour->text());
}

float LMParkNewViewController::getFastParkTime() const
{
    // Converts to minutes and back, so the result equals hourCount as a float.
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
    // m_firstHour is set here, because saidNoHoursLeft returned false while the berth is valid.
    // The count never goes below it: with a first hour of 3 and a count of 3, a tap does nothing.
    if (saidNoHoursLeft() || n <= *m_firstHour)
        return;
    // The field is set before pricing so that the labels read the new count.
    setHourCount(n - 1);
    setLayout(n - 1);
}

void LMParkNewViewController::addNumBtnAction()
{
    const int n = hourCount();
    if (!hasValidBerth()) {
        toast(kNoBerth, 50);
        return;
    }
    if (saidNoHoursLeft())
        return;
    // m_maxHour caps the count: with 5 hours left today, a count of 5 refuses any more.
    if (n >= m_maxHour) {
        toast(QStringLiteral("您购买的时长已到达封顶收费时长，请勿再次点击"), 50);
        return;
    }
    setHourCount(n + 1);
    setLayout(n + 1);
}

void LMParkNewViewController::setHourCount(int hours)
{
    m_view->textField_hour->setText(QString::number(hours));
    setHourLabel(hours);
}

void LMParkNewViewController::setHourLabel(unsigned long hours)
{
    m_view->label_hour->setFont(appFont(26));
    m_view->label_hour->setText(QString::number(hours) + QStringLiteral(" 小时"));
}

void LMParkNewViewController::updateFastParkPrice(const QString& text)
{
    m_view->label_price->setText(text);
    m_view->label_price->adjustSize();
    // The width fits the text, but the height is fixed at 14.
    m_view->label_price->resize(m_view->label_price->width(), 14);
    updateFastParkTime();
}

void LMParkNewViewController::updateFastParkTime()
{
    // Reads the count from the field, so it must run after setHourCount.
    m_view->label_time->setText(QString::number(hourCount()) + QStringLiteral("小时"));
    updateFastParkMoney();
}

void LMParkNewViewController::updateFastParkMoney()
{
    m_view->label_totalMoney->setText(
        QuickParkContentView::moneyText(QStringLiteral("应付金额："), Money::text(m_totalMoneyFen)));
}

void LMParkNewViewController::requestMoney()
{
    m_balance = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/detail_money"),
        QJsonObject{{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}}, 0,
        [this](const QJsonValue& data, int, const QString&) {
            const MebOverage balance = MebOverage::initWithData(data.toObject());
            // The balance goes into label_MebOverage, which viewDidLoad first filled with the
            // amount-due placeholder.
            m_view->label_MebOverage->setText(
                QuickParkContentView::moneyText(QStringLiteral("账户金额："), ValueText::text(balance.overageprice)));
        },
        [this](const QString& explain) { toast(explain, 50); });
    RequestProgress::show(m_balance);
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
    // Needs the looked-up berth, since the popup lists that berth's rules.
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
    if (m_view->berthTextField)
        m_view->berthTextField->clearFocus();
    // Also removes the payment sheet, so a tap on the content or leaving the screen closes it.
    m_payment.removeSheet();
}

void LMParkNewViewController::toast(const QString& text, double raise)
{
    LMTool::sharedServer().showNSStringWithContentView(view(), text, raise);
}

// ---- Payment ----

void LMParkNewViewController::getFreePass()
{
    // One attempt at a time, as on the order detail and the renewal: from the tap until the answer, the
    // sheet's close or a failure, a tap starts nothing and leaves the sheet that is up as it is.
    if (isSummit())
        return;
    hideKeyboard();
    // The plate comes from the boxes as plateSent turns them into text.
    const QString plate = QuickParkPayment::plateSent(m_plateArray);
    // Without a valid berth, a whole code starts a lookup with the indicator, and anything else is
    // called a wrong code.
    if (!hasValidBerth()) {
        if (!lookUpFieldsBerth())
            toast(kBadBerth, 50);
        return;
    }
    const QString code = m_view->berthTextField->text();
    // Post-pay and deduction start the stay at once, with no password and no hour count.
    if (m_parkPayStype == PostPay) {
        postpaid(code, plate);
        return;
    }
    if (m_parkPayStype == AutoDeduction) {
        deduction(code, plate);
        return;
    }
    // Only pre-buy needs a buyable hour; it goes through the payment helper, which calls back into
    // payMoneyBtnAction.
    if (saidNoHoursLeft())
        return;
    m_payment.getFreePass();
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
    if (isSummit())
        return;
    // The post-pay toast outlives this screen, which closes.
    QPointer<platform::Window> keyWindow = platform::Window::keyWindow();
    m_stay = LMServerDataRequest::shared().requestWithMethod(
        method, QuickParkPayment::startBody(LMLocalDataGet::shared().account(), plate, berthCode), 1,
        [this, automatic, keyWindow](const QJsonValue&, int, const QString&) {
            // Post-pay shows a toast and closes the screen at once; deduction waits until the
            // driver confirms the alert.
            if (!automatic) {
                LMTool::sharedServer().showNSStringWithContentView(keyWindow, QStringLiteral("购买成功"), 30);
                returnBtnAction();
                return;
            }
            auto* alert = new platform::AlertController(QString(), QStringLiteral("自动付费成功"));
            QPointer<LMParkNewViewController> self(this);
            alert->addAction({QStringLiteral("确定"), platform::AlertAction::Style::Default, [self] {
                                  if (self)
                                      self->returnBtnAction();
                              }});
            presentViewController(alert, false);
        },
        [this](const QString& explain) { toast(explain, 30); });
    RequestProgress::show(m_stay);
}

void LMParkNewViewController::payMoneyBtnAction()
{
    // The berth may have changed while the state was fetched.
    if (!hasValidBerth() || !m_payment.payPass()) {
        toast(kBadBerth, 50);
        return;
    }
    // A password sheet that is already showing is left as it is.
    if (passView() && passView()->isShowing())
        return;
    m_payment.payMoneyBtnAction(m_totalMoneyFen);
}

void LMParkNewViewController::didTappedConfirmButton(QAbstractButton*, const QString& paymentPassword)
{
    hideKeyboard();
    m_payment.didTappedConfirmButton(paymentPassword);
}

void LMParkNewViewController::submmit(const QString& password)
{
    if (isSummit())
        return;
    // Checked again at submit, since the field can change while the sheet is up.
    if (!hasValidBerth() || !m_payment.payPass()) {
        toast(kBadBerth, 50);
        return;
    }
    QuickParkPayment::PreBuy preBuy;
    preBuy.account = LMLocalDataGet::shared().account();
    preBuy.plate = QuickParkPayment::plateSent(m_plateArray);
    preBuy.berthCode = m_view->berthTextField->text();
    // The amount, hours and billing times are those last priced by setLayout for this count.
    preBuy.totalFen = m_totalMoneyFen;
    preBuy.hours = hourCount();
    preBuy.startBillingTime = m_startBillingTime;
    preBuy.endBillingTime = m_endBillingTime;
    preBuy.payPsw = password;
    // Whether the password may be skipped comes from the fetched payment state.
    preBuy.isFreePsw = m_payment.payPass()->isFreePassword;
    // The success toast outlives this screen, which closes.
    QPointer<platform::Window> keyWindow = platform::Window::keyWindow();
    m_payment.send(
        QStringLiteral("/prepay/prebuy"), QuickParkPayment::preBuyBody(preBuy),
        [this, keyWindow](const QJsonValue&) {
            hideKeyboard();
            LMTool::sharedServer().showNSStringWithContentView(keyWindow, QStringLiteral("预买成功"), 50);
            returnBtnAction();
        },
        [keyWindow](const QString& explain) {
            LMTool::sharedServer().showNSStringWithContentView(keyWindow, explain, 50);
        });
}
