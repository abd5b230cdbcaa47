// The recharge: amount, method, the prepay at the payment server and the payment through the chosen app,
// with the balance at the top. Opens no screen (the payment apps show their own sheets).
#include "orders/LMAccountRechargeViewController.h"

#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QValidator>

#include "orders/Order.h"
#include "orders/RechargeAmount.h"
#include "parking/MebOverage.h"
#include "platform/Alipay.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewTag.h"
#include "platform/WeChatPay.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLog.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"

namespace {

// This scheme is passed to every Alipay pay call made by payOrder.
const QString kScheme = QStringLiteral("tavlalipay");
const QString kGrey = QStringLiteral("rgb(127, 127, 127)");

// Judges every change of the amount field by the amount rules: typing, pasting and dropping alike. A
// text set by the program (a quick amount) is not judged.
class AmountValidator : public QValidator
{
public:
    // The validator is parented to the field, so the field owns it. Every textChanged, including
    // program-set text, updates m_last, so validate always compares against the text the field
    // last held.
    explicit AmountValidator(QLineEdit* field)
        : QValidator(field)
    {
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_last = text; });
    }

    // An unchanged text is accepted at once, so QLineEdit's own re-checks of the current text
    // always pass.
    State validate(QString& input, int&) const override
    {
        if (input == m_last)
            return Acceptable;
        // The change as one replaced range: what the old and new texts share at both ends stays.
        qsizetype prefix = 0;
        // Example: old text "12.5" and new text "12.35" give a prefix of 3 ("12."). The suffix is
        // then 1 ("5"), the inserted text is "3", and 0 old characters are replaced at position 3.
        while (prefix < m_last.size() && prefix < input.size() && m_last.at(prefix) == input.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        // The bounds stop the suffix from overlapping the prefix, so repeated characters are not
        // counted twice: going from "11" to "111" gives prefix 2, suffix 0 and inserted "1".
        while (suffix < m_last.size() - prefix && suffix < input.size() - prefix &&
               m_last.at(m_last.size() - 1 - suffix) == input.at(input.size() - 1 - suffix))
            ++suffix;
        const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        // RechargeAmount::judge receives the old text, the start of the change, the number of old
        // characters replaced and the inserted text.
        const auto verdict = RechargeAmount::judge(m_last, int(prefix), int(m_last.size() - prefix - suffix), inserted);
        if (!verdict.accepted) {
            // The refusal is only logged. Returning Invalid makes QLineEdit drop the change and
            // keep the old text.
            qCInfo(lcSystemLog).noquote() << verdict.refusal;
            return Invalid;
        }
        return Acceptable;
    }

private:
    QString m_last;
};

// The label is plain text, so a caption containing markup characters is shown as written.
QLabel* greyLabel(const QString& text, int size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(LMTool::sharedServer().fontsCustomWithSize(size, 0));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(kGrey));
    return label;
}

// The "data" object of a prepay answer; none when missing, null or not an object.
std::optional<QJsonObject> orderData(const QJsonValue& answer)
{
    // A non-object answer becomes an empty object, whose "data" is undefined, so the function
    // returns nothing.
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    return data.toObject();
}

} // namespace

LMAccountRechargeViewController::LMAccountRechargeViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

LMAccountRechargeViewController::~LMAccountRechargeViewController()
{
    // A prepay of this screen still under way would never take its indicator down.
    if (m_showsHud)
        platform::ProgressHUD::dismiss();
}

QString LMAccountRechargeViewController::balanceFigure(const QString& price)
{
    // A price that cannot be parsed, including the empty text, is shown as a zero balance rather
    // than failing.
    return Money::text(Money::parseFen(price).value_or(0));
}

void LMAccountRechargeViewController::viewDidLoad()
{
    // The navigation bar is shown before the base class sets up the view; initData must run before
    // initView, which builds the buttons and rows from its arrays.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    LMNaviBaseViewController::viewDidLoad();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LMAccountRechargeViewController { background: #ececec; }"));
    setTitle(QStringLiteral("账户充值"));
    initData();
    initView();
}

void LMAccountRechargeViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // The balance is fetched every time the screen appears, for example on coming back from a
    // payment app.
    requestMoney();
}

