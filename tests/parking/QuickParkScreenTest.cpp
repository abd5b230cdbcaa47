// The quick-park screen's inputs: berth field and query, hours, plates, pay styles, links.
#include "QuickParkFixture.h"

#include <QClipboard>
#include <QListWidget>
#include <QScrollArea>

#include "parking/LMRuleInfoViewController.h"
#include "platform/PopupController.h"
#include "support/AtRest.h"
#include "support/DesktopKeys.h"
#include "support/Screenshots.h"
#include "ui/LMWebViewController.h"

using namespace quickparktest;

TEST_F(QuickParkTest, TheBerthFieldKeepsSixUpperCaseCharactersAndQueriesThem)
{
    // Pasting all seven characters in one step exercises the cut to six and the upper-casing
    // together; the field must come out as "12AB56" and be queried as exactly one request.
    open();
    // Pasted in one go: cut to six, upper case, queried as a new stay.
    screen->berthTextField()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("12ab567"));
    QTest::keySequence(screen->berthTextField(), QKeySequence::Paste);
    // waitUntil demands exactly one request, so a paste that queried twice or not at all fails
    // here.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/charge_rules/berth_price") == 1; }));
    EXPECT_EQ(screen->berthTextField()->text(), QStringLiteral("12AB56"));
    EXPECT_EQ(query(lastTo("/charge_rules/berth_price"), QStringLiteral("berthCode")), QStringLiteral("12AB56"));
    // A buyStatus of "0" marks the query as a new stay, not a purchase already under way.
    EXPECT_EQ(query(lastTo("/charge_rules/berth_price"), QStringLiteral("buyStatus")), QStringLiteral("0"));
    // A complete code also takes focus away from the field, which the later typing does not depend
    // on because typeBerth drives the field directly.
    EXPECT_FALSE(screen->berthTextField()->hasFocus());

    // Five characters send nothing; a seventh typed after a query keeps the six and queries them again.
    screen->berthTextField()->clear();
    // "10010" is only five characters long; the 50 ms spin gives any request it might wrongly send
    // time to reach the server before the count is checked.
    typeBerth(QStringLiteral("10010"), false);
    testsupport::spin(50);
    // The one request so far is still the paste's.
    EXPECT_EQ(requestsTo("/charge_rules/berth_price"), 1);
    // The sixth character completes "100101" and sends the second request; the typed "9" after it
    // is dropped, yet the six kept characters are queried once more, making three.
    typeBerth(QStringLiteral("1"));
    typeBerth(QStringLiteral("9"));
    EXPECT_EQ(screen->berthTextField()->text(), QStringLiteral("100101"));
    EXPECT_EQ(requestsTo("/charge_rules/berth_price"), 3);
    EXPECT_EQ(query(lastTo("/charge_rules/berth_price"), QStringLiteral("berthCode")), QStringLiteral("100101"));
}

TEST_F(QuickParkTest, BerthAnswersThatCannotBePricedRaiseAnAlertThatEmptiesTheField)
{
    // name labels the trace, answer is scripted for the berth-price path, and alert is the exact
    // message the alert must show.
    struct Case
    {
        const char* name;
        ScriptedAnswer answer;
        const char* alert;
    };
    // A failed query shows the screen's own sentence rather than the server's message; an entry
    // time that is missing, null, empty or unreadable gives a single shared message.
    const Case cases[] = {
        {"failed query", failure(QStringLiteral("泊位号不存在")), "您输入的泊位号不存在"},
        {"entry time missing", success(berthData("100103", QJsonValue::Undefined, {})),
         "驶入时间异常，请重新输入泊位号"},
        {"entry time null", success(berthData("100103", QJsonValue::Null, {})), "驶入时间异常，请重新输入泊位号"},
        {"entry time empty", success(berthData("100103", QStringLiteral(""), {})), "驶入时间异常，请重新输入泊位号"},
        {"entry time unreadable", success(berthData("100103", QStringLiteral("today"), {})),
         "驶入时间异常，请重新输入泊位号"},
    };
    open();
    // One screen serves every case, so each case also proves that the previous alert left the
    // screen ready to query again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(appPath("/charge_rules/berth_price"), c.answer);
        typeBerth(QStringLiteral("100103"));
        platform::AlertController* shown = waitForAlert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->message(), QString::fromUtf8(c.alert));
        EXPECT_TRUE(shown->title().isEmpty());
        // The alert goes away only through its button; the later checks run after it has closed,
        // because dismissing it is what empties the field.
        tap(shown->buttonForAction(QStringLiteral("我知道了")));
        ASSERT_TRUE(waitUntil([&] { return alert() == nullptr; }));
        EXPECT_EQ(screen->berthTextField()->text(), QString());
        // The hour limit falls back to 1 with the berth gone, the same value it has before any
        // berth.
        EXPECT_EQ(screen->maxHour(), 1);
        EXPECT_FALSE(screen->hasValidBerth());
        // The field no longer holds a berth: the rules link says so.
        tap(child("viewChargingRules"));
        EXPECT_EQ(lastToast(), QStringLiteral("请正确输入泊位号"));
    }
}

