// A tour of every live screen: the real app in this process (delegate, window and style, offscreen) against a
// devserver of its own, started on a free port with a fresh data folder. From the first launch it goes
// through the guide, registration and login as the demo user (13800138000 / 123456), then visits once every
// screen a user reaches from the main menu and the personal centre, waits for each to show its data, and goes
// back. It pre-buys two hours on berth 100301 (so that a stay is listed to renew), recharges 50 yuan and
// pushes one alert; nothing else is changed.
//
// Printed: each screen as it is reached, then "peak-rss-kb N", the process's peak resident memory (VmHWM),
// which bench/memory.sh compares with the empty window's. A screen that cannot be reached, or that does not
// show its data within 15 s, stops the tour with its name and exit status 1. A screen whose buttons and fields
// (and for an order's detail, its labels too) cannot be brought whole into the window and their parents (at
// the size CHENGLAN_SCREEN gives) is named at the end, and the exit status is 1.
//
// CHENGLAN_SCREENSHOTS=DIR saves the main screens as DIR/<name>.png (scripts/screenshots). For the same
// pictures on every run the app's clock is pinned to 2026-12-12 10:00 in Asia/Shanghai (the devserver takes
// it over) and the driver stands at the demo centre unless CHENGLAN_POSITION says otherwise.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cstdio>
#include <functional>
#include <string>

#include "account/LMLoginViewController.h"
#include "account/LMPersonalFindLoginPassViewController.h"
#include "account/LMPersonalUpdateLoginPassViewController.h"
#include "account/LMRegisterViewController.h"
#include "app/AppDelegate.h"
#include "app/AppFont.h"
#include "app/AppStyle.h"
#include "app/LMMainViewController.h"
#include "app/LMWelcomeViewController.h"
#include "map/ClusterAnnotation.h"
#include "map/CustomCalloutView.h"
#include "map/LMNaviGuidance.h"
#include "map/LMNearbyPageViewController.h"
#include "map/LMNearbySearchViewController.h"
#include "map/LMParklotsDetailViewController.h"
#include "map/LMRoutePlanningViewController.h"
#include "orders/LMArrearsSuppViewController.h"
#include "orders/LMParkingArrearsNotCompletedViewController.h"
#include "orders/LMParkingCompletedInfoViewController.h"
#include "orders/LMParkingFinishedViewController.h"
#include "orders/LMParkingListViewController.h"
#include "orders/LMParkingNotCompletedViewController.h"
#include "orders/LMPersonalSuppViewController.h"
#include "orders/LMProxySuppViewController.h"
#include "parking/LMParkNewViewController.h"
#include "parking/LMParkingPayViewController.h"
#include "parking/LMPrakingInfoViewController.h"
#include "parking/LMRuleInfoViewController.h"
#include "personal/LMMoreServerMsgViewController.h"
#include "personal/LMMoreServerViewController.h"
#include "personal/LMMyPageAvatar.h"
#include "personal/LMMyPageViewController.h"
#include "personal/LMPersonalAccountViewController.h"
#include "personal/LMPersonalComplainViewController.h"
#include "personal/LMPersonalInfoViewController.h"
#include "personal/LMPersonalPlateBindViewController.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/DriveManager.h"
#include "platform/DriveView.h"
#include "platform/LocationDrivePositionSource.h"
#include "platform/LocationService.h"
#include "platform/MapTileCache.h"
#include "platform/MapView.h"
#include "platform/NavigationController.h"
#include "platform/NoticeBanner.h"
#include "platform/PaymentSheet.h"
#include "platform/PopupController.h"
#include "platform/PushService.h"
#include "platform/Toast.h"
#include "platform/ViewTag.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "services/LMNet.h"
#include "services/LocalMsgManager.h"
#include "support/DevServerProcess.h"
#include "support/FakeReachability.h"
#include "support/LotMarkers.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "support/WholeInWindow.h"
#include "ui/LMWebViewController.h"
#include "ui/PullTableView.h"
#include "ui/SegmentedControl.h"
#include "wallet/LMAccountRechargeViewController.h"
#include "wallet/LMMyWalletViewController.h"
#include "wallet/LMPersonalFreeViewController.h"
#include "wallet/LMPersonalSetPassViewController.h"
#include "wallet/LMPersonalUpdatePassViewController.h"

