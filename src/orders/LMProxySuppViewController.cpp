// The proxy arrears page of the arrears container: finds the arrears of a phone number or a plate and pays
// the ticked ones from the user's balance. Opens nothing (the plate keyboards and the password sheet come up
// over it).
#include "orders/LMProxySuppViewController.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/Config.h"
#include "platform/NotificationCenter.h"
#include "platform/SoftKeyboard.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "services/ValueText.h"

namespace {

constexpr int kPhoneLength = 11;
const QString kWhiteLine = QStringLiteral("background: white;");
const QString kRedLine = QStringLiteral("background: red;");

} // namespace

// Seven plate slots, one per key. The province and the letter come preset; the other five start
// empty and must all be filled before a plate search passes.
LMProxySuppViewController::LMProxySuppViewController(QWidget* parent)
    : LMArrearsSuppPage(parent)
    , m_plateArray{QStringLiteral("澜"), QStringLiteral("A"), QString(), QString(), QString(), QString(), QString()}
{
    setObjectName(QStringLiteral("proxySupp"));
}

void LMProxySuppViewController::viewDidLoad()
{
    LMArrearsSuppPage::viewDidLoad();
    initView();
    // No list is requested on load: it stays empty until a number or plate is searched.
    observe(QStringLiteral("reloadProxy"), [this] { reloadData(); });
}

void LMProxySuppViewController::initView()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LMProxySuppViewController { background: rgb(45, 166, 236); }"));
    const double w = LMDevice::screenBLWithWidth();
    const double h = LMDevice::screenBLWithHeight();
    const int W = width();

    m_textFiled = new QLineEdit(this);
    m_textFiled->setObjectName(QStringLiteral("textFiled"));
    m_textFiled->setGeometry(qRound(20 * w), qRound(15 * h), W - 140, qRound(30 * h));
    m_textFiled->setPlaceholderText(QStringLiteral("手机号"));
    m_textFiled->setInputMethodHints(Qt::ImhDigitsOnly);
    m_textFiled->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(219, 217, 216); color: white;"
                                              " background: transparent; padding-left: 4px; }"));
    // textEdited fires only on the user's edits, not on setText, so the clean-up in
    // textFieldChangeTextAction does not trigger itself again.
    connect(m_textFiled, &QLineEdit::textEdited, this, [this] { textFieldChangeTextAction(); });
    connect(m_textFiled, &QLineEdit::returnPressed, this, [this] { done(); });
    m_textFiled->installEventFilter(this);
    addToolbar();

    // Seven keys and six 5w gaps span W - 140 - 5w, about the phone field's width. For example, W
    // = 385 and w = 1 give keys of 30 pixels.
    const int keyWidth = qRound((W - 140 - 35 * w) / 7);
    for (int i = 0; i < 7; ++i) {
        const int x = qRound(20 * w + i * (keyWidth + 5 * w));
        auto* key = new QPushButton(m_plateArray.at(i), this);
        key->setObjectName(QStringLiteral("plateKey%1").arg(i));
        // Keys carry tags counting from kFirstKey and their underlines from 3000, so plateButton
        // and plateLine map a tag back to its slot by subtraction.
        platform::setTag(key, kFirstKey + i);
        key->setGeometry(x, 15, keyWidth, qRound(30 * h));
        key->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 1));
        key->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent; }"));
        connect(key, &QPushButton::clicked, this, [this, i] { plateButtonClick(kFirstKey + i); });
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("plateLine%1").arg(i));
        platform::setTag(line, 3000 + i);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(kWhiteLine);
        line->setGeometry(x, key->geometry().bottom() + 1, keyWidth, 1);
        m_plateButtonArray.append(key);
        m_plateLabelArray.append(line);
    }
    // The page opens in phone mode, so the plate keys and lines start hidden.
    setHiddenButton(true);

    m_menu = new DMDropDownMenu(QRect(m_textFiled->geometry().right() + 1, qRound(15 * h), 100, qRound(30 * h)), this);
    m_menu->setObjectName(QStringLiteral("menu"));
    m_menu->setListArray({QStringLiteral("手机号"), QStringLiteral("车牌号")});
    m_menu->setDelegate(this);

    const double bar = 80 * h;
    const QRect table(0, qRound(60 * h), W, qRound(height() - 140 * h));
    auto* foot = new QWidget(this);
    foot->setGeometry(0, table.bottom() + 1, W, qRound(bar));
    initList(table, foot, QStringLiteral("确认代交"));
    tableView()->viewport()->installEventFilter(this);
    QPushButton* all = selectAllBtn();
    all->move(qRound(10 * w), qRound(5 * h));
    auto* label = foot->findChild<QLabel*>(QStringLiteral("selectAllLabel"));
    label->setGeometry(all->geometry().right() + 1 + qRound(3 * w), qRound(5 * h), 50, all->height());
    totalLabel()->setGeometry(qRound(W - 160 * w), qRound(5 * h), qRound(150 * w), qRound(20 * h));
    totalLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    payBtn()->setGeometry(qRound(10 * w), totalLabel()->geometry().bottom() + 1 + qRound(10 * h), qRound(W - 20 * w),
                          qRound(35 * h));
    // Raised last so the menu stacks above the list and the foot made after it.
    m_menu->raise();
}