// A lookup that got no answer, or none that reads, is no verdict on the berth: the request layer's text
// says what went wrong, and the berth, its price and the amount shown stay; only the server's refusal
// says the berth does not exist.
TEST_F(QuickParkTest, ALookupWithoutAnAnswerSaysSoAndKeepsWhatIsShown)
{
    // Each answer never reaches the screen as usable data: the first closes the connection, the
    // second returns HTML where JSON is expected.
    const std::pair<ScriptedAnswer, const char*> cases[] = {
        {ScriptedAnswer::close(), "服务器连接错误"},
        {ScriptedAnswer::html(), "http请求的结果数据json转换失败"},
    };
    open();
    // A priced berth and the pre-buy style come first, so there is an amount and a price that a
    // bad lookup could wrongly wipe.
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    const QString amount = amountShown();
    const QString price = label("label_price")->text();
    for (const auto& [answer, text] : cases) {
        SCOPED_TRACE(text);
        server.setAnswer(appPath("/charge_rules/berth_price"), answer);
        // Clearing earlier toasts lets waitForToast see only this case's text.
        platform::Toast::clearRecentTexts();
        // The field is emptied so that typing "100104" forms a fresh six-character code and
        // triggers a new query.
        screen->berthTextField()->clear();
        typeBerth(QStringLiteral("100104"));
        ASSERT_TRUE(waitForToast(QString::fromUtf8(text)));
        testsupport::Screenshots::save(window.get(), QStringLiteral("quick_park_lookup_unanswered"));
        // The spin leaves room for an alert that might come late; none may appear.
        testsupport::spin(50);
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(screen->berthTextField()->text(), QStringLiteral("100104"));
        // The field shows the new code, but the loaded berth is still the earlier "100101", so a
        // lookup that failed replaced nothing.
        EXPECT_EQ(screen->berth()->berthcode.toString(), QStringLiteral("100101"));
        EXPECT_EQ(amountShown(), amount);
        EXPECT_EQ(label("label_price")->text(), price);
    }
}