using testsupport::markerOf;
using testsupport::waitUntil;

namespace {

constexpr int kWaitMs = 15000;

// What the tour could not reach.
struct Unreached
{
    std::string what;
};

void need(bool condition, const QString& what)
{
    if (!condition)
        throw Unreached{what.toStdString()};
}

// Walks the app's screens as a user does: taps, waits for the screen and its data, goes back.
class Tour
{
public:
    explicit Tour(platform::Window& window)
        : m_window(window)
    {}

    platform::NavigationController* navigation() const
    {
        return qobject_cast<platform::NavigationController*>(m_window.rootViewController());
    }
    platform::ViewController* top() const { return navigation() ? navigation()->topViewController() : nullptr; }

    // The top screen once it is of that class.
    template<typename Screen> Screen* reach(const QString& name)
    {
        Screen* screen = nullptr;
        need(waitUntil([&] { return (screen = qobject_cast<Screen*>(top())) != nullptr; }, kWaitMs), name);
        visited(name);
        return screen;
    }
    void visited(const QString& name)
    {
        std::printf("screen %s\n", qPrintable(name));
        ++m_screens;
    }
    // Taps the control, then the screen it opens.
    template<typename Screen> Screen* open(QWidget* control, const QString& name)
    {
        tap(control, name);
        return reach<Screen>(name);
    }
    static void tap(QWidget* control, const QString& what)
    {
        need(control != nullptr, QStringLiteral("the control to %1").arg(what));
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    static void tap(QWidget* screen, int tag, const QString& what) { tap(platform::viewWithTag(screen, tag), what); }
    // Waits until the screen shows what it loads.
    static void shows(const std::function<bool()>& condition, const QString& what)
    {
        need(waitUntil(condition, kWaitMs), what);
    }
    // Back to the screen below, by the screen's own back action.
    void back()
    {
        const auto stack = navigation()->viewControllers();
        need(stack.size() >= 2, QStringLiteral("a screen to go back to"));
        platform::ViewController* below = stack.at(stack.size() - 2);
        const QString leaving = QString::fromLatin1(stack.last()->metaObject()->className());
        fits(leaving);
        if (auto* screen = qobject_cast<LMNaviBaseViewController*>(top()))
            screen->returnBtnAction();
        else
            navigation()->popViewController(true);
        need(waitUntil([&] { return top() == below; }, kWaitMs), QStringLiteral("back from ") + leaving);
    }
    void picture(const QString& name) { testsupport::Screenshots::save(&m_window, name); }
    // Every button and field the top screen shows lies whole within the window, or its scroll area brings it
    // there: a screen too tall for the window scrolls. An order's detail shows every line of its card too.
    void fits(const QString& name)
    {
        const bool detail = qobject_cast<LMPrakingInfoViewController*>(top()) ||
                            qobject_cast<LMParkingCompletedInfoViewController*>(top());
        const QStringList cut = testsupport::cutOff(top(), &m_window, [detail](QWidget* widget) {
            return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                   (detail && qobject_cast<QLabel*>(widget));
        });
        if (!cut.isEmpty())
            m_cut.append(QStringLiteral("%1 at %2x%3: %4 cut off")
                             .arg(name)
                             .arg(m_window.width())
                             .arg(m_window.height())
                             .arg(cut.join(QStringLiteral(", "))));
    }
    // The screens whose controls could not be brought whole into the window, one line each.
    QStringList cutScreens() const { return m_cut; }
    int screens() const { return m_screens; }

private:
    platform::Window& m_window;
    int m_screens = 0;
    QStringList m_cut;
};

void type(QWidget* field, const QString& text)
{
    need(field != nullptr, QStringLiteral("a field for %1").arg(text));
    field->setFocus();
    QTest::keyClicks(field, text);
}

// A web page opened by the control, once it shows its text.
void webPage(Tour& tour, QWidget* control, const QString& name)
{
    auto* page = tour.open<LMWebViewController>(control, name);
    Tour::shows([&] { return !page->webView()->isLoading() && !page->webView()->toPlainText().isEmpty(); },
                name + QStringLiteral(" loaded"));
    tour.back();
}

// Guide, registration and the demo user's login: the main menu with its user.
LMMainViewController* enterTheApp(Tour& tour)
{
    need(platform::Application::shared().launch(), QStringLiteral("the launch"));
    auto* guide = tour.reach<LMWelcomeViewController>(QStringLiteral("guide"));
    tour.picture(QStringLiteral("guide"));
    QScrollArea* pages = guide->contentScrollView();
    pages->horizontalScrollBar()->setValue(2 * pages->viewport()->width());
    Tour::shows([&] { return guide->enterMainPageBtn() && guide->enterMainPageBtn()->isVisible(); },
                QStringLiteral("the guide's last page"));
    auto* login = tour.open<LMLoginViewController>(guide->enterMainPageBtn(), QStringLiteral("login"));

    auto* registration = tour.open<LMRegisterViewController>(
        login->findChild<QPushButton*>(QStringLiteral("serverBtn")), QStringLiteral("registration"));
    webPage(tour, registration->findChild<QPushButton*>(QStringLiteral("serverBtn")), QStringLiteral("user agreement"));
    tour.back();
    type(platform::viewWithTag(login, LMLoginViewController::PhoneTag), QStringLiteral("13800138000"));
    type(platform::viewWithTag(login, LMLoginViewController::PasswordTag), QStringLiteral("123456"));
    tour.picture(QStringLiteral("login"));
    auto* menu = tour.open<LMMainViewController>(login->findChild<QPushButton*>(QStringLiteral("loginBtn")),
                                                 QStringLiteral("main menu"));
    Tour::shows([&] { return menu->userInfo() != nullptr && QFile::exists(LMMyPageAvatar::pngPath()); },
                QStringLiteral("the main menu's user and avatar"));
    tour.picture(QStringLiteral("main_menu"));
    return menu;
}

// Quick park: two hours bought on 100301 (10 yuan, under the demo user's password-free limit).
void quickPark(Tour& tour, LMMainViewController* menu)
{
    auto* park = tour.open<LMParkNewViewController>(platform::viewWithTag(menu, 1000), QStringLiteral("quick park"));
    Tour::shows([&] { return !park->plateArray().isEmpty(); }, QStringLiteral("quick park's plate"));
    type(park->berthTextField(), QStringLiteral("100301"));
    Tour::shows([&] { return park->hasValidBerth(); }, QStringLiteral("berth 100301"));
    Tour::tap(park, LMParkNewViewController::PreBuyTag, QStringLiteral("pre-buy"));
    Tour::tap(park->findChild<QPushButton*>(QStringLiteral("addNumBtn")), QStringLiteral("a second hour"));
    tour.picture(QStringLiteral("quick_park"));
    webPage(tour, park->findChild<QWidget*>(QStringLiteral("viewPayStyle")), QStringLiteral("pay styles page"));
    Tour::tap(park->findChild<QWidget*>(QStringLiteral("viewChargingRules")), QStringLiteral("charging rules"));
    platform::PopupController* popup = nullptr;
    Tour::shows(
        [&] {
            popup = platform::Window::keyWindow()->findChild<platform::PopupController*>();
            return popup && popup->findChild<LMRuleInfoViewController*>();
        },
        QStringLiteral("charging rules"));
    tour.visited(QStringLiteral("charging rules"));
    tour.picture(QStringLiteral("charging_rules"));
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(3, 3)); // a tap beside the card closes it
    Tour::shows([] { return !platform::Window::keyWindow()->findChild<platform::PopupController*>(); },
                QStringLiteral("the rules closed"));
    // The pay button whole in view, scrolled there on a small screen.
    QWidget* pay = platform::viewWithTag(park, LMParkNewViewController::PayMoneyBtnTag);
    need(pay != nullptr, QStringLiteral("the pay button"));
    for (QWidget* up = pay->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up))
            testsupport::scrollTo(area, pay);
    }
    tour.picture(QStringLiteral("quick_park_pay"));
    Tour::tap(pay, QStringLiteral("pay"));
    Tour::shows([&] { return tour.top() == menu; }, QStringLiteral("the pre-buy paid"));
}

