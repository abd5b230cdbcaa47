// Test entry: a headless Qt application, a fixed locale and time zone, and a fresh data folder for
// every test. Animations are off unless CHENGLAN_TEST_ANIMATIONS=1, which runs every test with the slides
// and fades a user sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

#include "app/AppDelegate.h"
#include "platform/Alipay.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/HttpClient.h"
#include "platform/InputGate.h"
#include "platform/PushService.h"
#include "platform/Toast.h"
#include "platform/WeChatPay.h"
#include "services/LMHttp.h"
#include "services/LMLog.h"
#include "services/LMNet.h"

namespace {

// Read once at start: the same for every test of the run.
bool animationsOn()
{
    static const bool on = qEnvironmentVariable("CHENGLAN_TEST_ANIMATIONS") == QStringLiteral("1");
    return on;
}

// What the process-wide services keep from one test to the next, set back as a fresh app has it: a
// test may run first, last or alone.
void resetSharedState()
{
    platform::Clock::reset();
    platform::Animation::setEnabled(animationsOn()); // off: fades and slides end at once
    platform::HttpClient::shared().reset();
    platform::InputGate::reset(); // the last test's slide or closed alert holds no click of this one
    platform::PushService::shared().reset();
    platform::WeChatPay::reset();
    platform::Alipay::defaultService().reset();
    platform::Toast::clearRecentTexts();
    LMHttp::sharedServer().setTimeoutMs(LMHttp::defaultTimeoutMs);
    LMLog::setLMLogType(0);
    LMNet::sharedServer().reset();
    AppDelegate::installPages(); // the login screen and main menu, as the app's start-up installs them
}

class FreshDataFolder : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::Config::shared().reload();
        platform::Config::shared().setHome(m_dir->path());
        platform::Config::shared().setSoftKeyboard(true); // screens see the phone's keyboard come and go
        resetSharedState();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        platform::Clock::reset();
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

int main(int argc, char** argv)
{
    // The tests' zone, locale and platform (tests/support/test.env), where the caller set none: a binary
    // started by hand needs no settings in front.
    for (const QByteArray& setting : QByteArray(CHENGLAN_TEST_SETTINGS).split(' ')) {
        const qsizetype equals = setting.indexOf('=');
        const QByteArray name = setting.left(equals);
        if (equals > 0 && qEnvironmentVariableIsEmpty(name.constData()))
            qputenv(name.constData(), setting.mid(equals + 1));
    }
    // A test that names no server reaches none: not a devserver that scripts/run keeps on the default port
    // (its data would change under the developer, and its answers would change the test's).
    if (qEnvironmentVariableIsEmpty("CHENGLAN_APP_SERVER"))
        qputenv("CHENGLAN_APP_SERVER", "http://127.0.0.1:9");
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
    const int status = RUN_ALL_TESTS();
    // Screens hand work to the pool (the main menu fills the font database there); it must end while the
    // GUI it reads still stands, or a test that ends within those milliseconds aborts on the way out.
    QThreadPool::globalInstance()->waitForDone();
    // The network thread ends before the process does: left running, it met the exit's teardown.
    platform::HttpClient::shared().shutDown();
    return status;
}
