/*
 * Provides a gtest fixture and helpers that drive the quick park screen against a ScriptedServer.
 * Free functions build the scripted answers: success wraps data with a result code and message,
 * failure carries only a code and message, and dayRule and berthData shape the berth price answer.
 * SetUp points the app and web hosts at the scripted server, selects an account, clears toasts,
 * fixes the clock and scripts default answers. Tests may rescript answers before calling open,
 * which builds the navigation stack and waits for the lists. Helpers then find widgets by name or
 * tag, tap only once screens settle, and inspect recorded requests, toasts and alerts.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QUrlQuery>

#include "parking/LMParkNewViewController.h"
#include "parking/PellTableViewSelect.h"
#include "platform/AlertController.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/Toast.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMLocalDataSet.h"
#include "support/AtRest.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"
#include "ui/LMInputPass.h"
#include "ui/WXInputView.h"

namespace quickparktest {

using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

inline const QString kPhone = QStringLiteral("13800138000");

inline ScriptedAnswer success(const QJsonValue& data)
{
    // The payload sits under "data", so any JSON shape, object or array, can be answered.
    return ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("000000")},
                                            {QStringLiteral("resultMsg"), QStringLiteral("成功")},
                                            {QStringLiteral("data"), data}});
}

inline ScriptedAnswer failure(const QString& message)
{
    return ScriptedAnswer::json(
        QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("100003")}, {QStringLiteral("resultMsg"), message}});
}

inline QByteArray appPath(const char* method)
{
    // For example "/plate/list" becomes "/xq-app-inf/plate/list", the form that both setAnswer and
    // the request counters compare against.
    return QByteArrayLiteral("/xq-app-inf") + method;
}

// One rule over the whole day at the given hourly fee (yuan text), capped high.
inline QJsonObject dayRule(const QString& hourfee, const QString& maxfee = QStringLiteral("100"))
{
    // The first-hour fee equals the hourly fee, and the rule spans the whole day.
    return QJsonObject{{QStringLiteral("rulesstarttime"), QStringLiteral("2016-01-01 00:00:00")},
                       {QStringLiteral("rulesendtime"), QStringLiteral("2016-01-01 23:59:59")},
                       {QStringLiteral("hourfee"), hourfee},
                       {QStringLiteral("firsthourfee"), hourfee},
                       {QStringLiteral("maxfee"), maxfee},
                       {QStringLiteral("districttype"), QStringLiteral("0")}};
}

inline QJsonObject berthData(const QString& code, const QJsonValue& inBerthTime, const QJsonArray& rules)
{
    QJsonObject berth{{QStringLiteral("berthcode"), code},
                      {QStringLiteral("buyStatus"), QStringLiteral("0")},
                      {QStringLiteral("preEndTime"), QStringLiteral("")},
                      {QStringLiteral("freeTime"), QStringLiteral("15")},
                      {QStringLiteral("rules"), rules}};
    // An undefined value leaves inBerthTime out, letting a test answer with no entry time rather
    // than a null one.
    if (!inBerthTime.isUndefined())
        berth.insert(QStringLiteral("inBerthTime"), inBerthTime);
    return berth;
}

inline QString plainText(QLabel* label)
{
    QTextDocument document;
    // Labels may hold rich text; loading it as HTML and taking the plain text strips the markup so
    // tests compare what is shown.
    document.setHtml(label->text());
    return document.toPlainText();
}

// Quick park pushed over a root screen in a shown window, on a scripted application server; the
// clock stands at 2026-12-12 09:15:00 in the device's zone.
class QuickParkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any screen exists so every request the screen sends reaches the scripted
        // server.
        platform::Config::shared().setAppServer(server.url());
        platform::Config::shared().setWebHost(server.url(QStringLiteral("/pages/")));
        LMLocalDataSet::shared().account(kPhone);
        platform::Toast::clearRecentTexts();
        platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 15), platform::Clock::timeZone()));
        // The defaults are the balance that open waits for, two plates and a berth entered at the
        // current clock time at 2.5 per hour; setBerth and setFreePass rescript a path the same
        // way.
        server.setAnswer(appPath("/overage/detail_money"),
                         success(QJsonObject{{QStringLiteral("overageprice"), QStringLiteral("88.50")}}));
        server.setAnswer(appPath("/plate/list"),
                         success(QJsonArray{QJsonObject{{QStringLiteral("plate"), QStringLiteral("澜A12345")}},
                                            QJsonObject{{QStringLiteral("plate"), QStringLiteral("澜B8K618")}}}));
        setBerth(QStringLiteral("100101"), QStringLiteral("2026-12-12 09:15:00"),
                 QJsonArray{dayRule(QStringLiteral("2.5"))});
    }
    void TearDown() override
    {
        // The picker and HUD are dismissed before the window goes, and the event loop is turned so
        // events queued by the teardown are handled before the next test.
        PellTableViewSelect::hiden();
        platform::ProgressHUD::dismiss();
        window.reset();
        testsupport::turnEventLoop();
    }

    void setBerth(const QString& code, const QJsonValue& inBerthTime, const QJsonArray& rules)
    {
        server.setAnswer(appPath("/charge_rules/berth_price"), success(berthData(code, inBerthTime, rules)));
    }
    void setFreePass(const QJsonObject& state)
    {
        server.setAnswer(appPath("/overage/get_no_pay_money"), success(state));
    }

    // Opens quick park and waits for the balance and the plates.
    LMParkNewViewController* open(bool waitForLists = true)
    {
        root = new platform::ViewController;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->show();
        window->activateWindow();
        screen = new LMParkNewViewController;
        // The quick park screen is pushed without animation over a plain root screen.
        navigation->pushViewController(screen, false);
        if (waitForLists) {
            // Ready means the plate list was requested, the HUD is gone and the balance label
            // shows the scripted amount; tests scripting other balances pass false.
            EXPECT_TRUE(waitUntil([&] {
                return requestsTo("/plate/list") >= 1 && !platform::ProgressHUD::isVisible() &&
                       plainText(label("label_MebOverage")).contains(QStringLiteral("88.50"));
            }));
        }
        return screen;
    }

    int requestsTo(const char* method) const
    {
        int count = 0;
        // Counts every recorded request whose path matches, whatever its query or body.
        for (const auto& request : server.requests())
            count += request.path == appPath(method) ? 1 : 0;
        return count;
    }
    testsupport::RecordedRequest lastTo(const char* method) const
    {
        // A default RecordedRequest is returned when no request matched.
        testsupport::RecordedRequest last;
        for (const auto& request : server.requests()) {
            if (request.path == appPath(method))
                last = request;
        }
        return last;
    }
    static QJsonObject body(const testsupport::RecordedRequest& request)
    {
        // A body that is not a JSON object gives an empty object.
        return QJsonDocument::fromJson(request.body).object();
    }
    static QString query(const testsupport::RecordedRequest& request, const QString& key)
    {
        return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
    }

    // Types a berth code key by key and waits for the query it sends.
    void typeBerth(const QString& code, bool waitForAnswer = true)
    {
        QLineEdit* field = screen->berthTextField();
        field->setFocus();
        // Counting before typing makes the wait look for a new query, not one sent earlier.
        const int before = requestsTo("/charge_rules/berth_price");
        testsupport::keyClicksAtRest(field, code);
        if (waitForAnswer) {
            EXPECT_TRUE(waitUntil([&] { return requestsTo("/charge_rules/berth_price") > before; }));
        }
    }
    // A berth answered and priced.
    void typePricedBerth(const QString& code = QStringLiteral("100101"))
    {
        typeBerth(code);
        ASSERT_TRUE(waitUntil([&] { return screen->hasValidBerth(); })) << code.toStdString();
    }

    template<typename T = QPushButton> T* child(const char* name) const
    {
        T* found = screen->findChild<T*>(QString::fromLatin1(name));
        // A missing child fails the check with its name in the message.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLabel* label(const char* name) const { return child<QLabel>(name); }
    // The cast gives null when the widget at that tag is not a QPushButton.
    QPushButton* byTag(int tag) const { return qobject_cast<QPushButton*>(platform::viewWithTag(screen, tag)); }
    // A tap once the screens are at rest, as a user's: while one moves the window takes none.
    void tap(QWidget* widget) const
    {
        EXPECT_TRUE(testsupport::screensSettled());
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    void tapTag(int tag) const { tap(byTag(tag)); }
    QString amountShown() const { return plainText(label("label_totalMoney")); }
    QString hoursShown() const { return label("label_hour")->text(); }
    QStringList boxes() const
    {
        QStringList texts;
        // The seven plate boxes sit at consecutive tags starting at PlateBoxTag.
        for (int k = 0; k < 7; ++k)
            texts.append(byTag(LMParkNewViewController::PlateBoxTag + k)->text());
        return texts;
    }

    static QString lastToast()
    {
        const QStringList texts = platform::Toast::recentTexts();
        return texts.isEmpty() ? QString() : texts.last();
    }
    // A long toast is cut to the width of the screen with "…": compared by what is shown.
    static bool lastToastIs(const QString& text)
    {
        const QString shown = lastToast();
        // For example a shown "Berth is no…" matches any text starting with "Berth is no".
        if (shown.endsWith(QChar(0x2026)))
            return text.startsWith(shown.chopped(1));
        return shown == text;
    }
    static bool waitForToast(const QString& text)
    {
        return waitUntil([&] { return platform::Toast::recentTexts().contains(text); });
    }

    // The alert shown over the screen, null when none.
    platform::AlertController* alert() const
    {
        // Hidden alerts that are still alive are skipped; the first visible one is returned.
        for (auto* shown : window->findChildren<platform::AlertController*>()) {
            if (shown->isVisible())
                return shown;
        }
        return nullptr;
    }
    platform::AlertController* waitForAlert() const
    {
        platform::AlertController* found = nullptr;
        // found is set inside the predicate, so the alert seen when the wait succeeds is the one
        // returned.
        return waitUntil([&] { return (found = alert()) != nullptr; }) ? found : nullptr;
    }

    // Types the payment password into the sheet that is up.
    void typePassword(const QString& digits) const
    {
        WSPaymentView* sheet = screen->passView();
        // The sheet and its password view must both exist, or the helper stops before typing.
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->paymentPasswordView(), nullptr);
        EXPECT_TRUE(testsupport::screensSettled()); // the sheet has slid up
        QTest::keyClicks(sheet->paymentPasswordView()->inputView()->textField(), digits);
    }

    testsupport::ScriptedServer server;
    // The window is owned here and reset in TearDown; root, navigation and screen stay null until
    // open runs.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    platform::ViewController* root = nullptr;
    platform::NavigationController* navigation = nullptr;
    LMParkNewViewController* screen = nullptr;
};

} // namespace quickparktest