void LMProxySuppViewController::addToolbar()
{
    // The number pad's "完成" bar: up while the field is being edited.
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setAttribute(Qt::WA_StyledBackground);
    m_toolbar->setStyleSheet(QStringLiteral("#toolbar { background: rgb(211, 211, 211); }"));
    m_toolbar->setGeometry(0, 0, width(), 35);
    auto* doneBtn = new QPushButton(QStringLiteral("完成"), m_toolbar);
    doneBtn->setObjectName(QStringLiteral("doneBtn"));
    doneBtn->setFlat(true);
    doneBtn->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0, 122, 255); border: none; }"));
    doneBtn->setGeometry(width() - 70, 0, 60, 35);
    doneBtn->setFocusPolicy(Qt::NoFocus);
    connect(doneBtn, &QPushButton::clicked, this, [this] { done(); });
    // Hidden until the field takes focus; eventFilter then moves it and shows it.
    m_toolbar->hide();
}

bool LMProxySuppViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_textFiled && m_toolbar) {
        // The bar sits on the phone's number pad; with the desktop keyboard there is none to sit on.
        if (event->type() == QEvent::FocusIn && platform::Config::shared().softKeyboard()) {
            // Placed just above the soft keyboard: 35 pixels tall and ending keyboardHeight above
            // the page's bottom.
            m_toolbar->move(0, height() - 35 - platform::SoftKeyboard::keyboardHeight);
            m_toolbar->show();
            m_toolbar->raise();
        } else if (event->type() == QEvent::FocusOut) {
            m_toolbar->hide();
        }
    }
    // A tap on the list closes the keyboards; the list still gets the tap.
    if (tableView() && watched == tableView()->viewport() && event->type() == QEvent::MouseButtonPress)
        hideKeyboard();
    // The base filter's answer is returned, so this filter itself never stops an event.
    return LMArrearsSuppPage::eventFilter(watched, event);
}

void LMProxySuppViewController::mousePressEvent(QMouseEvent* event)
{
    // A tap on the page's own background drops the field's focus, which also hides the toolbar
    // through the FocusOut branch in eventFilter.
    if (m_textFiled)
        m_textFiled->clearFocus();
    LMArrearsSuppPage::mousePressEvent(event);
}

QPushButton* LMProxySuppViewController::plateButton(int tag) const
{
    const int index = tag - kFirstKey;
    // Tags outside the seven slots give null.
    return index >= 0 && index < m_plateButtonArray.size() ? m_plateButtonArray.at(index) : nullptr;
}