// The central square's callout on the nearby map.
CustomCalloutView* callout(LMNearbyPageViewController* nearby)
{
    platform::MapView* map = nearby->mapView();
    const QString code = QStringLiteral("CL0001");
    Tour::shows([&] { return markerOf(map, code) != nullptr; }, QStringLiteral("the marker of CL0001"));
    map->deselectAnnotation(markerOf(map, code), false);
    map->selectAnnotation(markerOf(map, code));
    CustomCalloutView* view = nearby->calloutView();
    Tour::shows([&] { return view->isVisible() && view->park().code.toString() == code; },
                QStringLiteral("the callout of CL0001"));
    return view;
}

// The nearby map, a destination search, a lot's detail, the route preview and guidance.
void nearby(Tour& tour, LMMainViewController* menu)
{
    auto* nearby =
        tour.open<LMNearbyPageViewController>(platform::viewWithTag(menu, 1001), QStringLiteral("nearby map"));
    Tour::shows([&] { return nearby->parklotsMutArray().size() >= 60; }, QStringLiteral("the lots around"));
    callout(nearby);
    platform::MapView* map = nearby->mapView();
    Tour::shows(
        [&] {
            map->grab();
            return map->tiles().fetchesUnderWay() == 0;
        },
        QStringLiteral("the map's tiles"));
    tour.picture(QStringLiteral("nearby_map"));

    auto* search = tour.open<LMNearbySearchViewController>(
        nearby->titleBox()->findChild<QPushButton*>(QStringLiteral("titleControl")), QStringLiteral("search"));
    Tour::shows([&] { return search->sBar() != nullptr; }, QStringLiteral("the search field"));
    search->sBar()->insert(QStringLiteral("医院"));
    Tour::shows([&] { return search->rowAt(0) != nullptr; }, QStringLiteral("places found"));
    tour.back();

    auto* detail = tour.open<LMParklotsDetailViewController>(
        callout(nearby)->findChild<QWidget*>(QStringLiteral("ClusterCell")), QStringLiteral("lot detail"));
    Tour::shows([&] { return detail->findChildren<QLabel*>(QStringLiteral("feeLabel")).size() == 3; },
                QStringLiteral("the lot's rules"));
    tour.back();

    auto* preview = tour.open<LMRoutePlanningViewController>(platform::viewWithTag(callout(nearby), 200),
                                                             QStringLiteral("route preview"));
    Tour::shows([&] { return preview->naviDriveView() && preview->naviDriveView()->isVisible(); },
                QStringLiteral("the route"));
    tour.back();

    Tour::tap(callout(nearby), 202, QStringLiteral("guidance"));
    Tour::shows([&] { return nearby->guidance() && nearby->guidance()->isGuiding(); }, QStringLiteral("guidance"));
    tour.visited(QStringLiteral("guidance"));
    LMNaviGuidance* guidance = nearby->guidance();
    guidance->driveManager()->advanceSimulation(2);
    testsupport::spin(300);
    tour.picture(QStringLiteral("guidance"));
    Tour::tap(guidance->naviDriveView()->findChild<QPushButton*>(QStringLiteral("closeButton")),
              QStringLiteral("close guidance"));
    Tour::shows([&] { return guidance->driveManager() == nullptr && tour.top() == nearby; },
                QStringLiteral("the map after guidance"));
    tour.picture(QStringLiteral("nearby_after_guidance"));
    tour.back();
}

