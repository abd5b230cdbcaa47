// The recharge: amount, method, the prepay at the payment server and the payment through the chosen app,
// with the balance at the top. Opens no screen (the payment apps show their own sheets).
#include "wallet/LMAccountRechargeViewController.h"

#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QValidator>

#include "platform/Alipay.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "platform/WeChatPay.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLog.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/Money.h"
#include "services/ValueText.h"
#include "ui/RequestProgress.h"
#include "wallet/BalanceLine.h"
#include "wallet/LMAccountRechargeTableView.h"
#include "wallet/MebOverage.h"
#include "wallet/Order.h"
#include "wallet/RechargeAmount.h"

namespace {

// Passed with every Alipay payment in payOrder, whether the order was built by the payment server
// (alPay) or signed on the device (alMyPay).
const QString kScheme = QStringLiteral("tavlalipay");

// The "data" object of a prepay answer; none when missing, null or not an object.
std::optional<QJsonObject> orderData(const QJsonValue& answer)
{
    // toObject() on an answer that is not an object yields an empty object, so a missing "data"
    // reads as undefined and fails the test below, just as a null or array "data" does.
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    return data.toObject();
}

} // namespace

LMAccountRechargeViewController::LMAccountRechargeViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMAccountRechargeViewController::viewDidLoad()
{
    // The bar is shown before the base class loads, and the data is set before the view:
    // tableView() builds its rows from m_moneyArray and m_arrayData, so initData must run first.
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
    // Shown again on each appearance, with the caller's animation, since a screen above may hide
    // it as it leaves; the balance is then asked for, which also refreshes it after returning from
    // a payment app.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    requestMoney();
}

void LMAccountRechargeViewController::initData()
{
    // The quick amounts in yuan. moneyButtonClick maps a button tagged 2000 + i to entry i, so tag
    // 2002 puts "200" in the field.
    m_moneyArray = {QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500")};
    // Row order matters: summitPay treats row 1 as WeChat and any other chosen row as Alipay, so
    // swapping these entries would swap which prepay server is asked.
    m_arrayData = {{{QStringLiteral("title"), QStringLiteral("支付宝")},
                    {QStringLiteral("image"), QStringLiteral("wallet/icon_paygood")}},
                   {{QStringLiteral("title"), QStringLiteral("微信")},
                    {QStringLiteral("image"), QStringLiteral("wallet/icon_wechat")}}};
    // -1 means no method chosen; summitPay refuses to pay until chooseMethod sets a valid row.
    m_selectIndex = -1;
}

void LMAccountRechargeViewController::initView()
{
    // Read before tableView() is first called, because the table is built and laid out with these
    // factors.
    m_heightBL = LMDevice::screenBLWithHeight();
    m_widthBL = LMDevice::screenBLWithWidth();
    tableView();
    // A tap anywhere outside the controls ends editing.
    installEventFilter(this);
    // Presses on the scroll area's content go to its content widget, not to this controller, so
    // that widget is filtered too.
    m_tableView->widget()->installEventFilter(this);
    // WeChat's outcome comes only through this notification; its object goes to payRusult as a
    // string.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("WXPay"), [this](const platform::Notification& note) { payRusult(note.object); });
}

LMAccountRechargeTableView* LMAccountRechargeViewController::tableView()
{
    // Built once and kept, so the connections below are made only once; later calls return the
    // same table.
    if (!m_tableView) {
        m_tableView = new LMAccountRechargeTableView(m_widthBL, m_heightBL, m_moneyArray, m_arrayData, this);
        // Fills the controller; resizeEvent keeps the geometry matching afterwards.
        m_tableView->setGeometry(rect());
        // Cached so that alMyPay can read the amount without looking the field up by tag.
        m_amountField = m_tableView->amountField();
        m_confirmButton = m_tableView->confirmButton();
        connect(m_confirmButton, &QPushButton::clicked, this, &LMAccountRechargeViewController::summitPay);
        connect(m_tableView, &LMAccountRechargeTableView::methodTapped, this,
                &LMAccountRechargeViewController::chooseMethod);
        connect(m_tableView, &LMAccountRechargeTableView::quickAmountTapped, this,
                &LMAccountRechargeViewController::moneyButtonClick);
        // Puts the balance line, still without a figure since none has arrived, and the current
        // selection into the new table.
        reloadTable();
        m_tableView->show();
    }
    return m_tableView;
}

void LMAccountRechargeViewController::reloadTable()
{
    if (!m_tableView)
        return;
    // m_balanceFigure passes its three states on: none before the first answer, empty after a
    // failed one, the figure otherwise.
    m_tableView->showBalance(
        BalanceLine::text(QStringLiteral("账户余额："), m_balanceFigure, QStringLiteral("#FF6600")));
    // Reapplied on every reload, so the overlay follows m_selectIndex after balance answers as
    // well as taps.
    m_tableView->showSelection(m_selectIndex);
}

void LMAccountRechargeViewController::resizeEvent(QResizeEvent* event)
{
    LMNaviBaseViewController::resizeEvent(event);
    if (m_tableView)
        m_tableView->setGeometry(rect());
}

bool LMAccountRechargeViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses landing on the controller itself or on the table's content widget, not on one
    // of its controls, end editing; a press on the field or a button reaches that child instead.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == this || (m_tableView && watched == m_tableView->widget())))
        hideKeyboard();
    // Never consumed here: the base class's filter still decides what happens to the event.
    return LMNaviBaseViewController::eventFilter(watched, event);
}