QWidget* LMProxySuppViewController::plateLine(int tag) const
{
    const int index = tag - 3000;
    return index >= 0 && index < m_plateLabelArray.size() ? m_plateLabelArray.at(index) : nullptr;
}

// Index 0 is phone search; any other index is plate search. Switching hides both keyboards and the
// password sheet but keeps the rows already shown.
void LMProxySuppViewController::selectIndex(int index, DMDropDownMenu*)
{
    m_selectIndex = index;
    setHiddenButton(index == 0);
    m_textFiled->setVisible(index == 0);
    hideKeyboard();
}

void LMProxySuppViewController::setHiddenButton(bool hidden)
{
    for (QPushButton* key : std::as_const(m_plateButtonArray))
        key->setVisible(!hidden);
    for (QWidget* line : std::as_const(m_plateLabelArray))
        line->setVisible(!hidden);
}

void LMProxySuppViewController::textFieldChangeTextAction()
{
    // Only digits reach the field, typed or pasted; the check judges the whole number.
    const QString text = m_textFiled->text();
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits != text)
        m_textFiled->setText(digits);
    // Example: pasting "123 4567 89012" leaves 12 digits, which are cut to "12345678901" and
    // searched at once.
    if (digits.size() >= kPhoneLength) {
        m_textFiled->setText(digits.left(kPhoneLength));
        done();
    }
}

void LMProxySuppViewController::setTransition(int tag, bool isEmpty)
{
    // Only the slot whose tag matches gets a red underline. isEmpty, or a tag that matches no slot
    // such as 0, turns them all white.
    for (int i = 0; i < m_plateLabelArray.size(); ++i)
        m_plateLabelArray.at(i)->setStyleSheet(!isEmpty && kFirstKey + i == tag ? kRedLine : kWhiteLine);
}

void LMProxySuppViewController::plateButtonClick(int tag)
{
    if (m_textFiled)
        m_textFiled->clearFocus();
    setTransition(tag, false);
    // The first tap opens a keyboard: the province panel for the first slot, the letter panel for
    // any other.
    if (!m_paymentView) {
        m_paymentView = WSPaymentView::initWithInfo(
            tag == kFirstKey ? WSPaymentViewModeProvince : WSPaymentViewModeLetters, this, tag);
        m_paymentView->setDelegate(this);
        m_paymentView->show();
        return;
    }
    // With a keyboard already up, it retargets to the tapped slot. It switches panel only when
    // moving between the first slot and the others.
    const int current = m_paymentView->buttonTag();
    if (tag == kFirstKey) {
        m_paymentView->setButtonTag(kFirstKey);
        if (current != kFirstKey)
            m_paymentView->showOther(false);
    } else {
        m_paymentView->setButtonTag(tag);
        if (current == kFirstKey)
            m_paymentView->showOther(true);
    }
}

void LMProxySuppViewController::didTapButton(const QString& text, int tag)
{
    QPushButton* key = plateButton(tag);
    if (!key)
        return;
    key->setText(text);
    m_plateArray[tag - kFirstKey] = text;
    // Filling the last slot ends the entry and searches at once.
    if (tag == kLastKey) {
        done();
        return;
    }
    // Otherwise the red line and the keyboard move on to the next slot; after the province, the
    // keyboard turns to letters.
    setTransition(tag + 1, false);
    if (m_paymentView) {
        m_paymentView->setButtonTag(tag + 1);
        if (tag == kFirstKey)
            m_paymentView->showOther(true);
    }
}

void LMProxySuppViewController::didTapBackspace(int tag)
{
    // The slot before the red line is cleared and the line goes back to it; the province has none before it.
    if (tag <= kFirstKey || tag > kLastKey || !m_paymentView)
        return;
    const int cleared = tag - 1;
    plateButton(cleared)->setText(QString());
    m_plateArray[cleared - kFirstKey].clear();
    setTransition(cleared, false);
    m_paymentView->moveToSlot(cleared, kFirstKey);
}