// The wallet and a recharge of 50 yuan paid in the payment app's sheet.
void wallet(Tour& tour, LMMainViewController* menu)
{
    auto* wallet = tour.open<LMMyWalletViewController>(platform::viewWithTag(menu, 1002), QStringLiteral("wallet"));
    Tour::shows([&] { return wallet->mebOver().has_value(); }, QStringLiteral("the balance"));
    const qsizetype records = wallet->arrayData().size();
    auto* recharge = tour.open<LMAccountRechargeViewController>(
        wallet->findChild<QPushButton*>(QStringLiteral("rechargeButton")), QStringLiteral("recharge"));
    Tour::shows([&] { return !recharge->price().isEmpty(); }, QStringLiteral("the recharge's balance"));
    tour.picture(QStringLiteral("recharge"));
    type(recharge->amountField(), QStringLiteral("50"));
    Tour::tap(recharge->findChild<QWidget*>(QStringLiteral("methodRow0")), QStringLiteral("the first payment app"));
    Tour::tap(recharge->confirmButton(), QStringLiteral("confirm the recharge"));
    Tour::shows([] { return platform::PaymentSheet::current() != nullptr; }, QStringLiteral("the payment sheet"));
    tour.visited(QStringLiteral("payment sheet"));
    tour.picture(QStringLiteral("payment_sheet"));
    Tour::tap(platform::PaymentSheet::current()->findChild<QPushButton*>(QStringLiteral("pay")),
              QStringLiteral("pay in the sheet"));
    Tour::shows([] { return platform::Toast::recentTexts().contains(QStringLiteral("支付成功")); },
                QStringLiteral("the recharge paid"));
    tour.back();
    Tour::shows([&] { return wallet->arrayData().size() == records + 1; }, QStringLiteral("the recharge record"));
    tour.picture(QStringLiteral("wallet"));
    tour.back();
}