void LMAccountRechargeViewController::initData()
{
    // Quick amount i is button tag 2000 + i. Method row 0 is Alipay and row 1 is WeChat; summitPay
    // relies on index 1 meaning WeChat.
    m_moneyArray = {QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500")};
    m_arrayData = {{{QStringLiteral("title"), QStringLiteral("支付宝")},
                    {QStringLiteral("image"), QStringLiteral("wallet/icon_paygood")}},
                   {{QStringLiteral("title"), QStringLiteral("微信")},
                    {QStringLiteral("image"), QStringLiteral("wallet/icon_wechat")}}};
    // -1 means no method is chosen yet; summitPay refuses to pay until one is chosen.
    m_selectIndex = -1;
    m_price = QStringLiteral("0.00");
}

void LMAccountRechargeViewController::initView()
{
    m_heightBL = LMDevice::screenBLWithHeight();
    m_widthBL = LMDevice::screenBLWithWidth();
    m_itemHeight = 60 * m_heightBL;
    m_cellHeight = 44 * m_heightBL;
    tableView();
    // eventFilter watches this widget itself, so a press on the screen's own area reaches
    // hideKeyboard.
    installEventFilter(this); // a tap anywhere ends editing
    // WeChat reports its result through the "WXPay" notification rather than a callback, and
    // payRusult handles it.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("WXPay"), [this](const platform::Notification& note) { payRusult(note.object); });
}

QScrollArea* LMAccountRechargeViewController::tableView()
{
    // The table is built only once; later callers such as summitPay get the same instance back.
    if (m_tableView)
        return m_tableView;
    const double w = m_widthBL;
    m_tableView = new QScrollArea(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("tableContent"));
    m_content->setStyleSheet(QStringLiteral("#tableContent { background: transparent; }"));
    m_tableView->setWidget(m_content);
    m_tableView->viewport()->setAutoFillBackground(false);

    // Section 0: the balance.
    auto* balanceRow = new QWidget(m_content);
    balanceRow->setObjectName(QStringLiteral("balanceRow"));
    balanceRow->setAttribute(Qt::WA_StyledBackground);
    balanceRow->setStyleSheet(QStringLiteral("#balanceRow { background: white; }"));
    m_balanceLabel = greyLabel(QString(), 16, balanceRow);
    m_balanceLabel->setObjectName(QStringLiteral("balanceLabel"));
    // Rich text is needed for the coloured span that reloadTable writes.
    m_balanceLabel->setTextFormat(Qt::RichText); // only our own "%.2f" figure goes in
    platform::setTag(m_balanceLabel, 100);

    // Section 1: the amount and the quick amounts.
    auto* amountRow = new QWidget(m_content);
    amountRow->setObjectName(QStringLiteral("amountRow"));
    amountRow->setAttribute(Qt::WA_StyledBackground);
    amountRow->setStyleSheet(QStringLiteral("#amountRow { background: white; }"));
    auto* caption = greyLabel(QStringLiteral("充值金额："), 16, amountRow);
    caption->setObjectName(QStringLiteral("amountCaption"));
    platform::setTag(caption, 200);
    m_amountField = new QLineEdit(amountRow);
    m_amountField->setObjectName(QStringLiteral("amountField"));
    platform::setTag(m_amountField, 201);
    m_amountField->setPlaceholderText(QStringLiteral("0.0"));
    m_amountField->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
    m_amountField->setClearButtonEnabled(true);
    m_amountField->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; }").arg(kGrey));
    QPalette palette = m_amountField->palette();
    palette.setColor(QPalette::PlaceholderText, Qt::red);
    m_amountField->setPalette(palette);
    // Every edit of the field is judged by AmountValidator; moneyButtonClick removes it briefly
    // for quick amounts.
    m_amountField->setValidator(new AmountValidator(m_amountField));
    // Return only ends editing; it does not submit.
    connect(m_amountField, &QLineEdit::returnPressed, this, &LMAccountRechargeViewController::hideKeyboard);
    auto* strip = new QWidget(amountRow);
    strip->setObjectName(QStringLiteral("moneyStrip"));
    platform::setTag(strip, 202);
    for (int i = 0; i < m_moneyArray.size(); ++i) {
        auto* button = new QPushButton(QStringLiteral("%1元").arg(m_moneyArray.at(i)), strip);
        button->setObjectName(QStringLiteral("moneyButton%1").arg(i));
        // Tag 2000 + i is how layoutTable and moneyButtonClick find the button's index.
        platform::setTag(button, 2000 + i);
        button->setFont(LMTool::sharedServer().fontsCustomWithSize(16, 0));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white;"
                                             " border: 0.5px solid rgb(200, 200, 200); }")
                                  .arg(kGrey));
        connect(button, &QPushButton::clicked, this, [this, button] { moneyButtonClick(button); });
    }

    // Section 2: the methods and the confirmation.
    auto* methodHeader = greyLabel(QStringLiteral("充值方式"), 16, m_content);
    methodHeader->setObjectName(QStringLiteral("methodHeader"));
    for (int row = 0; row < m_arrayData.size(); ++row) {
        auto* box = new QWidget(m_content);
        box->setObjectName(QStringLiteral("methodRow%1").arg(row));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(
            QStringLiteral("#methodRow%1 { background: white; border: 1px solid rgb(220, 220, 220); }").arg(row));
        // All method rows share tag 300, so a row's index comes from its position in m_methodRows,
        // not from its tag.
        platform::setTag(box, 300);
        box->setCursor(Qt::PointingHandCursor);
        // The row's child widgets ignore the mouse, so a click's release lands on the box, which
        // eventFilter maps to a row.
        box->installEventFilter(this);
        auto* image = new QLabel(box);
        image->setObjectName(QStringLiteral("methodImage"));
        platform::setTag(image, 302);
        image->setPixmap(LMTool::sharedServer().getImageFromTBBundleWithImageName(
            m_arrayData.at(row).value(QStringLiteral("image")).toString()));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* title = greyLabel(m_arrayData.at(row).value(QStringLiteral("title")).toString(), 18, box);
        title->setObjectName(QStringLiteral("methodTitle"));
        platform::setTag(title, 303);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* overlay = new QWidget(box);
        overlay->setObjectName(QStringLiteral("methodOverlay"));
        overlay->setAttribute(Qt::WA_StyledBackground);
        overlay->setStyleSheet(QStringLiteral("#methodOverlay { background: rgba(97, 209, 236, 51); }"));
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        platform::setTag(overlay, 301);
        auto* tick = new QLabel(overlay);
        tick->setObjectName(QStringLiteral("methodTick"));
        platform::setTag(tick, 333);
        tick->setPixmap(
            LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("wallet/icon_chooseon")));
        // The overlay starts hidden; reloadTable shows it only on the row at m_selectIndex.
        overlay->hide();
        m_methodRows.append(box);
    }
    m_confirmButton = new QPushButton(QStringLiteral("确认充值"), m_content);
    m_confirmButton->setObjectName(QStringLiteral("summitButton"));
    m_confirmButton->setFont(LMTool::sharedServer().fontsCustomWithSize(18, 0));
    m_confirmButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgb(45, 166, 236); border: none; }"));
    connect(m_confirmButton, &QPushButton::clicked, this, &LMAccountRechargeViewController::summitPay);
    Q_UNUSED(w);
    layoutTable();
    reloadTable();
    m_tableView->show();
    return m_tableView;
}