void LMAccountRechargeViewController::chooseMethod(int row)
{
    // Rows outside the method list are ignored, so m_selectIndex is always -1 or a valid row.
    if (row < 0 || row >= m_arrayData.size())
        return;
    m_selectIndex = row;
    reloadTable();
}

void LMAccountRechargeViewController::moneyButtonClick(QPushButton* button)
{
    // A button whose tag is outside 2000 to 2000 + count - 1 gives an out-of-range index and
    // changes nothing; tag 2003 gives 3, putting "500" in the field.
    const int index = platform::tag(button) - 2000;
    if (index < 0 || index >= m_moneyArray.size())
        return;
    tableView()->setQuickAmount(m_moneyArray.at(index));
}

void LMAccountRechargeViewController::hideKeyboard()
{
    // Clearing focus from the focused widget closes the keyboard; with nothing focused the call
    // does nothing.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void LMAccountRechargeViewController::textFieldChange(QLineEdit* field)
{
    // Only the length is limited, not the content: "123456789" becomes "12345678".
    if (field && field->text().size() > 8)
        field->setText(field->text().left(8));
}

void LMAccountRechargeViewController::showToast(const QString& text)
{
    LMTool::sharedServer().showNSStringWithContentView(this, text, 50);
}

void LMAccountRechargeViewController::requestMoney()
{
    // Asked on every appearance and after a payment: only the latest answer counts.
    m_balance = LMServerDataRequest::shared().requestWithMethod(
        QStringLiteral("/overage/detail_money"), {{QStringLiteral("userCode"), LMLocalDataGet::shared().account()}},
        LMRequestTypeGET,
        [this](const QJsonValue& data, int, const QString&) {
            const MebOverage balance = MebOverage::initWithData(data.toObject());
            // m_price keeps the server's text for price(), while m_balanceFigure holds the form
            // BalanceLine shows; both come from the same overageprice.
            m_price = ValueText::text(balance.overageprice);
            m_balanceFigure = BalanceLine::figure(balance.overageprice);
            reloadTable();
        },
        [this](const QString& explain) {
            // What an earlier answer said may no longer hold.
            m_price.clear();
            // Empty, not none: the line then reads as unreadable rather than as still loading.
            m_balanceFigure = QString();
            reloadTable();
            showToast(explain);
        });
}

void LMAccountRechargeViewController::summitPay()
{
    // While the prepay request, or for Alipay the app's answer, is pending, a second tap does
    // nothing, so one tap places one order.
    if (m_payment.isActive())
        return;
    // The field is found by tag 201 in the table; if it is missing, the amount reads as empty and
    // the user is asked to enter one.
    const QLineEdit* field = qobject_cast<QLineEdit*>(platform::viewWithTag(tableView(), 201));
    const RechargeAmount::Submission amount = RechargeAmount::read(field ? field->text() : QString());
    // fen is set only for an acceptable amount; otherwise problem separates an empty field from a
    // malformed one and picks the message.
    if (!amount.fen) {
        showToast(amount.problem == RechargeAmount::Problem::Empty ? QStringLiteral("请先输入充值金额！")
                                                                   : QStringLiteral("请正确输入充值金额！"));
        return;
    }
    // The amount is checked before the method, so with both missing the user hears first about the
    // amount.
    if (m_selectIndex == -1) {
        showToast(QStringLiteral("请先选择充值方式"));
        return;
    }
    const bool wechat = m_selectIndex == 1;
    const QJsonObject params{
        {QStringLiteral("userCode"), LMLocalDataGet::shared().account()},
        {QStringLiteral("totalFee"), wechat ? Money::fenText(*amount.fen) : Money::text(*amount.fen)}};
    // Held in m_payment, so isSummit() and the guard above treat the tap as busy until the answer
    // comes.
    m_payment = LMServerDataRequest::shared().requestWithMethod(
        wechat ? LMServerDataRequest::wxPrepayAddress() : LMServerDataRequest::alipayPrepayAddress(), params,
        LMRequestTypePOST,
        [this, wechat](const QJsonValue& answer, int, const QString&) {
            // wechat was captured at tap time, so choosing another method while the request runs
            // does not change which handler reads the answer.
            if (wechat)
                wechatPay(answer);
            else
                alPay(answer);
            // Runs after either handler, redrawing the balance line and the selection.
            reloadTable();
        },
        [this](const QString& explain) { showToast(explain); });
    RequestProgress::show(m_payment);
}

void LMAccountRechargeViewController::alPay(const QJsonValue& answer)
{
    const std::optional<QJsonObject> data = orderData(answer);
    // No "data" object, or an empty one, means the server made no order, and nothing is sent to
    // the app.
    if (!data || data->isEmpty()) {
        showToast(QStringLiteral("生成订单失败"));
        return;
    }
    // A missing key gives none, so Order can tell an absent field from an empty one; any present
    // value, null included, goes through ValueText::text.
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
    // The server's signature and sign type follow the description as quoted key="value" pairs
    // joined by "&"; a missing one becomes an empty quoted value rather than stopping here.
    const QString signedOrder =
        QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"")
            .arg(orderSpec, field("sign").value_or(QString()), field("sign_type").value_or(QString()));
    // false: the server built this order, so payOrder judges the app's resultStatus rather than
    // only asking for the balance again.
    payOrder(signedOrder, false);
}