// A tab of the parking lists once it shows its rows, and the detail of its first row.
template<typename Page, typename Detail>
void tabAndDetail(Tour& tour, LMParkingListViewController* lists, int index, const QString& name)
{
    Tour::tap(lists->pager()->tabButton(index), name);
    Page* page = nullptr;
    Tour::shows(
        [&] {
            page = qobject_cast<Page*>(lists->pager()->page(index));
            return page && !page->arrayData().isEmpty();
        },
        name);
    tour.picture(QStringLiteral("parking_lists_") + name);
    tour.open<Detail>(page->tableView()->cellForRow(0), name + QStringLiteral(" detail"));
    tour.picture(QStringLiteral("parking_lists_") + name + QStringLiteral("_detail"));
    tour.back();
}

// 停车清单: the stay to renew, its detail and renewal, the arrears and the history with their details.
void parkingLists(Tour& tour, LMMyPageViewController* centre)
{
    auto* lists = tour.open<LMParkingListViewController>(centre->gridItem(1), QStringLiteral("parking lists"));
    auto* toRenew = qobject_cast<LMParkingNotCompletedViewController*>(lists->pager()->page(0));
    Tour::shows([&] { return toRenew && !toRenew->arrayData().isEmpty(); }, QStringLiteral("the stay to renew"));
    tour.picture(QStringLiteral("parking_lists"));
    auto* detail =
        tour.open<LMPrakingInfoViewController>(toRenew->tableView()->cellForRow(0), QStringLiteral("order detail"));
    tour.open<LMParkingPayViewController>(detail->findChild<QPushButton*>(QStringLiteral("stateButton")),
                                          QStringLiteral("renewal"));
    tour.back();
    tour.back();

    tabAndDetail<LMParkingArrearsNotCompletedViewController, LMPrakingInfoViewController>(tour, lists, 1,
                                                                                          QStringLiteral("arrears"));
    tabAndDetail<LMParkingFinishedViewController, LMParkingCompletedInfoViewController>(tour, lists, 2,
                                                                                        QStringLiteral("history"));
    tour.back();
}