TEST_F(QuickParkTest, APricedBerthShowsItsAmountInPreBuyAndTheRulesPopup)
{
    open();
    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    // With the default single hour, the amount equals one hour at the 2.50 hourly price held in
    // label_price.
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额：2.50元"));
    EXPECT_EQ(plainText(label("label_MebOverage")), QStringLiteral("账户金额：88.50元"));
    EXPECT_EQ(label("label_price")->text(), QStringLiteral("2.50元/小时"));
    // label_price carries its text even while hidden, so its content is checked apart from its
    // visibility.
    EXPECT_FALSE(label("label_price")->isVisible());
    testsupport::Screenshots::save(window.get(), QStringLiteral("quick_park_price"));

    tap(child("viewChargingRules"));
    platform::PopupController* popup = nullptr;
    // The lambda assigns popup as it polls, so once the wait ends popup points at the visible
    // popup.
    ASSERT_TRUE(
        waitUntil([&] { return (popup = window->findChild<platform::PopupController*>()) && popup->isVisible(); }));
    auto* rules = popup->findChild<LMRuleInfoViewController*>();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->title(), QStringLiteral("收费规则"));
    // The priced berth has a single day rule, so the rules view holds one row covering the whole
    // day.
    ASSERT_EQ(rules->arrayData().size(), 1);
    EXPECT_EQ(rules->findChild<QLabel*>(QStringLiteral("timeLabel"))->text(), QStringLiteral("00:00-23:59"));
    testsupport::Screenshots::save(window.get(), QStringLiteral("quick_park_rules_popup"));
    // A tap beside the card closes it.
    testsupport::clickAtRest(popup, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(waitUntil([&] { return window->findChild<platform::PopupController*>() == nullptr; }));

    // "000000" is queried like any code but is no berth to buy on.
    setBerth(QStringLiteral("000000"), QStringLiteral("2026-12-12 09:15:00"), {dayRule(QStringLiteral("2"))});
    screen->berthTextField()->clear();
    typeBerth(QStringLiteral("000000"));
    // The wait confirms the query for "000000" ran and loaded that berth before its validity is
    // checked.
    ASSERT_TRUE(waitUntil([&] { return screen->berth() && screen->berth()->berthcode == QStringLiteral("000000"); }));
    EXPECT_FALSE(screen->hasValidBerth());
    tap(child("viewChargingRules"));
    EXPECT_EQ(lastToast(), QStringLiteral("请正确输入泊位号"));
}

TEST_F(QuickParkTest, HoursStepWithinTheLimitAndACountAboveANewLimitStays)
{
    open();
    // PreBuy is chosen before any berth so that the stepper is uncovered and its taps reach the
    // buttons.
    tapTag(LMParkNewViewController::PreBuyTag);
    // Before any berth: both buttons only ask for one.
    tap(child("addNumBtn"));
    EXPECT_EQ(lastToast(), QStringLiteral("请输入泊位号"));
    tap(child("cutNumBtn"));
    EXPECT_EQ(lastToast(), QStringLiteral("请输入泊位号"));

    // Entered yesterday at 22:30: 25 hours fit before the end of today; at 09:15 the first that ends after
    // now is the eleventh (09:30).
    setBerth(QStringLiteral("100101"), QStringLiteral("2026-12-11 22:30:00"), {dayRule(QStringLiteral("2"))});
    // Worked example: the car entered at 22:30 the day before, so its 25th hour ends at 23:30
    // today and its 26th would run into tomorrow; the 10th hour ends at 08:30, before 09:15, and
    // the 11th ends at 09:30.
    typePricedBerth();
    EXPECT_EQ(screen->maxHour(), 25);
    EXPECT_EQ(hoursShown(), QStringLiteral("11 小时"));
    for (int i = 0; i < 4; ++i)
        tap(child("addNumBtn"));
    // Four taps on "+" raise 11 to 15, and 15 hours × 2 = 30.00.
    EXPECT_EQ(hoursShown(), QStringLiteral("15 小时"));
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额：30.00元"));

    // Berth B entered today at 21:30 allows 2 hours: the count stays 15, priced at 15.
    platform::Toast::clearRecentTexts();
    // Moving the clock to 21:40 makes the new berth's limit small: from 21:30, two hours end at
    // 23:30 and a third would end after midnight.
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(21, 40), platform::Clock::timeZone()));
    setBerth(QStringLiteral("100102"), QStringLiteral("2026-12-12 21:30:00"), {dayRule(QStringLiteral("3"))});
    screen->berthTextField()->clear();
    typePricedBerth(QStringLiteral("100102"));
    EXPECT_EQ(screen->maxHour(), 2);
    // The count of 15 sits above the new limit of 2 but is left as it is, and it is priced at the
    // new fee: 15 × 3 = 45.00.
    EXPECT_EQ(hoursShown(), QStringLiteral("15 小时"));
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额：45.00元"));
    tap(child("addNumBtn"));
    // lastToastIs is used together with printing the last toast, so a failure shows which text
    // actually appeared.
    EXPECT_TRUE(lastToastIs(QStringLiteral("您购买的时长已到达封顶收费时长，请勿再次点击")))
        << lastToast().toStdString();
    tap(child("cutNumBtn"));
    // One tap on "-" still works above the limit: 14 × 3 = 42.00.
    EXPECT_EQ(hoursShown(), QStringLiteral("14 小时"));
    EXPECT_EQ(amountShown(), QStringLiteral("应付金额：42.00元"));
    // Fifteen taps from 14 would reach -1; the count stops at 1.
    for (int i = 0; i < 15; ++i)
        tap(child("cutNumBtn"));
    EXPECT_EQ(hoursShown(), QStringLiteral("1 小时")); // never below one
}