void LMAccountRechargeViewController::layoutTable()
{
    if (!m_content)
        return;
    const double w = m_widthBL;
    const double h = m_heightBL;
    const double W = width();
    // The table fills the screen, and its content is laid out top to bottom with a running y.
    m_tableView->setGeometry(rect());
    double y = 5;
    auto* balanceRow = m_content->findChild<QWidget*>(QStringLiteral("balanceRow"));
    balanceRow->setGeometry(QRectF(0, y, W, m_itemHeight).toRect());
    m_balanceLabel->setGeometry(QRectF(10 * w, 0, W - 20 * w, m_itemHeight).toRect());
    y += m_itemHeight + 10;

    auto* amountRow = m_content->findChild<QWidget*>(QStringLiteral("amountRow"));
    amountRow->setGeometry(QRectF(0, y, W, m_itemHeight + 50).toRect());
    auto* caption = amountRow->findChild<QLabel*>(QStringLiteral("amountCaption"));
    const int captionWidth = caption->sizeHint().width();
    caption->setGeometry(QRectF(10 * w, 0, captionWidth, m_itemHeight).toRect());
    const double fieldX = 10 * w + captionWidth + 10 * w;
    m_amountField->setGeometry(QRectF(fieldX, 0, W - 10 * w - fieldX, m_itemHeight).toRect());
    auto* strip = amountRow->findChild<QWidget*>(QStringLiteral("moneyStrip"));
    strip->setGeometry(QRectF(0, m_itemHeight + 10, W, 30).toRect());
    // Four buttons share the width, with a 20 px margin on each side and 3 px gaps: W = 320 gives
    // (320 − 49) / 4 = 67.75, so the last button ends at 300.
    const double buttonWidth = (W - 49) / 4;
    for (int i = 0; i < m_moneyArray.size(); ++i) {
        if (auto* button = platform::viewWithTag(strip, 2000 + i))
            button->setGeometry(QRectF(20 + i * (buttonWidth + 3), 2, buttonWidth, 26).toRect());
    }
    // The amount row is m_itemHeight + 50 high, and a 10 px gap follows it.
    y += m_itemHeight + 50 + 10;

    auto* methodHeader = m_content->findChild<QLabel*>(QStringLiteral("methodHeader"));
    methodHeader->setGeometry(QRectF(10 * w, y, W - 20 * w, 44).toRect());
    y += 44;
    for (const QPointer<QWidget>& box : std::as_const(m_methodRows)) {
        box->setGeometry(QRectF(5 * w, y + 1, W - 10 * w, m_cellHeight).toRect());
        auto* image = qobject_cast<QLabel*>(platform::viewWithTag(box, 302));
        // A missing method icon is laid out as 30×30, so the title still starts at a fixed place.
        const QSizeF size = image->pixmap().isNull() ? QSizeF(30, 30) : image->pixmap().deviceIndependentSize();
        image->setGeometry(QRectF(10 * w, (m_cellHeight - size.height()) / 2, size.width(), size.height()).toRect());
        auto* title = platform::viewWithTag(box, 303);
        const double titleX = 10 * w + size.width() + 10 * w;
        title->setGeometry(QRectF(titleX, 0, box->width() - titleX, m_cellHeight).toRect());
        auto* overlay = platform::viewWithTag(box, 301);
        overlay->setGeometry(box->rect());
        auto* tick = qobject_cast<QLabel*>(platform::viewWithTag(overlay, 333));
        const QSizeF tickSize = tick->pixmap().isNull() ? QSizeF(20, 20) : tick->pixmap().deviceIndependentSize();
        tick->setGeometry(QRectF(box->width() - 20 * w - tickSize.width(), (m_cellHeight - tickSize.height()) / 2,
                                 tickSize.width(), tickSize.height())
                              .toRect());
        y += m_cellHeight + 2;
    }
    // The confirm button sits 52 × h under the last method row. Then y moves 100 × h, so the
    // content ends just under the button's 48 × h height.
    m_confirmButton->setGeometry(QRectF(10 * w, y + 52 * h, W - 20 * w, 48 * h).toRect());
    y += 100 * h;
    // The content is sized to the laid-out height so the scroll area can scroll it.
    m_content->resize(int(W), int(y + 1));
}