// The personal centre: information, account management with its password screens, plates, the parking
// lists, password-free payment and the complaint form.
void personalCentre(Tour& tour, LMMainViewController* menu)
{
    auto* centre =
        tour.open<LMMyPageViewController>(platform::viewWithTag(menu, 1003), QStringLiteral("personal centre"));
    Tour::shows([&] { return !centre->nameLabel()->text().isEmpty(); }, QStringLiteral("the user's name"));
    tour.picture(QStringLiteral("personal_centre"));
    tour.open<LMPersonalInfoViewController>(centre->userInfoButton(), QStringLiteral("personal information"));
    tour.back();

    auto* account =
        tour.open<LMPersonalAccountViewController>(centre->accountManageButton(), QStringLiteral("account"));
    tour.open<LMPersonalSetPassViewController>(account->rowButton(0), QStringLiteral("set payment password"));
    tour.back();
    tour.open<LMPersonalUpdatePassViewController>(account->rowButton(1), QStringLiteral("change payment password"));
    tour.back();
    auto* loginPass = tour.open<LMPersonalUpdateLoginPassViewController>(account->rowButton(2),
                                                                         QStringLiteral("change login password"));
    tour.open<LMPersonalFindLoginPassViewController>(
        loginPass->findChild<QPushButton*>(QStringLiteral("findLoginPassBtn")), QStringLiteral("reset login password"));
    tour.back();
    tour.back();
    tour.back();

    auto* plates = tour.open<LMPersonalPlateBindViewController>(centre->gridItem(0), QStringLiteral("plates"));
    Tour::shows([&] { return plates->plateRow(0) != nullptr; }, QStringLiteral("the bound plates"));
    tour.back();
    parkingLists(tour, centre);
    auto* free = tour.open<LMPersonalFreeViewController>(centre->gridItem(2), QStringLiteral("password-free"));
    Tour::shows([&] { return free->getFree() && !free->freeArr().isEmpty(); }, QStringLiteral("the offered limits"));
    tour.back();
    auto* complaint = tour.open<LMPersonalComplainViewController>(centre->gridItem(3), QStringLiteral("complaint"));
    complaint->contentTextView()->setFocus(); // typing: the desktop keyboard raises no 完成 bar over 提交
    tour.picture(QStringLiteral("complaint_typing"));
    complaint->contentTextView()->clearFocus();
    tour.back();
    tour.back();
}

// A push alert through the app's socket, as the operator's push service delivers it.
void pushAlert(Tour& tour)
{
    QLocalSocket socket;
    socket.connectToServer(platform::Config::shared().home() + QStringLiteral("/push.sock"));
    need(socket.waitForConnected(5000), QStringLiteral("the push socket"));
    socket.write(QStringLiteral(R"({"aps":{"alert":"您在文化街停车场的停车将在10分钟后到期"}})"
                                "\n")
                     .toUtf8());
    socket.flush();
    Tour::shows([] { return LocalMsgManager::getLocalMsgManager().getMessages().toArray().size() == 1; },
                QStringLiteral("the push alert stored"));
    Tour::shows([] { return platform::NoticeBanner::isVisible(); }, QStringLiteral("the alert's banner"));
    tour.visited(QStringLiteral("alert banner"));
    tour.picture(QStringLiteral("alert_banner"));
    Tour::tap(platform::NoticeBanner::view(), QStringLiteral("the banner away"));
    Tour::shows([] { return !platform::NoticeBanner::isVisible(); }, QStringLiteral("the banner gone"));
}

// More services: the message centre, arrears of one's own and of others, and the service pages; then the
// main menu's value-added services page.
void moreServices(Tour& tour, LMMainViewController* menu)
{
    pushAlert(tour);
    auto* more =
        tour.open<LMMoreServerViewController>(platform::viewWithTag(menu, 1004), QStringLiteral("more services"));
    auto* messages = tour.open<LMMoreServerMsgViewController>(
        platform::viewWithTag(more, LMMoreServerViewController::MessageTag), QStringLiteral("message centre"));
    Tour::shows([&] { return messages->pushRows().size() == 1; }, QStringLiteral("the pushed message"));
    Tour::tap(messages->titleSegmented()->findChild<QPushButton*>(QStringLiteral("segment1")),
              QStringLiteral("the system messages"));
    Tour::shows([&] { return !messages->sysMsgViewMutArray().isEmpty(); }, QStringLiteral("the complaint replies"));
    tour.picture(QStringLiteral("messages"));
    tour.back();

    auto* arrears = tour.open<LMArrearsSuppViewController>(
        platform::viewWithTag(more, LMMoreServerViewController::ArrearsTag), QStringLiteral("arrears payment"));
    Tour::shows([&] { return arrears->personalSupp()->selection().count() > 0; }, QStringLiteral("own arrears"));
    arrears->segmentSelect(1);
    Tour::shows([&] { return arrears->headerSegment()->selectedSegmentIndex() == 1; },
                QStringLiteral("arrears of others"));
    tour.back();

    webPage(tour, platform::viewWithTag(more, LMMoreServerViewController::InvoiceTag), QStringLiteral("invoice page"));
    webPage(tour, platform::viewWithTag(more, LMMoreServerViewController::WithdrawalTag),
            QStringLiteral("refund page"));
    webPage(tour, platform::viewWithTag(more, LMMoreServerViewController::SurveyTag), QStringLiteral("survey page"));
    tour.back();
    webPage(tour, platform::viewWithTag(menu, 1005), QStringLiteral("value-added services page"));
}

