// The password-free limit: switching password-free payment off, choosing an offered limit or entering
// one's own, each limit confirmed with the payment password in an alert. Opens no screen.
#include "wallet/LMPersonalFreeViewController.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

#include "platform/AlertController.h"
#include "platform/Animation.h"
#include "platform/NavigationController.h"
#include "platform/Switch.h"
#include "platform/Transition.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/ValueText.h"
#include "ui/LMAccountScreens.h"
#include "ui/RequestProgress.h"
#include "wallet/LMPersonalFreeTableView.h"
#include "wallet/LMPersonalSetPassBase.h"

namespace {

// Button titles double as their identity: alertButtonTapped compares the tapped title with kOk, so
// this text is both the label and the test.
const QString kOk = QStringLiteral("确定");
const QString kCancel = QStringLiteral("取消");
// Shown after a close succeeds, whether the switch or the "0" limit row started it.
const QString kClosed = QStringLiteral("关闭免密支付成功！");

// A custom limit is whole yuan typed on the number pad: ASCII digits, not all zero. Read digit by
// digit, so no length overflows anything; the text is sent as typed ("007" stays "007").
bool isCustomAmount(const QString& text)
{
    // Compared with ASCII bounds rather than QChar::isDigit, so digits of other scripts are
    // refused. Examples: "" and "000" fail, "12a" fails, and "050" passes and is sent as "050".
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), digit) &&
           std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u'0'; });
}

} // namespace

LMPersonalFreeViewController::LMPersonalFreeViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// Walks the text once. "  -007yes" skips the spaces, sign and zeros, stops at 'y' and gives true.
// "0", "+000" and "" run out of characters and give false. "Nope" stops at 'N' and gives false,
// and "10" stops at '1' and gives true.
bool LMPersonalFreeViewController::textBoolValue(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

void LMPersonalFreeViewController::viewDidLoad()
{
    // Hidden because setShowNaviBar draws this screen's own bar. The convenient-payment screen
    // shows the platform bar on each of its appearances, so viewWillAppear hides it again.
    if (navigationController())
        navigationController()->setNavigationBarHidden(true, true);
    setShowNaviBar(true);
    setTitle(QStringLiteral("免密金额"));
    LMNaviBaseViewController::viewDidLoad();
    LMAccountScreens::setBackground(this, QStringLiteral("f4f4f4"));
    // f, the width factor, scales everything below; rows are 48f high to match the table's own row
    // height.
    m_scaleWidth = LMDevice::screenBLWithWidth();
    m_cellHeight = 48 * m_scaleWidth;
    // The list starts under the status bar and the drawn title bar.
    m_contentY = statusHeight() + naviBarHeight();
    // The requests below read both values, so they are set before the table or any request is
    // made.
    m_lookupName = QStringLiteral("MEB_OVERAGE_FREE_SECRET_VALUE");
    m_userCode = LMLocalDataGet::shared().account();
    // The table is made first so the limits' answer has a table to reload. Keyboard callbacks stay
    // registered until viewWillDisappear removes them.
    createContentTableView();
    getFreePayPassArray();
    LMAccountScreens::observeKeyboard(
        this, true, [this](double height) { keyboardWillShow(height); }, [this] { keyboardWillHide(); });
}

void LMPersonalFreeViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The user's state is fetched on every appearance, while the offered limits are fetched once,
    // in viewDidLoad.
    loadData();
    if (navigationController())
        navigationController()->setNavigationBarHidden(true, true);
}

void LMPersonalFreeViewController::viewWillDisappear(bool animated)
{
    LMNaviBaseViewController::viewWillDisappear(animated);
    LMAccountScreens::observeKeyboard(this, false, {}, {});
}

void LMPersonalFreeViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    // The screen grows while the bar above slides away: the list goes on filling it down to the bottom
    // (or to the keyboard, which sets its height itself).
    if (!m_keyboardIsShowing)
        fillToBottom();
}

void LMPersonalFreeViewController::fillToBottom()
{
    // Keeps x, y and width and changes only the height. Example: a 700-high screen with m_contentY
    // 64 gives 636; a screen shorter than m_contentY gives 0, not a negative height.
    if (!m_contentTableView)
        return;
    const QRect frame = m_contentTableView->geometry();
    m_contentTableView->setGeometry(frame.x(), frame.y(), frame.width(), qMax(0, qRound(height() - m_contentY)));
}

