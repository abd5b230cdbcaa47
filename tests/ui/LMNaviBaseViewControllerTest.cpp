#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "UiFixture.h"
#include "platform/ActionSheet.h"
#include "platform/AlertController.h"
#include "platform/Application.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationItem.h"
#include "platform/PopupController.h"
#include "services/LMPendingRequest.h"
#include "services/LMTool.h"
#include "support/DesktopKeys.h"
#include "support/Screenshots.h"
#include "support/Wait.h"
#include "ui/RequestProgress.h"

using platform::NavigationController;
using platform::ProgressHUD;
using platform::ViewController;

namespace {

QColor hex(const char* text)
{
    return LMTool::sharedServer().colorWithHexString(QString::fromLatin1(text));
}

QList<ViewController*> stackOf(std::initializer_list<ViewController*> screens)
{
    return QList<ViewController*>(screens);
}

} // namespace

TEST_F(ScreenTest, AVisibleBarIsStyledAndItsBackItemPopsAndDismissesTheHud)
{
    auto* menu = new TitledScreen(QStringLiteral("菜单"));
    NavigationController* nav = showStack(menu);
    auto* screen = new TitledScreen(QStringLiteral("我的钱包"), /*ownBar=*/true);
    menu->enterViewAction(screen);
    ASSERT_EQ(nav->topViewController(), screen);

    platform::NavigationBar* bar = nav->navigationBar();
    EXPECT_EQ(bar->barTintColor(), hex("2da6ec"));
    EXPECT_EQ(bar->tintColor(), hex("ffffff"));
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, hex("ffffff"));
    EXPECT_EQ(bar->titleTextAttributes().font.pixelSize(), 20);
    EXPECT_EQ(bar->titleText(), QStringLiteral("我的钱包"));
    EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::Application::StatusBarStyle::LightContent);
    // The bundle's back image replaces the platform's own back button; showNaviBar draws nothing here.
    ASSERT_TRUE(screen->navigationItem()->hasLeftBarButtonItem());
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem().image.isNull());
    EXPECT_TRUE(bar->leftButton()->isVisible());
    EXPECT_FALSE(bar->backButton()->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("titleLabel")), nullptr);
    EXPECT_EQ(screen->leftBtn(), nullptr);
    EXPECT_EQ(screen->naviBarHeight(), platform::NavigationBar::barHeight);
    EXPECT_EQ(screen->statusHeight(), platform::Application::statusBarFullHeight);
    EXPECT_EQ(screen->toolBarHeight(), NavigationController::toolbarHeight);
    testsupport::Screenshots::save(&window, QStringLiteral("base_platform_bar"));

    ProgressHUD::show();
    QPointer<ViewController> gone(screen);
    ASSERT_TRUE(testsupport::screensSettled()); // a user acts on a screen at rest
    QTest::mouseClick(bar->leftButton(), Qt::LeftButton);
    EXPECT_EQ(nav->viewControllers(), stackOf({menu}));
    EXPECT_FALSE(ProgressHUD::isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return gone.isNull(); }));
}