// The process's peak resident memory in KiB, or -1.
long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppFont::useOwnConfiguration(); // as the app draws its text
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chenglan-parking"));
    QApplication::setStyle(new AppStyle);
    AppFont::install();
    AppFont::addSystemFontsBehind(); // as the app does once its first frame is painted
    // Slides and fades end at once and the text cursor does not blink: the same pictures on every run.
    platform::Animation::setEnabled(false);
    QApplication::setCursorFlashTime(0);

    const QTimeZone zone("Asia/Shanghai");
    platform::Clock::setTimeZone(zone);
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0), zone));
    if (qEnvironmentVariableIsEmpty("CHENGLAN_POSITION"))
        qputenv("CHENGLAN_POSITION", "30.274100,120.155100");
    QTemporaryDir home;
    platform::Config& config = platform::Config::shared();
    config.setHome(home.path());

    testsupport::DevServerProcess devserver;
    if (!devserver.start()) {
        std::fprintf(stderr, "screen tour: the devserver did not start\n");
        return 1;
    }
    for (void (platform::Config::*set)(const QString&) :
         {&platform::Config::setAppServer, &platform::Config::setPayServer, &platform::Config::setPlaceServer})
        (config.*set)(devserver.baseUrl());
    config.setWebHost(devserver.baseUrl() + QStringLiteral("/pages/"));
    config.setMapTiles(QString());
    // Loopback is the only network here: the app is told it is on one.
    auto reachability = testsupport::FakeReachability::install();
    reachability->setNetworkStatus(1, false);

    platform::LocationDrivePositionSource positionSource({&platform::LocationService::create});
    platform::DriveManager::setDefaultPositionSource(&positionSource);
    platform::Window window;
    AppDelegate delegate(&window);
    platform::Application::shared().setDelegate(&delegate);
    platform::PushService::shared().listen(config.home() + QStringLiteral("/push.sock"));
    platform::PaymentSheet::setHostProvider([] { return static_cast<QWidget*>(platform::Window::keyWindow()); });

    Tour tour(window);
    int status = 0;
    try {
        LMMainViewController* menu = enterTheApp(tour);
        quickPark(tour, menu);
        nearby(tour, menu);
        wallet(tour, menu);
        personalCentre(tour, menu);
        moreServices(tour, menu);
        std::printf("visited %d screens\n", tour.screens());
        for (const QString& line : tour.cutScreens()) {
            std::fprintf(stderr, "screen tour: %s\n", qPrintable(line));
            status = 1;
        }
    } catch (const Unreached& unreached) {
        std::fprintf(stderr, "screen tour: could not reach %s\n", unreached.what.c_str());
        status = 1;
    }
    std::printf("peak-rss-kb %ld\n", peakResidentKiB());
    std::fflush(stdout);

    platform::Application::shared().setDelegate(nullptr);
    LMNet::sharedServer().stopNetworkListen();
    platform::ReachabilityBackend::install(nullptr);
    platform::PushService::shared().reset();
    QThreadPool::globalInstance()->waitForDone(); // the pool's work ends before the GUI goes
    return status;
}