void LMPersonalFreeViewController::createContentTableView()
{
    const double f = m_scaleWidth;
    m_contentTableView = new LMPersonalFreeTableView(f, this);
    // Spans the full width from m_contentY down; fillToBottom and the keyboard handlers later
    // change only its height.
    m_contentTableView->setGeometry(QRectF(0, m_contentY, width(), height() - m_contentY).toRect());
    connect(m_contentTableView, &LMPersonalFreeTableView::didSelectRow, this,
            &LMPersonalFreeViewController::tableViewDidSelectRow);
    // The confirm button in section 2's footer starts the custom-limit path.
    connect(m_contentTableView->doneButton(), &QPushButton::clicked, this, &LMPersonalFreeViewController::done);

    LMPersonalFreeCell* switchCell = m_contentTableView->switchCell();
    auto* label = new QLabel(QStringLiteral("设置小额免密支付"), switchCell);
    label->setObjectName(QStringLiteral("switchLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    label->setStyleSheet(QStringLiteral("QLabel { color: rgb(45, 166, 236); background: transparent; }"));
    // Mouse-transparent, so a press on the text reaches the cell below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Takes half the width less the margins, from x 10f: with width 375 and f 1 it spans x 10 to
    // about 188.
    label->setGeometry(QRectF(10 * f, 0, (width() - 20 * f) / 2, m_cellHeight).toRect());
    platform::setTag(label, 100);
    platform::Switch* toggle = switchButton();
    toggle->setParent(switchCell);
    // The switch keeps its own size; it is centred in the 60f × 38f place it is given.
    const QRectF place(width() - 70 * f, 5 * f, 60 * f, m_cellHeight - 10 * f);
    // Example with width 375 and f 1: the place runs x 305–365 and y 5–43, centred at (335, 24),
    // so a 51×31 switch is moved to (310, 9) after rounding.
    toggle->move(qRound(place.center().x() - toggle->width() / 2.0),
                 qRound(place.center().y() - toggle->height() / 2.0));
    toggle->show();

    QLineEdit* field = textField();
    QWidget* cell = m_contentTableView->customCell();
    // Reparented into the custom cell so it shows only while section 2 does; placeCustomField then
    // sizes it to that cell.
    field->setParent(cell);
    placeCustomField();
    // The cell takes the list's width, which a scroll bar narrows: the field follows it.
    cell->installEventFilter(this);
    field->show();
    // This first reload shows one section or three according to the switch's state at this point,
    // before any server answer.
    reloadTable();
}

platform::Switch* LMPersonalFreeViewController::switchButton()
{
    // Made on first use and reused afterwards; toggles reach switchAction through valueChanged.
    if (!m_switchButton) {
        m_switchButton = new platform::Switch(this);
        m_switchButton->setObjectName(QStringLiteral("switchButton"));
        connect(m_switchButton, &platform::Switch::valueChanged, this, &LMPersonalFreeViewController::switchAction);
    }
    return m_switchButton;
}

QLineEdit* LMPersonalFreeViewController::textField()
{
    if (!m_textField) {
        m_textField = new QLineEdit(this);
        m_textField->setObjectName(QStringLiteral("textField"));
        m_textField->setPlaceholderText(QStringLiteral("输入免密金额"));
        m_textField->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
        m_textField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_textField->setClearButtonEnabled(true);
        // Click focus only, so the number pad opens when the field is tapped, not by tabbing.
        m_textField->setFocusPolicy(Qt::ClickFocus);
        m_textField->setStyleSheet(
            QStringLiteral("QLineEdit { color: rgb(127, 127, 127); background: transparent; border: none; }"));
        LMAccountScreens::useNumberPad(m_textField);
        m_textField->installEventFilter(this);
    }
    return m_textField;
}

void LMPersonalFreeViewController::placeCustomField()
{
    // The field's parent is the custom cell once createContentTableView has moved it there;
    // without a parent nothing is done.
    QWidget* cell = m_textField ? m_textField->parentWidget() : nullptr;
    if (!cell)
        return;
    // Example with f 1 and a 375-wide cell: margin 10, field at x 10, width 355, full cell height.
    // A cell narrower than 20 gives width 0.
    const int margin = qRound(10 * m_scaleWidth);
    m_textField->setGeometry(margin, 0, std::max(0, cell->width() - 2 * margin), cell->height());
}

bool LMPersonalFreeViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Consumes no event. It does two jobs: it follows the custom cell's size, and it records which
    // of the two text fields took focus so keyboardWillShow can scroll that field's row into view.
    if (event->type() == QEvent::Resize && m_textField && watched == m_textField->parentWidget())
        placeCustomField();
    if (event->type() == QEvent::FocusIn && (watched == m_textField || watched == m_textField_payWD))
        m_activeField = qobject_cast<QLineEdit*>(watched);
    return LMNaviBaseViewController::eventFilter(watched, event);
}

void LMPersonalFreeViewController::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, 30);
}