// Bought hours end after now: the list starts at the first hour that reaches past now (one that ends exactly
// now is past) and "-" goes no lower; a free night that runs on past now lets the first hour do. When no hour
// of today reaches past now the screen says so and buys nothing.
TEST_F(QuickParkTest, HoursOnOfferEndAfterNow)
{
    // The rule's start and end carry the given times of day, and its first-hour fee and hourly fee
    // are equal, so an amount is simply hours × fee.
    const auto rule = [](const char* from, const char* to, const char* fee) {
        return QJsonObject{{QStringLiteral("rulesstarttime"), QStringLiteral("2016-01-01 %1").arg(QLatin1String(from))},
                           {QStringLiteral("rulesendtime"), QStringLiteral("2016-01-01 %1").arg(QLatin1String(to))},
                           {QStringLiteral("hourfee"), QLatin1String(fee)},
                           {QStringLiteral("firsthourfee"), QLatin1String(fee)},
                           {QStringLiteral("maxfee"), QStringLiteral("100")},
                           {QStringLiteral("districttype"), QStringLiteral("0")}};
    };
    // The night from 00:00 to 07:59 is free; from 08:00 on, each hour costs 3.
    const QJsonArray freeNight{rule("00:00:00", "07:59:00", "0"), rule("08:00:00", "23:59:59", "3")};
    // first is the hour count the screen must start with, leave is the matching end of billing,
    // and amount is the expected total for that count.
    const struct
    {
        const char* name;
        QTime now;
        const char* entry;
        QJsonArray rules;
        int first; // 0: none of today's
        const char* leave;
        const char* amount;
    } cases[] = {
        {"in at 05:48, at 09:50: five hours, to 10:48",
         QTime(9, 50),
         "2026-12-12 05:48:00",
         {dayRule(QStringLiteral("6"))},
         5,
         "2026-12-12 10:48:00",
         "30.00"},
        {"the hour that ends exactly now is past",
         QTime(9, 50),
         "2026-12-12 05:50:00",
         {dayRule(QStringLiteral("6"))},
         5,
         "2026-12-12 10:50:00",
         "30.00"},
        {"in since yesterday evening",
         QTime(9, 15),
         "2026-12-11 22:30:00",
         {dayRule(QStringLiteral("2"))},
         11,
         "2026-12-12 09:30:00",
         "22.00"},
        {"a free night runs on past now", QTime(7, 30), "2026-12-12 05:00:00", freeNight, 1, "2026-12-12 08:00:00",
         "0.00"},
        {"a car that has just come in",
         QTime(9, 15),
         "2026-12-12 09:15:00",
         {dayRule(QStringLiteral("2.5"))},
         1,
         "2026-12-12 10:15:00",
         "2.50"},
        {"no hour of today reaches past now",
         QTime(23, 30),
         "2026-12-12 05:10:00",
         {dayRule(QStringLiteral("2"))},
         0,
         "",
         "0.00"},
    };
    // Worked cases: from an entry at 05:48 the 4th hour ends at 09:48, before 09:50, so the count
    // starts at 5 (5 × 6 = 30.00); from 05:50 the 4th hour ends exactly at 09:50 and counts as
    // past; from 05:10 the 18th hour ends at 23:10, before 23:30, and the 19th ends tomorrow, so
    // no hour of today is left.
    const QString noHours = QStringLiteral("今日已无可预买的时长");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Toast::clearRecentTexts();
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), c.now, platform::Clock::timeZone()));
        setBerth(QStringLiteral("100306"), QString::fromLatin1(c.entry), c.rules);
        // open() runs after setBerth so that every case starts on a fresh screen loaded with that
        // case's clock and rules.
        open();
        typePricedBerth(QStringLiteral("100306"));
        tapTag(LMParkNewViewController::PreBuyTag);
        // sent records the requests that could buy before any pay tap; the case with no hours must
        // add none to it.
        const int sent = requestsTo("/overage/get_no_pay_money") + requestsTo("/prepay/prebuy");
        if (!c.first) {
            EXPECT_TRUE(waitForToast(noHours));
            platform::Toast::clearRecentTexts();
            tap(child("addNumBtn"));
            EXPECT_EQ(lastToast().toStdString(), noHours.toStdString());
            platform::Toast::clearRecentTexts();
            tapTag(LMParkNewViewController::PayMoneyBtnTag);
            EXPECT_EQ(lastToast().toStdString(), noHours.toStdString());
            EXPECT_EQ(amountShown().toStdString(), "应付金额：0.00元");
            EXPECT_EQ(requestsTo("/overage/get_no_pay_money") + requestsTo("/prepay/prebuy"), sent);
            continue;
        }
        EXPECT_EQ(hoursShown().toStdString(), std::to_string(c.first) + " 小时");
        EXPECT_EQ(screen->endBillingTime().toStdString(), c.leave);
        EXPECT_EQ(amountShown().toStdString(), "应付金额：" + std::string(c.amount) + "元");
        // At the first hour on offer, "-" must leave both the count and the end time unchanged,
        // and it raises no toast.
        tap(child("cutNumBtn"));
        EXPECT_EQ(hoursShown().toStdString(), std::to_string(c.first) + " 小时")
            << "an hour that ends in the past was offered";
        EXPECT_EQ(screen->endBillingTime().toStdString(), c.leave);
        EXPECT_TRUE(platform::Toast::recentTexts().isEmpty());
    }
}