TEST_F(ScreenTest, AHiddenBarGivesTheOwnTitleBarOnlyWhenAskedFor)
{
    struct Case
    {
        bool ownBar;
        bool hideBar;
        bool expectOwnBar;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "ownBar " << c.ownBar << " hideBar " << c.hideBar);
        auto* screen = new TitledScreen(QStringLiteral("投诉建议"), c.ownBar, c.hideBar);
        NavigationController* nav = showStack(screen);
        ASSERT_TRUE(screen->isViewLoaded());
        auto* title = screen->findChild<QLabel*>(QStringLiteral("titleLabel"));
        EXPECT_EQ(title != nullptr, c.expectOwnBar);
        EXPECT_EQ(screen->leftBtn() != nullptr, c.expectOwnBar);
        EXPECT_EQ(screen->navigationItem()->hasLeftBarButtonItem(), !c.hideBar);
        if (!c.expectOwnBar)
            continue;
        EXPECT_EQ(nav->isNavigationBarHidden(), true);
        EXPECT_EQ(title->text(), QStringLiteral("投诉建议"));
        EXPECT_EQ(title->geometry(), QRect(0, 20, window.width(), 44));
        EXPECT_EQ(backgroundOf(title), hex("2da6ec"));
        EXPECT_EQ(title->palette().color(QPalette::WindowText), hex("ffffff"));
        EXPECT_EQ(title->font().pixelSize(), 20);
        auto* strip = screen->findChild<QLabel*>(QStringLiteral("statusStrip"));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->geometry(), QRect(0, 0, window.width(), 20));
        auto* line = screen->findChild<QLabel*>(QStringLiteral("titleBottomLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->geometry(), QRect(0, 63, window.width(), 1));
        EXPECT_EQ(backgroundOf(line), hex("0c8753"));
        EXPECT_EQ(screen->leftBtn()->geometry(), QRect(0, 20, 44, 44));
        EXPECT_TRUE(screen->leftBtn()->isVisible());
        EXPECT_FALSE(screen->leftBtn()->icon().isNull());
        testsupport::Screenshots::save(&window, QStringLiteral("base_own_bar"));

        // A title set after the view loaded is not shown in the own bar.
        screen->setTitle(QStringLiteral("别的标题"));
        EXPECT_EQ(title->text(), QStringLiteral("投诉建议"));
    }
}

TEST_F(ScreenTest, TheOwnBarBackButtonPopsAndDismissesTheHud)
{
    auto* menu = new TitledScreen(QStringLiteral("菜单"), false, true);
    NavigationController* nav = showStack(menu);
    auto* screen = new TitledScreen(QStringLiteral("消息中心"), true, true);
    menu->enterViewAction(screen);
    ASSERT_NE(screen->leftBtn(), nullptr);
    ProgressHUD::show();
    ASSERT_TRUE(testsupport::screensSettled()); // a user acts on a screen at rest
    QTest::mouseClick(screen->leftBtn(), Qt::LeftButton);
    EXPECT_EQ(nav->viewControllers(), stackOf({menu}));
    EXPECT_FALSE(ProgressHUD::isVisible());
}

TEST_F(ScreenTest, WithoutANavigationControllerScreensArePresentedAndDismissed)
{
    auto* root = new TitledScreen(QStringLiteral("根"), true);
    window.setRootViewController(root);
    window.show();
    ASSERT_TRUE(root->isViewLoaded());
    EXPECT_EQ(root->naviBarHeight(), 0);
    EXPECT_EQ(root->toolBarHeight(), 0);
    // No navigation controller: the own bar is drawn (with a bar height of 0 it is the strip and the line).
    EXPECT_NE(root->findChild<QLabel*>(QStringLiteral("titleLabel")), nullptr);

    auto* next = new TitledScreen(QStringLiteral("下一屏"));
    ProgressHUD::show();
    root->enterViewAction(next);
    EXPECT_FALSE(ProgressHUD::isVisible());
    EXPECT_EQ(root->presentedViewController(), next);
    EXPECT_EQ(next->presentingViewController(), root);

    // The presenter does not go back: it is not presented itself, and what it presents stays.
    root->returnBtnAction();
    EXPECT_EQ(root->presentedViewController(), next);

    ProgressHUD::show();
    next->returnBtnAction();
    EXPECT_FALSE(ProgressHUD::isVisible());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // A second tap on the dismissed screen does nothing to the root.
    next->returnBtnAction();
    EXPECT_EQ(window.rootViewController(), root);
    EXPECT_TRUE(root->isVisible());
}

