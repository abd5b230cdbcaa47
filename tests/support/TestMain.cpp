// Test entry: a headless Qt application, a fixed locale and time zone, and a fresh data folder for
// every test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Config.h"

namespace {

class FreshDataFolder : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::Config::shared().reload();
        platform::Config::shared().setHome(m_dir->path());
        platform::Clock::reset();
        platform::Animation::setEnabled(false); // fades and slides end at once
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Asia/Shanghai");
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
    return RUN_ALL_TESTS();
}