void LMAccountRechargeViewController::reloadTable()
{
    if (m_balanceLabel)
        m_balanceLabel->setText(
            QStringLiteral("账户余额：<span style=\"color: #FF6600\">%1</span>元").arg(balanceFigure(m_price)));
    for (int row = 0; row < m_methodRows.size(); ++row) {
        if (auto* overlay = platform::viewWithTag(m_methodRows.at(row), 301))
            overlay->setVisible(row == m_selectIndex);
    }
}

void LMAccountRechargeViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    layoutTable();
}

bool LMAccountRechargeViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // indexOf gives -1 for any watched object that is not a method row, including the screen
        // itself.
        const int row = int(m_methodRows.indexOf(qobject_cast<QWidget*>(watched)));
        if (row >= 0)
            chooseMethod(row);
    }
    // Only presses on the screen itself end editing; presses on children are not filtered here.
    if (event->type() == QEvent::MouseButtonPress && watched == this)
        hideKeyboard();
    // Events are always passed on, never consumed.
    return LMNaviBaseViewController::eventFilter(watched, event);
}

void LMAccountRechargeViewController::chooseMethod(int row)
{
    if (row < 0 || row >= m_methodRows.size())
        return;
    m_selectIndex = row;
    reloadTable();
}

void LMAccountRechargeViewController::moneyButtonClick(QPushButton* button)
{
    // The quick amount's index is recovered from the button's tag, and unknown tags are ignored.
    const int index = platform::tag(button) - 2000;
    if (index < 0 || index >= m_moneyArray.size())
        return;
    // A quick amount is not judged by the input rules.
    const QValidator* rules = m_amountField->validator();
    // The validator is taken off so the quick amount replaces whatever was typed without being
    // judged. textChanged still updates the validator's last text, so the next keystroke is judged
    // against the quick amount.
    m_amountField->setValidator(nullptr);
    m_amountField->setText(m_moneyArray.at(index));
    m_amountField->setValidator(rules);
}