TEST_F(ScreenTest, ReturnActsOnlyForTheTopScreenOfItsStack)
{
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        platform::Animation::setEnabled(animated);
        auto* a = new TitledScreen(QStringLiteral("A"));
        NavigationController* nav = showStack(a);
        auto* b = new TitledScreen(QStringLiteral("B"));
        auto* c = new TitledScreen(QStringLiteral("C"));
        nav->setViewControllers({a, b, c});

        // Beneath the top, and at the root: nothing.
        b->returnBtnAction();
        a->returnBtnAction();
        EXPECT_EQ(nav->viewControllers(), stackOf({a, b, c}));

        // A double tap pops once, also while the first pop still slides.
        QPointer<TitledScreen> left(c);
        c->returnBtnAction();
        c->returnBtnAction();
        EXPECT_EQ(nav->viewControllers(), stackOf({a, b}));
        ASSERT_TRUE(testsupport::waitUntil([&] { return b->appearance() == ViewController::Appearance::Appeared; }));

        // A late call on a screen that has left the stack (still alive) does nothing.
        if (left)
            left->returnBtnAction();
        EXPECT_EQ(nav->viewControllers(), stackOf({a, b}));
    }
}

TEST_F(ScreenTest, TheTopLineStaysOneLineOverTheContentAfterManyAppearances)
{
    auto* screen = new TitledScreen(QStringLiteral("A"), true, true);
    NavigationController* nav = showStack(screen);
    for (int i = 0; i < 3; ++i) {
        nav->pushViewController(new TitledScreen(QStringLiteral("B")), false);
        nav->popViewController(false);
    }
    EXPECT_EQ(screen->appearances, 4);
    const auto lines = screen->findChildren<QWidget*>(QStringLiteral("topLine"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->geometry(), QRect(0, 0, screen->width(), 1));
    EXPECT_EQ(backgroundOf(lines.first()), hex("0c8753"));
    // Above the own bar's status strip, which was laid at the same place.
    EXPECT_EQ(screen->childAt(5, 0), lines.first());
    EXPECT_EQ(screen->childAt(screen->width() - 5, 0), lines.first());
    EXPECT_TRUE(nav->isToolbarHidden());
}

// On the desktop Escape goes back as the back button does: with the focus in a field of the screen, or on
// nothing; a one-button alert takes Enter and Escape for its button.
TEST_F(ScreenTest, EscapeGoesBackAndAOneButtonAlertTakesEnterAndEscape)
{
    auto* menu = new TitledScreen(QStringLiteral("菜单"));
    NavigationController* nav = showStack(menu);
    auto* screen = new TitledScreen(QStringLiteral("钱包"));
    auto* field = new QLineEdit(screen);
    menu->enterViewAction(screen);
    ASSERT_EQ(nav->topViewController(), screen);
    ASSERT_TRUE(testsupport::screensSettled()); // a user acts on a screen at rest
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return nav->topViewController() == menu; }));

    auto* second = new TitledScreen(QStringLiteral("充值"));
    menu->enterViewAction(second);
    ASSERT_EQ(nav->topViewController(), second);
    if (QWidget* focused = window.focusWidget())
        focused->clearFocus();
    ASSERT_TRUE(testsupport::screensSettled()); // a user acts on a screen at rest
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return nav->topViewController() == menu; }));
    // At the root there is nothing to go back to.
    ASSERT_TRUE(testsupport::screensSettled()); // a user acts on a screen at rest
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(nav->viewControllers(), stackOf({menu}));

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        int tapped = 0;
        auto* alert = new platform::AlertController(QStringLiteral("提示"), QStringLiteral("已保存"));
        alert->addAction({QStringLiteral("确定"), platform::AlertAction::Style::Default, [&] { ++tapped; }});
        menu->presentViewController(alert, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return menu->presentedViewController() == alert; }));
        ASSERT_TRUE(testsupport::screensSettled()); // the last alert's close has settled
        QTest::keyClick(alert, key);
        ASSERT_TRUE(testsupport::waitUntil([&] { return tapped == 1 && !menu->presentedViewController(); }));
        EXPECT_EQ(nav->viewControllers(), stackOf({menu})) << "the key closed the alert, nothing more";
    }
}