void LMAccountRechargeViewController::payOrder(const QString& signedOrder, bool fromDevice)
{
    // The app's answer spans no request of ours, yet the tap's payment lasts until it comes: it is held
    // like one, so the button stays busy meanwhile and an answer that comes after the screen went is
    // dropped.
    LMPendingRequest appAnswer = LMPendingRequest::begin();
    // delivered is what the Alipay callback calls; the handler is reached only while appAnswer,
    // later m_payment, is held.
    const auto delivered = appAnswer.deliver([this, fromDevice](const QVariantMap& result) {
        // For orders signed on the device the app's status is not read; the balance is asked for
        // again, and the server's figure shows the outcome.
        if (fromDevice) {
            requestMoney();
            return;
        }
        // resultStatus may arrive as a string or a number; going through its text and then
        // intValue reads both, so "9000" and 9000 each give 9000.
        const int status =
            ValueText::intValue(ValueText::text(QJsonValue::fromVariant(result.value(QStringLiteral("resultStatus")))));
        // Only 9000 counts as paid and triggers a new balance request; every other status shows
        // the failure toast and leaves the balance as it was.
        if (status == 9000) {
            showToast(QStringLiteral("支付成功"));
            requestMoney();
        } else {
            showToast(QStringLiteral("订单支付失败,请重新支付"));
        }
    });
    const bool shown =
        platform::Alipay::defaultService().pay(signedOrder, kScheme, [delivered](const QVariantMap& result) {
            qCInfo(lcSystemLog).noquote()
                << QStringLiteral("reslut = %1")
                       .arg(QString::fromUtf8(
                           QJsonDocument(QJsonObject::fromVariantMap(result)).toJson(QJsonDocument::Compact)));
            delivered(result);
        });
    // If the service could not show the payment, appAnswer is dropped at return and not stored, so
    // the tap's payment does not stay busy waiting for an answer that will never come.
    if (!shown) {
        showToast(QStringLiteral("订单支付失败,请重新支付"));
        return;
    }
    // Moved in only after the app took the order, replacing the finished prepay request, so the
    // button stays busy until the app answers.
    m_payment = std::move(appAnswer);
}