void LMProxySuppViewController::didCloseKeyboards()
{
    // The keyboard closed itself, so only the pointer and the red line are reset here.
    if (m_paymentView) {
        m_paymentView->deleteLater();
        m_paymentView = nullptr;
    }
    setTransition(0, true);
}

void LMProxySuppViewController::hideKeyboard()
{
    if (m_textFiled)
        m_textFiled->clearFocus();
    // Dismissed at once, then freed after the current event has been handled.
    if (m_paymentView) {
        m_paymentView->dismiss();
        m_paymentView->deleteLater();
        m_paymentView = nullptr;
    }
    // A password sheet closed here ends its attempt; a lookup under way is left to finish.
    if (passView() && passView()->isShowing())
        didTappedColseButton(nullptr);
    if (passView())
        passView()->dismiss();
    setTransition(0, true);
}

void LMProxySuppViewController::done()
{
    hideKeyboard();
    // Every search starts again from the first page, with up to kPageSize rows.
    requestList(0, kPageSize);
}

void LMProxySuppViewController::emptyList(const QString& message)
{
    m_search.cancel(); // the input that replaced a search under way is what the list shows
    setRows({});
    toast(message);
}

void LMProxySuppViewController::requestList(int page, int pagesize)
{
    // Each search keeps its own kind and code: the rows are marked from the search that found them.
    const bool byPlate = m_selectIndex != 0;
    QString code;
    QJsonObject params{{QStringLiteral("draw"), QStringLiteral("0")},
                       {QStringLiteral("start"), QString::number(page)},
                       {QStringLiteral("length"), QString::number(pagesize)}};
    if (!byPlate) {
        code = m_textFiled->text();
        // A number that fails checkPhoneNumber clears the list and shows a toast instead of
        // sending a request.
        if (!LMTool::sharedServer().checkPhoneNumber(code))
            return emptyList(QStringLiteral("请正确输入11位手机号码！"));
        params.insert(QStringLiteral("usercode"), code);
    } else {
        code = m_plateArray.join(QString());
        // The seven slots joined must make seven characters, so an empty slot fails this check.
        if (code.size() != 7)
            return emptyList(QStringLiteral("请正确选择车牌号"));
        params.insert(QStringLiteral("plate"), code);
    }
    // Only the latest search fills the list: an earlier one answered after it would show another
    // number's or plate's orders.
    auto found = [this, byPlate, code](QList<ArrearsModel> rows) {
        // byPlate and code were captured by value, so a mode switch or new input before the answer
        // does not change how these rows are marked.
        for (ArrearsModel& row : rows) {
            row.setIsPlate(byPlate);
            row.setCode(code);
        }
        setRows(std::move(rows));
        // The toast reports no arrears when the selection counts none after the rows are set.
        if (selection().count() == 0)
            toast(QStringLiteral("不存在欠费记录"));
    };
    m_search = requestRecordList(params, std::move(found), [this](const QString& explain) { toast(explain); });
}

void LMProxySuppViewController::reloadData()
{
    // It reloads only while rows are shown and the first row's userid matches the signed-in user's
    // id; in every other case the list stays as it is.
    if (selection().count() == 0)
        return;
    const std::shared_ptr<LMUserInfo> user = LMLocalDataGet::shared().userInfo();
    const QJsonValue userid = selection().row(0).userid;
    if (user && !ValueText::isEmpty(userid) && ValueText::text(userid) == ValueText::text(user->userId))
        requestList(0, kPageSize);
}

QJsonObject LMProxySuppViewController::paymentBody(const QString& password) const
{
    return selection().paymentBody(ArrearsSelection::Payer::Proxy, LMLocalDataGet::shared().account(), password);
}

QString LMProxySuppViewController::nothingTickedAtSubmission() const
{
    return QStringLiteral("请先选择代交记录");
}

void LMProxySuppViewController::paid()
{
    // The own page is told to reload, and this page repeats its search with the current input.
    platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("reloadPersonal"));
    requestList(0, kPageSize);
}