TEST_F(QuickParkTest, PayStylesShowTheAmountOnlyInPreBuyAndKeepTheHours)
{
    open();
    QWidget* cover = platform::viewWithTag(screen, LMParkNewViewController::CoverTag);
    QWidget* pay = platform::viewWithTag(screen, LMParkNewViewController::PayMoneyBtnTag);
    // At load: automatic deduction, the stepper covered, no amount.
    EXPECT_EQ(screen->parkPayStype(), LMParkNewViewController::AutoDeduction);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(label("label_totalMoney")->isVisible());
    // lowY is where the pay button sits while the amount rows are hidden.
    const int lowY = pay->y();

    typePricedBerth();
    tapTag(LMParkNewViewController::PreBuyTag);
    EXPECT_EQ(screen->parkPayStype(), LMParkNewViewController::PreBuy);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(label("label_totalMoney")->isVisible());
    EXPECT_TRUE(label("label_MebOverage")->isVisible());
    // The amount and balance rows shown in PreBuy push the pay button lower.
    EXPECT_GT(pay->y(), lowY);
    // This raises the count to 2 hours, which the other pay styles must keep.
    tap(child("addNumBtn"));

    for (int tag : {int(LMParkNewViewController::PostPayTag), int(LMParkNewViewController::AutoDeductionTag)}) {
        tapTag(tag);
        EXPECT_TRUE(cover->isVisible());
        EXPECT_FALSE(label("label_totalMoney")->isVisible());
        EXPECT_EQ(pay->y(), lowY);
        EXPECT_EQ(hoursShown(), QStringLiteral("2 小时"));
        // The cover takes the stepper's taps.
        testsupport::clickAtRest(window.get(), Qt::LeftButton, {},
                                 child("addNumBtn")->mapTo(window.get(), child("addNumBtn")->rect().center()));
        EXPECT_EQ(hoursShown(), QStringLiteral("2 小时"));
    }
    // The loop ends on the automatic-deduction tag, so that style is the one left selected.
    EXPECT_EQ(screen->parkPayStype(), LMParkNewViewController::AutoDeduction);
}