bool LMPersonalFreeViewController::toastsAllowed() const
{
    // Success toasts are silenced only when the last listed limit picked was the "0" row. done()
    // does not clear m_freePass, so a custom limit set after picking "0" also succeeds silently.
    // Failures show their toasts directly.
    return !m_freePass || m_freePass->lookupValue != QStringLiteral("0");
}

void LMPersonalFreeViewController::reloadTable()
{
    if (!m_contentTableView)
        return;
    // One row per offered limit: lookupValue "200" gives "200元/笔". A row is ticked when its value
    // equals freeMoney as text, so "200" and "200.00" do not match. Nothing is ticked before the
    // state arrives.
    QStringList texts;
    QList<bool> ticks;
    for (const LMFreePayPass& pass : std::as_const(m_freeArr)) {
        texts.append(QStringLiteral("%1元/笔").arg(pass.lookupValue));
        ticks.append(m_getFree && pass.lookupValue == m_getFree->freeMoney);
    }
    m_contentTableView->reloadData(switchButton()->isOn(), texts, ticks);
}

void LMPersonalFreeViewController::clearChoiceTicks()
{
    // Reaches only cells the table shows, since cellForRow gives null while the switch is off.
    // Ticks set here and by tickRow are visual only; the next reloadTable recomputes them from
    // m_getFree.
    for (int row = 0; row < m_freeArr.size(); ++row) {
        if (LMPersonalFreeCell* cell = m_contentTableView ? m_contentTableView->cellForRow(1, row) : nullptr)
            cell->setCheckmark(false);
    }
}

void LMPersonalFreeViewController::tickRow(const IndexPath& path)
{
    if (LMPersonalFreeCell* cell =
            m_contentTableView ? m_contentTableView->cellForRow(path.section, path.row) : nullptr)
        cell->setCheckmark(true);
}

void LMPersonalFreeViewController::loadData()
{
    // Each appearance asks again: only the latest answer counts.
    m_state = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/get_no_pay_money"), QJsonObject{{QStringLiteral("userCode"), m_userCode}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // A reply that is not a JSON object becomes an empty object before parsing.
            m_getFree = LMGetFreePayPass::initWithData(data.toObject());
            // Shows the amount only when it reads as a positive integer: "500" is shown, while "0"
            // or an empty value leaves the placeholder.
            textField()->setText(ValueText::integerValue(m_getFree->freeMoney) > 0 ? m_getFree->freeMoney : QString());
            // The switch follows isFreePassword through textBoolValue: "1" or "true" is on, "0" or
            // "" is off.
            switchButton()->setOn(textBoolValue(m_getFree->isFreePassword));
            reloadTable();
        },
        [this](const QString& explain) { showToast(explain); });
}

void LMPersonalFreeViewController::getFreePayPassArray()
{
    // The list is emptied before asking and the answer only appends, so the table shows no limits
    // until the answer arrives.
    m_freeArr.clear();
    m_freeArr.reserve(10);
    m_limits = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/sys_dictionary/dic_list"), QJsonObject{{QStringLiteral("lookupName"), m_lookupName}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            // Only dictionaries are limits; anything else in the answer is passed over.
            for (const QJsonValue& element : data.toArray()) {
                if (element.isObject())
                    m_freeArr.append(LMFreePayPass::initWithData(element.toObject()));
            }
            reloadTable();
        },
        [this](const QString& explain) { showToast(explain); });
    // Progress is shown for this request, but not for the state request in loadData.
    RequestProgress::show(m_limits);
}

