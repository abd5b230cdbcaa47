// Account management: three password screens above the logout button.
// Opens the set and change payment-password screens and the change-login-password screen; logout opens the login
// screen.
#include "personal/LMPersonalAccountViewController.h"

#include <QLabel>

#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataSet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "ui/LMAccountScreens.h"
#include "ui/UIManager.h"

namespace {

// Passed as the last argument of every toast this screen shows.
constexpr double kToastKeyboard = 30;

// Each password screen's success notification and the toast it brings.
const QList<std::pair<QString, QString>>& confirmations()
{
    // Each pair is a notification name and the toast text shown when it arrives; viewDidLoad
    // subscribes to every entry, so adding a pair here is enough to get a new toast. The list has
    // four entries against three rows.
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("lmSetPassSuccess"), QStringLiteral("设置支付密码成功！")},
        {QStringLiteral("lmUpdatePassSuccess"), QStringLiteral("修改支付密码成功！")},
        {QStringLiteral("lmUpdateLoginSuccess"), QStringLiteral("修改登录密码成功！")},
        {QStringLiteral("lmFindPassSuccesss"), QStringLiteral("支付密码找回成功！")},
    };
    return list;
}

} // namespace

LMPersonalAccountViewController::LMPersonalAccountViewController(QWidget* parent)
    : LMNaviBaseViewController(parent)
{}

// The observers added in viewDidLoad capture this, so they must be removed here; otherwise a later
// notification would run a lambda on a destroyed screen.
LMPersonalAccountViewController::~LMPersonalAccountViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

const QStringList& LMPersonalAccountViewController::menuTitleArray()
{
    static const QStringList titles{QStringLiteral("设置支付密码"), QStringLiteral("修改支付密码"),
                                    QStringLiteral("修改登录密码")};
    return titles;
}

void LMPersonalAccountViewController::viewDidLoad()
{
    // The bar is shown before the base class builds its view, and again in viewWillAppear, since a
    // screen pushed on top may have hidden it.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    LMNaviBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("账户管理"));
    LMAccountScreens::setBackground(this, QStringLiteral("ececec"));

    const double w = LMDevice::screenBLWithWidth();
    const double h = LMDevice::screenBLWithHeight();
    // Rows are 36 points scaled by the width ratio: with w = 1 the rows sit at 0, 36 and 72, and
    // the table is 108 + 100·h high.
    const double cellHeight = 36 * w;
    LMTool& tool = LMTool::sharedServer();

    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("contentTableView"));
    table->setGeometry(QRectF(0, 10 * w, width(), 3 * cellHeight + 100 * h).toRect());
    auto* topLine = new QWidget(table);
    topLine->setStyleSheet(QStringLiteral("background: #ececec;"));
    for (int row = 0; row < menuTitleArray().size(); ++row) {
        auto* button = new QPushButton(menuTitleArray().at(row), table);
        // names must have one entry per title in menuTitleArray, because it is indexed by the same
        // row.
        static const char* const names[] = {"setPassRow", "updatePassRow", "updateLoginPassRow"};
        button->setObjectName(QString::fromLatin1(names[row]));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(tool.fontsCustomWithSize(16, 0));
        button->setStyleSheet(QStringLiteral("QPushButton { background: #ffffff; color: #7f7f7f; border: none; "
                                             "border-bottom: 1px solid #ececec; text-align: left; padding-left: 15px; }"
                                             "QPushButton:pressed { background: #d9d9d9; }"));
        button->setGeometry(QRectF(0, row * cellHeight, width(), cellHeight).toRect());
        // The arrow is a child of the button and lets mouse events through, so a tap on it still
        // clicks the row.
        auto* disclosure = new QLabel(QStringLiteral("›"), button);
        disclosure->setStyleSheet(QStringLiteral("color: #c7c7cc; font-size: 22px; background: transparent;"));
        disclosure->setAlignment(Qt::AlignCenter);
        disclosure->setGeometry(button->width() - 30, 0, 20, button->height());
        disclosure->setAttribute(Qt::WA_TransparentForMouseEvents);
        // row is captured by value, so each button opens its own screen through openRow.
        connect(button, &QPushButton::clicked, this, [this, row] { openRow(row); });
        m_rows.append(button);
    }
    // The line is raised after all rows exist, so it stays above the first row's background.
    topLine->setGeometry(0, 0, width(), 1);
    topLine->raise();

    m_loginOutButton =
        LMAccountScreens::blueButton(QStringLiteral("安全退出"), tool.fontsCustomWithSize(15 * w, 0), table);
    m_loginOutButton->setObjectName(QStringLiteral("loginOutButton"));
    // With w = h = 1 the button spans x 10 to width − 10, and y 148 to 188: 40 points below the
    // three rows.
    m_loginOutButton->setGeometry(QRectF(10 * w, 3 * cellHeight + 40 * h, width() - 20 * w, 40 * h).toRect());
    connect(m_loginOutButton, &QPushButton::clicked, this, &LMPersonalAccountViewController::loginOutBtnAction);

    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto& confirmation : confirmations()) {
        const QString text = confirmation.second;
        // text is copied into the lambda, so each observer keeps its own message.
        center.addObserver(this, confirmation.first, [this, text](const platform::Notification&) {
            LMTool::sharedServer().showNSStringWithContentView(this, text, kToastKeyboard);
        });
    }
}

void LMPersonalAccountViewController::viewWillAppear(bool animated)
{
    LMNaviBaseViewController::viewWillAppear(animated);
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

// QPointer turns null when the screen it points to is destroyed, so a screen that was deleted is
// made again on the next tap instead of being reused as a dangling pointer.
template<typename Screen> Screen* LMPersonalAccountViewController::kept(QPointer<Screen>& screen)
{
    if (!screen) {
        screen = new Screen;
        screen->setOwner(this);
    }
    return screen;
}

void LMPersonalAccountViewController::openRow(int row)
{
    // Only rows 0 to 2 have screens; any other index does nothing.
    switch (row) {
    case 0:
        enterViewAction(kept(m_setPassView));
        break;
    case 1:
        enterViewAction(kept(m_updatePassView));
        break;
    case 2:
        enterViewAction(kept(m_updateLoginPassView));
        break;
    default:
        break;
    }
}

void LMPersonalAccountViewController::resetLogin()
{
    LMLocalDataSet& store = LMLocalDataSet::shared();
    // The stored fields are reset before setHttpToken, which reads the token from the stored
    // record; in the reverse order the old token would still be sent.
    store.loginStatus(false);
    store.account(LMDevice::systemUUID());
    store.passwd(LMLocalDataSet::kPlaceholderPasswd);
    store.accountType(0);
    store.userInfo(nullptr);
    // With no stored record there is no token: the client stops sending the old one at once.
    LMServerDataRequest::shared().setHttpToken();
}

void LMPersonalAccountViewController::loginOutBtnAction()
{
    // The settings are reset before the login page is shown, so that page starts from the
    // logged-out state.
    resetLogin();
    UIManager::sharedInstance().showLoginPage();
}