TEST_F(QuickParkTest, BoundPlatesFillTheBoxesAndTheDropDown)
{
    struct Case
    {
        const char* name;
        QJsonArray plates;
        QStringList titles;
        QStringList boxes;
    };
    const auto plate = [](const char* text) { return QJsonObject{{QStringLiteral("plate"), QString::fromUtf8(text)}}; };
    // Titles put the "空" entry first, then each plate with a dot after its first two characters;
    // the seven boxes take one character each, a short plate leaves the rest empty, and a long one
    // is cut after seven, while the first two boxes hold their default characters even when there
    // are no plates.
    const Case cases[] = {
        {"two plates",
         {plate("澜A12345"), plate("澜B8K618")},
         {"空", "澜A·12345", "澜B·8K618"},
         {"澜", "A", "1", "2", "3", "4", "5"}},
        {"none", {}, {"空"}, {"澜", "A", "", "", "", "", ""}},
        {"a short one", {plate("澜A123")}, {"空", "澜A·123"}, {"澜", "A", "1", "2", "3", "", ""}},
        {"a long one", {plate("澜A123456")}, {"空", "澜A·123456"}, {"澜", "A", "1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(appPath("/plate/list"), success(c.plates));
        // A new window for each case makes open() build a screen that fetches this case's plate
        // list.
        window = std::make_unique<platform::Window>();
        open();
        EXPECT_EQ(screen->downTitlePlateArray(), c.titles);
        EXPECT_EQ(boxes(), c.boxes);
    }
}

TEST_F(QuickParkTest, TheDropDownChoosesAPlateOrNone)
{
    // Before the plates arrive the selector only asks for them.
    server.setAnswer(appPath("/plate/list"), ScriptedAnswer::never());
    open(false);
    tap(child("vipClick"));
    EXPECT_EQ(lastToast(), QStringLiteral("请先绑定车牌号"));
    // No selector may open while the plates are unknown.
    EXPECT_EQ(PellTableViewSelect::current(), nullptr);

    server.setAnswer(appPath("/plate/list"),
                     success(QJsonArray{QJsonObject{{QStringLiteral("plate"), QStringLiteral("澜A12345")}},
                                        QJsonObject{{QStringLiteral("plate"), QStringLiteral("澜B8K618")}}}));
    window = std::make_unique<platform::Window>();
    open();
    tap(child("vipClick"));
    QListWidget* list = PellTableViewSelect::currentTable();
    ASSERT_NE(list, nullptr);
    // Three rows: the empty choice plus the two plates.
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(waitUntil([&] { return list->height() == 90; })); // once its slide has ended
    // The list's top edge lines up with the bottom of vipClick, both measured in scrollContent's
    // coordinates.
    EXPECT_EQ(list->y(), child("vipClick")
                             ->mapTo(screen->findChild<QWidget*>(QStringLiteral("scrollContent")),
                                     QPoint(0, child("vipClick")->height()))
                             .y());
    testsupport::Screenshots::save(window.get(), QStringLiteral("quick_park_plate_dropdown"));
    // Row 2 holds the second plate, which fills all seven boxes.
    testsupport::clickAtRest(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(boxes(), (QStringList{"澜", "B", "8", "K", "6", "1", "8"}));
    EXPECT_TRUE(waitUntil([] { return PellTableViewSelect::current() == nullptr; }));

    tap(child("vipClick"));
    list = PellTableViewSelect::currentTable();
    // Row 0 is the empty choice, and picking it clears both the boxes and the plate array.
    testsupport::clickAtRest(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(boxes(), QStringList(7, QString()));
    EXPECT_EQ(screen->plateArray(), QStringList(7, QString()));
}

TEST_F(QuickParkTest, ThePurchaseModesPageOpensInTheInAppPageScreen)
{
    open();
    tap(child("viewPayStyle"));
    // Opening the page pushes it onto the navigation, so the test waits until the top controller
    // is the web view.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LMWebViewController*>(navigation->topViewController()); }));
    auto* page = qobject_cast<LMWebViewController*>(navigation->topViewController());
    EXPECT_EQ(page->URL().toString(), server.url(QStringLiteral("/pages/purchase.html")));
    EXPECT_EQ(page->title(), QStringLiteral("购买方式说明"));
}

// On the smallest window the driver clicks in the scrolling form before asking for the rules: Escape as the
// desktop sends it closes the popup, and only the popup.
TEST_F(QuickParkTest, EscapeClosesTheRulesPopupNotTheScreen)
{
    // 320×480 is the smallest size this file tests; a new window is needed for the size to take
    // effect.
    platform::Config::shared().setScreenSize(QSize(320, 480));
    window = std::make_unique<platform::Window>();
    open();
    // The window has to be active so that the key presses sent later reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typePricedBerth();
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("scrollView"));
    ASSERT_NE(scroll, nullptr);
    // The click near the viewport's top right corner puts focus inside the scrolling form before
    // the popup opens.
    testsupport::clickAtRest(scroll->viewport(), Qt::LeftButton, {}, QPoint(scroll->viewport()->width() - 3, 3));
    tap(child("viewChargingRules"));
    // QPointer turns null once the popup is deleted, which is what the wait after Escape checks
    // for.
    QPointer<platform::PopupController> popup;
    ASSERT_TRUE(
        waitUntil([&] { return (popup = window->findChild<platform::PopupController*>()) && popup->isVisible(); }));
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return popup.isNull(); }));
    EXPECT_EQ(navigation->topViewController(), screen);
    // With the popup gone, a second Escape pops the quick-park screen back to root.
    testsupport::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return navigation->topViewController() == root; }));
}