void LMPersonalFreeViewController::switchAction(bool on)
{
    // Only switching off calls the server. Switching on just shows the limit sections;
    // password-free payment is turned on by picking or entering a limit.
    if (!on)
        close();
    // Sections change at once, before the close answers; a failed close turns the switch back on
    // and reloads again.
    reloadTable();
}

void LMPersonalFreeViewController::close()
{
    // Switched on and off again while closing: the close under way decides the switch.
    if (m_close.isActive())
        return;
    m_close = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/close_no_pay"), QJsonObject{{QStringLiteral("userCode"), m_userCode}},
        LMRequestTypeGET,
        [this](const QJsonValue&, int, const QString&) {
            clearChoiceTicks();
            showToast(kClosed);
        },
        [this](const QString& explain) {
            showToast(explain);
            // The server still has password-free payment on: so does the switch.
            switchButton()->setOn(true);
            reloadTable();
        });
    RequestProgress::show(m_close);
}

void LMPersonalFreeViewController::tableViewDidSelectRow(int section, int row)
{
    LMAccountScreens::closeKeyboard(this);
    // Only rows of section 1 within the list act. The "0" limit closes password-free payment with
    // no password; any other limit asks for the payment password first.
    if (section == 1 && row >= 0 && row < m_freeArr.size()) {
        m_freePass = m_freeArr.at(row);
        if (m_freePass->lookupValue == QStringLiteral("0")) {
            // A tap while a close is under way is dropped, though m_freePass above and m_indexPath
            // below still change.
            if (!m_close.isActive()) {
                // Captured by value, so the tick lands on the tapped row even if another row is
                // tapped before the answer.
                const IndexPath tapped{section, row};
                m_close = LMServerDataRequest::shared().requestWithMethod(
                    QStringLiteral("/overage/close_no_pay"), QJsonObject{{QStringLiteral("userCode"), m_userCode}},
                    LMRequestTypeGET,
                    [this, tapped](const QJsonValue&, int, const QString&) {
                        clearChoiceTicks();
                        tickRow(tapped);
                        showToast(kClosed);
                    },
                    [this](const QString& explain) { showToast(explain); });
                RequestProgress::show(m_close);
            }
        } else {
            inPutPayPassWD();
        }
    }
    // Recorded for every tap, in any section. While a value is present, the alert's password goes
    // to serverSetFreePass rather than submmit.
    m_indexPath = IndexPath{section, row};
}

void LMPersonalFreeViewController::done()
{
    LMAccountScreens::closeKeyboard(this);
    // "", "0" and "00" get the prompt; "100" goes on to the alert.
    if (!isCustomAmount(textField()->text()))
        return showToast(QStringLiteral("请输入免密金额"));
    // Cleared so the alert's OK goes to submmit with the typed amount.
    m_indexPath.reset();
    inPutPayPassWD();
}

void LMPersonalFreeViewController::inPutPayPassWD()
{
    // A new alert each time; m_alert_payWD and m_textField_payWD point at the latest one.
    auto* alert = new platform::AlertController(QStringLiteral("提示"), QStringLiteral("注：输入6位数字支付密码"));
    QLineEdit* field = alert->addTextField();
    field->setEchoMode(QLineEdit::Password);
    LMAccountScreens::useNumberPad(field);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Highlight, LMTool::sharedServer().colorWithHexString(QStringLiteral("a9a9a9")));
    field->setPalette(palette);
    // Filtered so that its focus makes it the active field for keyboard scrolling.
    field->installEventFilter(this);
    // Six characters at most, however they arrive.
    connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        // Pasting "12345678" leaves "123456"; the setText fires this handler again with six
        // characters, which passes.
        if (text.size() > LMPersonalSetPassBase::passwordLength)
            field->setText(text.left(LMPersonalSetPassBase::passwordLength));
    });
    // The alert may outlive the screen or its field: if the screen is gone the tap is ignored, and
    // if the field is gone an empty password is sent.
    QPointer<LMPersonalFreeViewController> self(this);
    QPointer<QLineEdit> guardField(field);
    const auto tapped = [self, guardField](const QString& title) {
        if (self)
            self->alertButtonTapped(title, guardField ? guardField->text() : QString());
    };
    // Both buttons pass through alertButtonTapped, which ignores every title but kOk.
    alert->addAction({kCancel, platform::AlertAction::Style::Cancel, [tapped] { tapped(kCancel); }});
    alert->addAction({kOk, platform::AlertAction::Style::Default, [tapped] { tapped(kOk); }});
    m_alert_payWD = alert;
    m_textField_payWD = field;
    presentViewController(alert, true);
}

