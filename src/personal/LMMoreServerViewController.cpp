// More services: five panels. Opens the message centre, the arrears payment, and the invoice, refund
// and survey pages of the web-page host in the in-app page screen.
#include "personal/LMMoreServerViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "orders/LMArrearsSuppViewController.h"
#include "personal/LMMoreServerMsgViewController.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"
#include "services/ValueText.h"
#include "ui/AheadPictureView.h"
#include "ui/LMWebViewController.h"

namespace {

// One panel of the screen: its tag names the panel's widgets and selects the panel's case in
// buttonAction, its icon is a bundle image name, and its title is UTF-8 text.
struct Entry
{
    int tag;
    const char* icon;
    const char* title;
};

// The panels are stacked top to bottom in this order. The vertical centring in viewDidLoad assumes
// five panels and four gaps, so adding or removing an entry here also means changing that height
// sum.
const Entry kEntries[] = {
    {LMMoreServerViewController::MessageTag, "more/icon_message", "消息中心"},
    {LMMoreServerViewController::ArrearsTag, "more/icon_card", "欠费补交"},
    {LMMoreServerViewController::InvoiceTag, "more/icon_invoice", "发票申领"},
    {LMMoreServerViewController::WithdrawalTag, "more/icon_withdrawal", "退费提现"},
    {LMMoreServerViewController::SurveyTag, "more/icon_page", "问卷调查"},
};

// Every byte outside the unreserved set is percent-encoded, so the result is plain ASCII and
// reading it as Latin-1 loses nothing.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

LMMoreServerViewController::LMMoreServerViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

void LMMoreServerViewController::viewDidLoad()
{
    // The bar is shown without animation before the base class builds the screen, and only when a
    // navigation controller is present.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    setTitle(QStringLiteral("更多服务"));
    LMNaviBaseViewController::viewDidLoad();

    LMTool& tool = LMTool::sharedServer();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, tool.colorWithHexString(QStringLiteral("ececec")));
    setPalette(palette);
    setAutoFillBackground(true);

    // The sizes scale with the screen factors. For example, with both factors at 1 and a 568-point
    // screen, a panel is 65 high, the gap is 20, and the column is 405 high.
    const QSize screen = platform::Config::shared().screenSize();
    const double h = LMDevice::screenBLWithHeight();
    const double w = LMDevice::screenBLWithWidth();
    const double entryHeight = 65 * h;
    const double entryWidth = screen.width() - 100 * w;
    const double gap = 20 * h;
    // This centres the column in the room under a 64-point bar: (568 - 64 - 405) / 2 gives a first
    // panel at y 49.5.
    double y = ((screen.height() - 64) - (4 * gap + 5 * entryHeight)) / 2;

    // Decoded at the size it is drawn: the bundle's copy is four times the pixels of a small screen, and a
    // label scaling it would keep both.
    auto* background = new AheadPictureView(QStringLiteral("more/bg_moresurvice"),
                                            QRect(0, 0, screen.width(), screen.height() - 64), this);
    background->setObjectName(QStringLiteral("bg_moresurvice"));
    background->setAttribute(Qt::WA_OpaquePaintEvent, false); // its translucent parts show the grey behind

    for (const Entry& entry : kEntries) {
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("panel%1").arg(entry.tag));
        // The panel starts at 50 * w and is the screen width less 100 * w wide, so it keeps an
        // equal margin on each side.
        panel->setGeometry(QRectF(50 * w, y, entryWidth, entryHeight).toRect());
        // The rule is scoped by object name, so the border and rounded corners apply to the frame
        // only and not to the icon and title labels inside it.
        panel->setStyleSheet(QStringLiteral("#panel%1 { background: rgba(221, 221, 221, 77); border: 1px solid white; "
                                            "border-radius: 5px; }")
                                 .arg(entry.tag));