// The indicator belongs to a request: up while it is under way, down when it ends, whichever way.
TEST_F(ScreenTest, TheProgressIndicatorLastsAsLongAsItsRequest)
{
    showStack(new TitledScreen(QStringLiteral("菜单")));
    LMPendingRequest idle;
    RequestProgress::show(idle);
    EXPECT_FALSE(ProgressHUD::isVisible());

    LMPendingRequest request = LMPendingRequest::begin();
    RequestProgress::show(request);
    EXPECT_TRUE(ProgressHUD::isVisible());
    request.deliver([] {})();
    EXPECT_FALSE(ProgressHUD::isVisible());

    {
        LMPendingRequest dropped = LMPendingRequest::begin();
        RequestProgress::show(dropped);
        EXPECT_TRUE(ProgressHUD::isVisible());
    }
    EXPECT_FALSE(ProgressHUD::isVisible());
}

// Several requests share the one indicator: it stays up while any of them is under way, whichever ends first
// and however; the back action takes it down at once, and a request from before that does not count after.
TEST_F(ScreenTest, TheProgressIndicatorStaysUpWhileAnyRequestThatShowedItIsUnderWay)
{
    showStack(new TitledScreen(QStringLiteral("菜单")));
    for (const bool firstAnswered : {true, false}) {
        SCOPED_TRACE(firstAnswered ? "the first answered" : "the first cancelled");
        LMPendingRequest first = LMPendingRequest::begin();
        LMPendingRequest second = LMPendingRequest::begin();
        RequestProgress::show(first);
        RequestProgress::show(second);
        if (firstAnswered)
            first.deliver([] {})();
        else
            first.cancel();
        EXPECT_TRUE(ProgressHUD::isVisible());
        second.deliver([] {})();
        EXPECT_FALSE(ProgressHUD::isVisible());
    }

    LMPendingRequest earlier = LMPendingRequest::begin();
    RequestProgress::show(earlier);
    ProgressHUD::dismiss();
    EXPECT_FALSE(ProgressHUD::isVisible());
    LMPendingRequest later = LMPendingRequest::begin();
    RequestProgress::show(later);
    earlier.cancel();
    EXPECT_TRUE(ProgressHUD::isVisible());
    later.cancel();
    EXPECT_FALSE(ProgressHUD::isVisible());
}

namespace {

// Three screens on the stack, with animations on.
struct SlidingStack
{
    explicit SlidingStack(bool ownBars)
        : a(new TitledScreen(QStringLiteral("A"), ownBars, ownBars))
        , b(new TitledScreen(QStringLiteral("B"), ownBars, ownBars))
        , c(new TitledScreen(QStringLiteral("C"), ownBars, ownBars))
    {
        platform::Animation::setEnabled(true);
    }
    void fill(NavigationController* navigation)
    {
        nav = navigation;
        nav->setViewControllers({a, b, c});
    }
    // The top screen in view, its slide ended, nothing moving any more.
    [[nodiscard]] bool settled() const
    {
        return testsupport::waitUntil([this] {
            const ViewController* top = nav->topViewController();
            return top && top->appearance() == ViewController::Appearance::Appeared && !platform::InputGate::isHeld();
        });
    }
    TitledScreen* a;
    TitledScreen* b;
    TitledScreen* c;
    NavigationController* nav = nullptr;
};

} // namespace