void LMAccountRechargeViewController::wechatPay(const QJsonValue& answer)
{
    const std::optional<QJsonObject> data = orderData(answer);
    // Unlike alPay, an empty "data" object still goes on; every field then reads as empty.
    if (!data) {
        showToast(QStringLiteral("服务处理异常"));
        return;
    }
    const auto text = [&](const char* key) {
        const QJsonValue value = data->value(QString::fromLatin1(key));
        // Missing and null keys read as empty text here, not as the marker texts ValueText gives
        // for them.
        return value.isUndefined() || value.isNull() ? QString() : ValueText::text(value);
    };
    platform::WeChatPayRequest request;
    request.partnerId = text("partnerid");
    request.prepayId = text("prepayid");
    request.nonceStr = text("noncestr");
    // Read through integerValue and then cut to an unsigned 32-bit value.
    request.timeStamp = quint32(ValueText::integerValue(data->value(QStringLiteral("timestamp"))));
    request.package = text("package");
    request.sign = text("sign");
    // The payment is free again once the request is handed over: the sheet covers the window, and the
    // outcome comes later as "WXPay" (payRusult).
    if (!platform::WeChatPay::send(request))
        showToast(QStringLiteral("支付失败"));
}

void LMAccountRechargeViewController::payRusult(const QVariant& object)
{
    // A non-string object reads as empty and falls through to the failure toast.
    const QString result = object.toString();
    if (result == QLatin1String("success")) {
        requestMoney();
        showToast(QStringLiteral("支付成功"));
    } else if (result == QLatin1String("cancel")) {
        showToast(QStringLiteral("支付已取消"));
    } else {
        showToast(QStringLiteral("支付失败"));
    }
}

void LMAccountRechargeViewController::alMyPay(const QJsonValue& answer)
{
    // Only a null "data" is refused here; a missing one reads as undefined and goes on with empty
    // fields, unlike orderData.
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    if (data.isNull()) {
        showToast(QStringLiteral("生成订单失败"));
        return;
    }
    const QJsonObject fields = data.toObject();
    const auto text = [&](const char* key) { return ValueText::text(fields.value(QString::fromLatin1(key))); };
    // The amount is read again from the field at answer time; if it is no longer acceptable, fen
    // is unset and the total becomes Money::text(0).
    const RechargeAmount::Submission amount = RechargeAmount::read(m_amountField ? m_amountField->text() : QString());
    Order order;
    // Only the partner and seller come from the answer; every other order field is set here.
    order.partner = text("partner");
    order.sellerID = text("seller_id");
    order.outTradeNO = QStringLiteral("1000000000000000001");
    order.subject = QStringLiteral("充值");
    order.body = QStringLiteral("充值");
    order.totalFee = Money::text(amount.fen.value_or(0));
    // Both the notify and the show address are built on the configured payment server address.
    order.notifyURL = platform::Config::shared().payServer() + QStringLiteral("/xq-alipay/alipay/notify");
    order.service = QStringLiteral("mobile.securitypay.pay");
    order.paymentType = QStringLiteral("1");
    order.inputCharset = QStringLiteral("utf-8");
    order.itBPay = QStringLiteral("30m");
    order.showURL = platform::Config::shared().payServer() + QStringLiteral("/pages/");
    const QString orderSpec = order.description();
    // The key is configuration: nothing of it is kept in the app.
    const QString signature = Order::rsaSignedText(orderSpec, qEnvironmentVariable("CHENGLAN_ALIPAY_KEY"));
    // With an empty signature the order is not sent to the app, and no toast is shown.
    if (signature.isEmpty())
        return;
    // The answer's sign_type is used when ValueText::isEmpty finds a value; otherwise "RSA".
    const QString signType =
        ValueText::isEmpty(fields.value(QStringLiteral("sign_type"))) ? QStringLiteral("RSA") : text("sign_type");
    // true: payOrder does not read the app's status; it asks for the balance again instead.
    payOrder(QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"").arg(orderSpec, signature, signType), true);
}

QString LMAccountRechargeViewController::SignedStringWithDic(const QJsonObject& dictionary, const QString& pencil)
{
    // Delegates to Order::md5SignedText, with pencil as its second argument.
    return Order::md5SignedText(dictionary, pencil);
}

QString LMAccountRechargeViewController::wChatSignedStringWithDic(const QJsonObject& dictionary)
{
    // The same signing, with an empty string as the second argument.
    return SignedStringWithDic(dictionary, QString());
}

QString LMAccountRechargeViewController::generateTradeNO()
{
    // Delegates to Order::generateTradeNO.
    return Order::generateTradeNO();
}