void LMAccountRechargeViewController::hideKeyboard()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void LMAccountRechargeViewController::textFieldChange(QLineEdit* field)
{
    // Text longer than 8 characters is cut to 8: "123456789" becomes "12345678".
    if (field && field->text().size() > 8)
        field->setText(field->text().left(8));
}

void LMAccountRechargeViewController::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, 50);
}

void LMAccountRechargeViewController::showHud()
{
    // The flag lets the destructor take the indicator down if the screen closes while a prepay is
    // still under way.
    m_showsHud = true;
    platform::ProgressHUD::show();
}

void LMAccountRechargeViewController::dismissHud()
{
    m_showsHud = false;
    platform::ProgressHUD::dismiss();
}

void LMAccountRechargeViewController::requestMoney()
{
    // The balance is fetched for the stored account. On success the figure is kept and shown; on
    // failure the explanation is shown as a toast. The screen is the request's context.
    LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/detail_money"), {{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            const MebOverage balance = MebOverage::initWithData(data.toObject());
            // The balance is kept as text; balanceFigure parses it each time the table is
            // reloaded.
            m_price = ValueText::text(balance.overageprice);
            reloadTable();
        },
        [this](const QString& explain) { showToast(explain); }, this);
}

void LMAccountRechargeViewController::summitPay()
{
    // m_isSummit blocks a second submission until one of the payment paths clears it.
    if (m_isSummit)
        return;
    // The field is looked up by tag 201 inside the table, which tableView builds if needed.
    const QLineEdit* field = qobject_cast<QLineEdit*>(platform::viewWithTag(tableView(), 201));
    const RechargeAmount::Submission amount = RechargeAmount::read(field ? field->text() : QString());
    // A missing fen value means the amount was refused; the Empty problem gets its own message.
    if (!amount.fen) {
        showToast(amount.problem == RechargeAmount::Problem::Empty ? QStringLiteral("请先输入充值金额！")
                                                                   : QStringLiteral("请正确输入充值金额！"));
        return;
    }
    // The amount is checked before the method, so an empty amount is reported first.
    if (m_selectIndex == -1) {
        showToast(QStringLiteral("请先选择充值方式"));
        return;
    }
    m_isSummit = true;
    // WeChat receives totalFee as Money::fenText of the amount and Alipay as Money::text of it,
    // following the method chosen here.
    const bool wechat = m_selectIndex == 1;
    const QJsonObject params{
        {QStringLiteral("userCode"), LMLocalDataGet::shared().account()},
        {QStringLiteral("totalFee"), wechat ? Money::fenText(*amount.fen) : Money::text(*amount.fen)}};
    // Each outcome takes the indicator down: the failure callback here, and alPay or wechatPay on
    // success.
    showHud();
    LMServerDataRequest::shared().requestWithMethod(
        wechat ? LMServerDataRequest::wxPrepayAddress() : LMServerDataRequest::alipayPrepayAddress(), params,
        LMRequestTypePOST,
        [this, wechat](const QJsonValue& answer, int, const QString&) {
            // The answer is routed by the method captured at submission, not by the selection at
            // the time of the answer.
            if (wechat)
                wechatPay(answer);
            else
                alPay(answer);
            reloadTable();
        },
        [this](const QString& explain) {
            showToast(explain);
            // After a failed prepay the lock is released so the user can submit again.
            m_isSummit = false;
            dismissHud();
        },
        this);
}