// Back tapped twice, or Escape pressed twice, while the first pop still slides leaves one screen, whichever
// way the second one comes: the shared bar's item, the own bar's button of the screen coming back into
// view, or Escape with the focus on nothing.
TEST_F(ScreenTest, ASecondBackWhileTheScreenSlidesOutLeavesOnlyOneScreen)
{
    struct Case
    {
        const char* name;
        bool ownBars;
        std::function<void(SlidingStack&)> back;
    };
    const auto key = [this](SlidingStack&) {
        if (QWidget* focused = window.focusWidget())
            focused->clearFocus();
        QTest::keyClick(&window, Qt::Key_Escape);
    };
    const auto barItem = [](SlidingStack& s) {
        QTest::mouseClick(s.nav->navigationBar()->leftButton(), Qt::LeftButton);
    };
    const Case cases[] = {
        {"shared bar", false, barItem},
        {"Escape", false, key},
        {"Escape on own bars", true, key},
        {"own bar's button", true,
         [](SlidingStack& s) {
             auto* top = static_cast<TitledScreen*>(s.nav->topViewController());
             QTest::mouseClick(top->leftBtn(), Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlidingStack stack(c.ownBars);
        stack.fill(showStack(stack.a));
        ASSERT_TRUE(stack.settled());
        c.back(stack);
        c.back(stack);
        ASSERT_TRUE(stack.settled());
        EXPECT_EQ(stack.nav->viewControllers(), stackOf({stack.a, stack.b}));
        // Once the slide has ended, back goes back again.
        c.back(stack);
        ASSERT_TRUE(stack.settled());
        EXPECT_EQ(stack.nav->viewControllers(), stackOf({stack.a}));
    }
}

namespace {

// A screen with an entry that opens a new screen on each tap.
class EntryScreen : public TitledScreen
{
public:
    EntryScreen()
        : TitledScreen(QStringLiteral("菜单"))
        , entry(new QPushButton(QStringLiteral("我的钱包"), this))
    {
        entry->setGeometry(20, 100, 120, 40);
        connect(entry, &QPushButton::clicked, this,
                [this] { enterViewAction(new TitledScreen(QStringLiteral("钱包"))); });
    }
    QPushButton* entry;
};

} // namespace

// A quick double tap on an entry opens one screen; a screen that is not on top opens nothing, and the
// screen it was given goes.
TEST_F(ScreenTest, AnEntryOpensOneScreenFromTheTopScreenOnly)
{
    platform::Animation::setEnabled(true);
    auto* menu = new EntryScreen;
    NavigationController* nav = showStack(menu);
    ASSERT_TRUE(testsupport::waitUntil([&] { return menu->appearance() == ViewController::Appearance::Appeared; }));

    QTest::mouseClick(menu->entry, Qt::LeftButton);
    QTest::mouseClick(menu->entry, Qt::LeftButton);
    ASSERT_EQ(nav->viewControllers().size(), 2);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return nav->topViewController()->appearance() == ViewController::Appearance::Appeared; }));
    EXPECT_EQ(nav->viewControllers().size(), 2);

    QPointer<TitledScreen> refused = new TitledScreen(QStringLiteral("另一屏"));
    menu->enterViewAction(refused);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    EXPECT_TRUE(testsupport::waitUntil([&] { return refused.isNull(); }));
}

// A screen's answers and bound callbacks end when the user leaves it, not when its slide out ends.
TEST_F(ScreenTest, ALeftScreenTakesNoAnswerWhileItSlidesOut)
{
    platform::Animation::setEnabled(true);
    auto* menu = new TitledScreen(QStringLiteral("菜单"));
    NavigationController* nav = showStack(menu);
    auto* detail = new TitledScreen(QStringLiteral("详情"));
    menu->enterViewAction(detail);
    ASSERT_TRUE(testsupport::waitUntil([&] { return detail->appearance() == ViewController::Appearance::Appeared; }));

    int answers = 0;
    auto* request = new LMPendingRequest(LMPendingRequest::begin());
    QObject::connect(detail, &QObject::destroyed, [request] { delete request; });
    const auto answer = request->deliver([&] { ++answers; });
    detail->returnBtnAction();
    testsupport::turnEventLoop();
    answer();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return menu->appearance() == ViewController::Appearance::Appeared; }));
    EXPECT_EQ(nav->topViewController(), menu);
}

