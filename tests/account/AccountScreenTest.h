#pragma once

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <memory>

#include "platform/Config.h"
#include "platform/NavigationController.h"
#include "platform/Toast.h"
#include "platform/ViewTag.h"
#include "platform/Window.h"
#include "services/LMNet.h"
#include "support/FakeReachability.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"
#include "ui/LMCodeCountdown.h"

namespace accounttest {

using testsupport::ScriptedAnswer;

// The envelope of the application server.
inline ScriptedAnswer success(const QJsonValue& data, const QString& message = QStringLiteral("成功"))
{
    return ScriptedAnswer::json(QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("000000")},
                                            {QStringLiteral("resultMsg"), message},
                                            {QStringLiteral("data"), data}});
}
inline ScriptedAnswer failure(const QString& message)
{
    return ScriptedAnswer::json(
        QJsonObject{{QStringLiteral("resultCode"), QStringLiteral("100001")}, {QStringLiteral("resultMsg"), message}});
}

inline QByteArray appPath(const char* method)
{
    return QByteArrayLiteral("/xq-app-inf") + method;
}

inline QJsonObject jsonBody(const testsupport::RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The first request to that path; an empty record when none came.
inline testsupport::RecordedRequest requestTo(const testsupport::ScriptedServer& server, const QByteArray& path)
{
    for (const auto& request : server.requests()) {
        if (request.path == path)
            return request;
    }
    return {};
}

// How many requests came to that path.
inline int requestCountTo(const testsupport::ScriptedServer& server, const QByteArray& path)
{
    int count = 0;
    for (const auto& request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

inline QString queryValue(const testsupport::RecordedRequest& request, const QString& key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

// A phone window on a scripted application server with a reachable network; code countdowns tick
// only when a test ticks them.
class AccountScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Config::shared().setAppServer(server.url());
        reachability = testsupport::FakeReachability::install();
        reachability->setNetworkStatus(1, false);
        LMCodeCountdown::setTickInterval(24 * 3600 * 1000);
        platform::Toast::clearRecentTexts();
    }
    void TearDown() override
    {
        window.reset();
        testsupport::turnEventLoop();
        LMNet::sharedServer().stopNetworkListen();
        platform::ReachabilityBackend::install(nullptr);
    }

    // A new navigation stack with the screen at its root, in a shown, active window.
    platform::NavigationController* show(platform::ViewController* root)
    {
        auto* navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return navigation;
    }

    static QLineEdit* field(QWidget* screen, int tag)
    {
        return qobject_cast<QLineEdit*>(platform::viewWithTag(screen, tag));
    }
    template<typename T = QLineEdit> static T* child(QWidget* screen, const char* name)
    {
        T* found = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Taps and keys come once the screens are at rest, as a user's do: while one moves the window takes none.
    static void tap(QAbstractButton* button)
    {
        EXPECT_TRUE(testsupport::screensSettled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Typed key by key, so the screen's input rules run as they do for the user.
    static void type(QLineEdit* edit, const QString& text)
    {
        EXPECT_TRUE(testsupport::screensSettled());
        QTest::keyClicks(edit, text);
    }

    // Enter in the form's last field, and again after a Tab back to it while the screen, busy with the
    // first, takes no touches: keys still reach the fields.
    static void enterTwice(QWidget* screen, QLineEdit* last)
    {
        QTest::keyClick(last, Qt::Key_Return);
        EXPECT_TRUE(screen->testAttribute(Qt::WA_TransparentForMouseEvents));
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
    }

    static QString lastToast()
    {
        const QStringList texts = platform::Toast::recentTexts();
        return texts.isEmpty() ? QString() : texts.last();
    }
    // Waits for the toast that the answer to a request shows.
    bool waitForToast(const QString& text)
    {
        return testsupport::waitUntil([&] { return platform::Toast::recentTexts().contains(text); });
    }
    QWidget* focused() const { return window->focusWidget(); }

    testsupport::ScriptedServer server;
    std::shared_ptr<testsupport::FakeReachability> reachability;
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
};

} // namespace accounttest