// At every screen size the pay button can be brought whole into the window in each pay style: the scroll
// area follows the window and scrolls what does not fit.
TEST_F(QuickParkTest, ThePayButtonFitsOrScrollsIntoViewAtEverySize)
{
    for (const QSize size : {QSize(320, 480), QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
        SCOPED_TRACE(size.height());
        // hiden() dismisses any drop-down left over from the previous size before a new window is
        // built.
        PellTableViewSelect::hiden();
        platform::Config::shared().setScreenSize(size);
        window = std::make_unique<platform::Window>();
        open();
        typePricedBerth();
        for (const int style : {LMParkNewViewController::PreBuyTag, LMParkNewViewController::PostPayTag}) {
            tapTag(style);
            QPushButton* pay = byTag(LMParkNewViewController::PayMoneyBtnTag);
            auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("scrollView"));
            ASSERT_NE(scroll, nullptr);
            // The scroll area covers the whole screen, so the viewport follows the window size.
            EXPECT_EQ(scroll->geometry(), screen->rect());
            // Zero margins scroll the button just into view; the checks then require it to be
            // whole inside both the window and the viewport.
            scroll->ensureWidgetVisible(pay, 0, 0);
            const QRect shown(pay->mapTo(window.get(), QPoint(0, 0)), pay->size());
            const QRect viewport(scroll->viewport()->mapTo(window.get(), QPoint(0, 0)), scroll->viewport()->size());
            EXPECT_TRUE(window->rect().contains(shown)) << shown.y() << "+" << shown.height();
            EXPECT_TRUE(viewport.contains(shown))
                << shown.y() << "+" << shown.height() << " in " << viewport.y() << "+" << viewport.height();
            EXPECT_GE(pay->height(), 40);
            // Screenshots are taken only at the smallest and largest heights, and only in PreBuy.
            if (style == LMParkNewViewController::PreBuyTag && (size.height() == 480 || size.height() == 736))
                testsupport::Screenshots::save(
                    window.get(), QStringLiteral("quick_park_prebuy_%1x%2").arg(size.width()).arg(size.height()));
        }
    }
}