// The desktop sends a key to the widget with the focus, which may lie in the screen under an alert or a
// popup: Escape answers what is on top (an alert's cancel or its one button, a sheet's cancel, a popup's
// close) and leaves the screen under it where it is; the next Escape goes back.
TEST_F(ScreenTest, EscapeAnswersWhatIsOnTopWhereverTheFocusIs)
{
    auto* menu = new TitledScreen(QStringLiteral("菜单"));
    NavigationController* nav = showStack(menu);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto pressEscape = [] { testsupport::pressKey(Qt::Key_Escape); };

    struct Case
    {
        const char* what;
        std::function<ViewController*(QStringList& answers)> make;
        QStringList answered;
        bool focusInside = false; // the focus moved into a field of what is shown
    };
    const auto alertOf = [](QStringList& answers,
                            const QList<std::pair<QString, platform::AlertAction::Style>>& buttons) {
        auto* alert = new platform::AlertController(QString(), QStringLiteral("确定要移除该车牌吗?"));
        for (const auto& [title, style] : buttons)
            alert->addAction({title, style, [&answers, title] { answers.append(title); }});
        return alert;
    };
    const std::vector<Case> cases{
        {"an alert of one button",
         [&alertOf](QStringList& answers) {
             return alertOf(answers, {{QStringLiteral("确定"), platform::AlertAction::Style::Default}});
         },
         {QStringLiteral("确定")}},
        {"an alert with a cancel button",
         [&alertOf](QStringList& answers) {
             return alertOf(answers, {{QStringLiteral("删除"), platform::AlertAction::Style::Default},
                                      {QStringLiteral("保留"), platform::AlertAction::Style::Cancel}});
         },
         {QStringLiteral("保留")}},
        {"an action sheet",
         [](QStringList& answers) {
             auto* sheet = new platform::ActionSheet(QString(), QStringLiteral("取消"), {QStringLiteral("相册")});
             sheet->setHandler([&answers](int index) { answers.append(QString::number(index)); });
             return sheet;
         },
         {QStringLiteral("0")}},
        {"a popup",
         [](QStringList&) { return new platform::PopupController(new TitledScreen(QStringLiteral("收费规则"))); },
         {}},
        {"a popup with the focus in its screen",
         [](QStringList&) {
             auto* rules = new TitledScreen(QStringLiteral("收费规则"));
             new QLineEdit(rules);
             return new platform::PopupController(rules);
         },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* screen = new TitledScreen(QStringLiteral("车辆绑定"));
        auto* field = new QLineEdit(screen);
        menu->enterViewAction(screen);
        ASSERT_EQ(nav->topViewController(), screen);
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);

        QStringList answers;
        QPointer<ViewController> shown = c.make(answers);
        screen->presentViewController(shown, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown && shown->isVisible(); }));
        if (c.focusInside) {
            auto* inside = shown->findChild<QLineEdit*>();
            ASSERT_NE(inside, nullptr);
            inside->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), inside);
        }
        pressEscape();
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown.isNull(); }));
        EXPECT_EQ(answers, c.answered);
        EXPECT_EQ(nav->viewControllers(), stackOf({menu, screen})) << "Escape went to the screen under it";

        pressEscape();
        ASSERT_TRUE(testsupport::waitUntil([&] { return nav->viewControllers() == stackOf({menu}); }));
    }
}

// A pushed screen with nothing to take the focus leaves it on the field of the screen beneath, hidden now:
// Escape as the desktop sends it still goes back from the screen in view, each time.
TEST_F(ScreenTest, EscapeGoesBackWhenTheFocusWasLeftOnAHiddenScreen)
{
    auto* menu = new TitledScreen(QStringLiteral("菜单"));
    NavigationController* nav = showStack(menu);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* list = new TitledScreen(QStringLiteral("停车清单"));
    auto* field = new QLineEdit(list);
    menu->enterViewAction(list);
    field->setFocus();
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        auto* detail = new TitledScreen(QStringLiteral("详情"));
        list->enterViewAction(detail);
        ASSERT_EQ(nav->topViewController(), detail);
        testsupport::pressKey(Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return nav->topViewController() == list && list->appearance() == ViewController::Appearance::Appeared;
        }));
    }
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([&] { return nav->viewControllers() == stackOf({menu}); }));
}