void LMPersonalFreeViewController::alertButtonTapped(const QString& title, const QString& password)
{
    if (title != kOk)
        return;
    if (m_textField_payWD)
        m_textField_payWD->clearFocus();
    // A value here means a listed limit was tapped; none, after done() reset it, means the custom
    // amount.
    if (m_indexPath)
        serverSetFreePass(password);
    else
        submmit(password);
}

void LMPersonalFreeViewController::serverSetFreePass(const QString& payPsw)
{
    // Without a chosen pass, a default-constructed one supplies the key and the value.
    const LMFreePayPass pass = m_freePass.value_or(LMFreePayPass{});
    // A limit chosen while another is being set replaces it: the latest choice is the one shown.
    m_setLimit = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/set_no_pay"),
        QJsonObject{{QStringLiteral("userCode"), m_userCode},
                    {QStringLiteral("payPsw"), payPsw},
                    {QStringLiteral("lookupKey"), pass.lookupKey},
                    {QStringLiteral("lookupValue"), pass.lookupValue}},
        LMRequestTypePOST,
        [this](const QJsonValue&, int, const QString&) {
            if (toastsAllowed())
                showToast(QStringLiteral("修改免密金额成功！"));
            clearChoiceTicks();
            // m_indexPath is read when the answer comes, not when the request is sent. A later tap
            // moves the tick to that row, and a done() in between leaves no row ticked.
            if (m_indexPath)
                tickRow(*m_indexPath);
        },
        [this](const QString& explain) { showToast(explain); });
}

void LMPersonalFreeViewController::submmit(const QString& payPsw)
{
    // The amount is read from the field when the request is sent, exactly as typed. On success no
    // listed row stays ticked, since the custom amount has no row.
    m_setLimit = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/custom_no_pay"),
        QJsonObject{{QStringLiteral("userCode"), m_userCode},
                    {QStringLiteral("payPsw"), payPsw},
                    {QStringLiteral("freeMoney"), textField()->text()}},
        LMRequestTypePOST,
        [this](const QJsonValue&, int, const QString&) {
            if (toastsAllowed())
                showToast(QStringLiteral("设置免密金额成功！"));
            clearChoiceTicks();
        },
        // Failures are always told, whatever was tapped before.
        [this](const QString& explain) { showToast(explain); });
}

void LMPersonalFreeViewController::keyboardWillShow(double height)
{
    m_keyboardIsShowing = true;
    // The first keyboard height is kept, and the lift is the larger of it and the current height.
    // Example: first 260 and now 216 gives a lift of 260; now 300 gives 300.
    if (m_keyboardHeight == 0)
        m_keyboardHeight = qRound(height);
    if (!m_contentTableView)
        return;
    const double lift = std::max<double>(height, m_keyboardHeight);
    const QRect from = m_contentTableView->geometry();
    // Target height from m_contentY to above the keyboard, never below 0: 700 − 64 − 260 = 376.
    const QRect to(from.x(), from.y(), from.width(), qMax(0, qRound(this->height() - m_contentY - lift)));
    QPointer<LMPersonalFreeTableView> table(m_contentTableView);
    // Changes the height linearly over 300 ms. The QPointer means a table deleted during the
    // transition is left alone.
    platform::Transition::run(this, platform::Animation::duration(300),
                              [table, from, to](qreal t) {
                                  if (table)
                                      table->setGeometry(from.x(), from.y(), from.width(),
                                                         qRound(from.height() + (to.height() - from.height()) * t));
                              },
                              {});
    // Scrolls at once, while the transition is still running; a null active field scrolls nothing.
    m_contentTableView->scrollToRowHolding(m_activeField);
}

void LMPersonalFreeViewController::keyboardWillHide()
{
    // A hide with no matching show does nothing.
    if (!m_keyboardIsShowing)
        return;
    // The height is restored at once, with no transition.
    fillToBottom();
    m_keyboardIsShowing = false;
}