        const QPixmap iconImage = tool.getImageFromTBBundleWithImageName(QString::fromLatin1(entry.icon));
        // The icon is placed by its logical size, not its pixel size. It is centred in the panel's
        // height: an icon 30 high in a 65-high panel sits at y 17.5.
        const QSizeF iconSize = iconImage.deviceIndependentSize();
        auto* icon = new QLabel(panel);
        icon->setPixmap(iconImage);
        icon->setGeometry(
            QRectF(40 * w, (entryHeight - iconSize.height()) / 2, iconSize.width(), iconSize.height()).toRect());

        auto* title = new QLabel(QString::fromUtf8(entry.title), panel);
        title->setObjectName(QStringLiteral("title%1").arg(entry.tag));
        title->setTextFormat(Qt::PlainText);
        title->setFont(tool.fontsCustomWithSize(18, 0));
        title->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 178); background: transparent;"));
        // The title starts 30 * w after the icon and has a fixed width of 100.
        title->setGeometry(QRectF(40 * w + iconSize.width() + 30 * w, 0, 100, entryHeight).toRect());

        // The button is a sibling of the panel, not its child, and takes the same geometry.
        // Because it is created after the panel, it stacks above it and catches clicks anywhere on
        // the panel.
        auto* control = new QPushButton(this);
        control->setObjectName(QStringLiteral("entry%1").arg(entry.tag));
        control->setFlat(true);
        control->setFocusPolicy(Qt::TabFocus);
        control->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
        control->setGeometry(panel->geometry());
        platform::setTag(control, entry.tag);
        // The tag is copied so that the lambda captures a value rather than the loop's reference.
        const int tag = entry.tag;
        connect(control, &QPushButton::clicked, this, [this, tag] { buttonAction(tag); });

        // Each panel advances y by its height plus one gap; after the last panel the value is not
        // used.
        y += entryHeight + gap;
    }
}

void LMMoreServerViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    // The screen below may hide the bar as it leaves.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

QString LMMoreServerViewController::surveyAddress()
{
    const auto user = LMLocalDataGet::shared().userInfo();
    // With no stored user, the user code is the text of an undefined value.
    const QString userCode = user ? ValueText::text(user->userCode) : ValueText::text(QJsonValue::Undefined);
    // A null token falls back the same way as a missing user.
    const QString token = user && !user->token.isNull() ? user->token : ValueText::text(QJsonValue::Undefined);
    // Each value percent-encoded: a token with "&", "#" or "+" must not cut or bend the query.
    return QStringLiteral("%1?usercode=%2&token=%3")
        .arg(platform::Config::shared().webHost() + QStringLiteral("question.html"), encoded(userCode), encoded(token));
}

void LMMoreServerViewController::buttonAction(int tag)
{
    // The host is read once and shared by the two fixed pages.
    const QString host = platform::Config::shared().webHost();
    switch (tag) {
    case MessageTag:
        // The message centre is pushed straight onto the navigation controller, while the other
        // entries go through enterViewAction. Without a navigation controller, nothing opens.
        if (auto* navigation = navigationController())
            navigation->pushViewController(new LMMoreServerMsgViewController, true);
        break;
    case ArrearsTag:
        enterViewAction(new LMArrearsSuppViewController);
        break;
    case InvoiceTag:
        openWebPage(host + QStringLiteral("receipt.html"), QStringLiteral("发票申领"));
        break;
    case WithdrawalTag:
        openWebPage(host + QStringLiteral("closed.html"), QStringLiteral("退费提现"));
        break;
    case SurveyTag:
        openWebPage(surveyAddress(), QStringLiteral("问卷调查"));
        break;
    // Any tag not in the enum is ignored.
    default:
        break;
    }
}

void LMMoreServerViewController::openWebPage(const QString& address, const QString& title)
{
    // The page screen is created for the address, given the panel's title, and entered the same
    // way as the arrears screen.
    LMWebViewController* page = LMWebViewController::initWithAddress(address);
    page->setWebtitle(title);
    enterViewAction(page);
}