void LMAccountRechargeViewController::alPay(const QJsonValue& answer)
{
    dismissHud();
    const std::optional<QJsonObject> data = orderData(answer);
    // For Alipay, an empty data object also counts as a failed order, whereas wechatPay goes ahead
    // with one.
    if (!data || data->isEmpty()) {
        showToast(QStringLiteral("生成订单失败"));
        m_isSummit = false;
        return;
    }
    // A key absent from data gives no value at all; a present key gives ValueText's text of its
    // value.
    const auto field = [&](const char* key) -> std::optional<QString> {
        const QString name = QString::fromLatin1(key);
        if (!data->contains(name))
            return std::nullopt;
        return ValueText::text(data->value(name));
    };
    Order order;
    order.partner = field("partner");
    order.sellerID = field("seller_id");
    order.outTradeNO = field("out_trade_no");
    order.subject = field("subject");
    order.body = field("body");
    order.totalFee = field("total_fee");
    order.notifyURL = field("notify_url");
    order.service = field("service");
    order.paymentType = field("payment_type");
    order.inputCharset = field("_input_charset");
    order.itBPay = field("it_b_pay");
    order.showURL = field("show_url");
    const QString orderSpec = order.description();
    qCInfo(lcSystemLog).noquote() << QStringLiteral("orderSpec = %1").arg(orderSpec);
    // The signature and sign type are appended in quotes after the order text, with empty text for
    // any that are missing.
    const QString signedOrder =
        QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"")
            .arg(orderSpec, field("sign").value_or(QString()), field("sign_type").value_or(QString()));
    // Passing false makes the completion act on the Alipay result status.
    payOrder(signedOrder, false);
}

void LMAccountRechargeViewController::payOrder(const QString& signedOrder, bool fromDevice)
{
    // The completion may come after the screen was closed: it then does nothing.
    QPointer<LMAccountRechargeViewController> self(this);
    const bool shown =
        platform::Alipay::defaultService().pay(signedOrder, kScheme, [self, fromDevice](const QVariantMap& result) {
            qCInfo(lcSystemLog).noquote()
                << QStringLiteral("reslut = %1")
                       .arg(QString::fromUtf8(
                           QJsonDocument(QJsonObject::fromVariantMap(result)).toJson(QJsonDocument::Compact)));
            if (!self)
                return;
            self->m_isSummit = false;
            // The alMyPay path refreshes the balance whatever the result was, and shows no toast.
            if (fromDevice) {
                self->requestMoney();
                return;
            }
            // resultStatus is turned into text and then into an int, so a number and a numeric
            // string are handled alike.
            const int status = ValueText::intValue(
                ValueText::text(QJsonValue::fromVariant(result.value(QStringLiteral("resultStatus")))));
            // Only 9000 counts as success here; any other status, or a missing one, shows the
            // failure toast.
            if (status == 9000) {
                self->showToast(QStringLiteral("支付成功"));
                self->requestMoney();
            } else {
                self->showToast(QStringLiteral("订单支付失败,请重新支付"));
            }
        });
    // When the pay call reports false, the lock is released and the failure is shown here.
    if (!shown) {
        m_isSummit = false;
        showToast(QStringLiteral("订单支付失败,请重新支付"));
    }
}

void LMAccountRechargeViewController::wechatPay(const QJsonValue& answer)
{
    // The indicator goes down before any check, so every branch below runs with it gone.
    dismissHud();
    const std::optional<QJsonObject> data = orderData(answer);
    if (!data) {
        showToast(QStringLiteral("服务处理异常"));
        m_isSummit = false;
        return;
    }
    const auto text = [&](const char* key) {
        const QJsonValue value = data->value(QString::fromLatin1(key));
        // A missing or null key becomes the empty text instead of being passed to ValueText.
        return value.isUndefined() || value.isNull() ? QString() : ValueText::text(value);
    };
    platform::WeChatPayRequest request;
    request.partnerId = text("partnerid");
    request.prepayId = text("prepayid");
    request.nonceStr = text("noncestr");
    // The timestamp is read as an integer and narrowed to 32 bits for the request.
    request.timeStamp = quint32(ValueText::integerValue(data->value(QStringLiteral("timestamp"))));
    request.package = text("package");
    request.sign = text("sign");
    const bool shown = platform::WeChatPay::send(request);
    // The lock is released as soon as the request is handed over; the outcome arrives later
    // through the "WXPay" notification and payRusult.
    m_isSummit = false;
    if (!shown)
        showToast(QStringLiteral("支付失败"));
}

void LMAccountRechargeViewController::payRusult(const QVariant& object)
{
    const QString result = object.toString();
    // Only "success" refreshes the balance. "cancel" gets its own message, and any other value
    // counts as a failure. The lock is released in every case.
    if (result == QLatin1String("success")) {
        requestMoney();
        showToast(QStringLiteral("支付成功"));
    } else if (result == QLatin1String("cancel")) {
        showToast(QStringLiteral("支付已取消"));
    } else {
        showToast(QStringLiteral("支付失败"));
    }
    m_isSummit = false;
}

void LMAccountRechargeViewController::alMyPay(const QJsonValue& answer)
{
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    // Only a null data value stops here. A missing or non-object data gives an empty fields
    // object, whose keys all read as undefined.
    if (data.isNull()) {
        showToast(QStringLiteral("生成订单失败"));
        return;
    }
    const QJsonObject fields = data.toObject();
    const auto text = [&](const char* key) { return ValueText::text(fields.value(QString::fromLatin1(key))); };
    // The amount comes from the field; an unreadable amount is sent as zero fen.
    const RechargeAmount::Submission amount = RechargeAmount::read(m_amountField ? m_amountField->text() : QString());
    Order order;
    order.partner = text("partner");
    order.sellerID = text("seller_id");
    order.outTradeNO = QStringLiteral("1000000000000000001");
    order.subject = QStringLiteral("充值");
    order.body = QStringLiteral("充值");
    order.totalFee = Money::text(amount.fen.value_or(0));
    // The notify and show addresses are built from the configured payment server.
    order.notifyURL = platform::Config::shared().payServer() + QStringLiteral("/xq-alipay/alipay/notify");
    order.service = QStringLiteral("mobile.securitypay.pay");
    order.paymentType = QStringLiteral("1");
    order.inputCharset = QStringLiteral("utf-8");
    order.itBPay = QStringLiteral("30m");
    order.showURL = platform::Config::shared().payServer() + QStringLiteral("/pages/");
    const QString orderSpec = order.description();
    // The key is configuration: nothing of it is kept in the app.
    const QString signature = Order::rsaSignedText(orderSpec, qEnvironmentVariable("CHENGLAN_ALIPAY_KEY"));
    // An empty signature ends the attempt without any message.
    if (signature.isEmpty())
        return;
    // sign_type falls back to "RSA" when the server's value is empty by ValueText's rules.
    const QString signType =
        ValueText::isEmpty(fields.value(QStringLiteral("sign_type"))) ? QStringLiteral("RSA") : text("sign_type");
    // Passing true means the completion only refreshes the balance.
    payOrder(QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"").arg(orderSpec, signature, signType), true);
}

QString LMAccountRechargeViewController::SignedStringWithDic(const QJsonObject& dictionary, const QString& pencil)
{
    // These helpers only forward to Order's signing and trade-number functions.
    return Order::md5SignedText(dictionary, pencil);
}

QString LMAccountRechargeViewController::wChatSignedStringWithDic(const QJsonObject& dictionary)
{
    // The WeChat variant signs with an empty pencil.
    return SignedStringWithDic(dictionary, QString());
}

QString LMAccountRechargeViewController::generateTradeNO()
{
    return Order::generateTradeNO();
}
