/*
 * Checks LMDevice's layout factors, clock text, storage paths, identity and version text. It then
 * checks which messages LMLog passes for each log type and the hex text LMLMd5Digest produces. The
 * version check puts back the application version and build number it changes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/DeviceIdentity.h"
#include "services/LMDevice.h"
#include "services/LMLog.h"
#include "services/LMMd5Digest.h"
#include "support/LogCapture.h"

TEST(LMDevice, LayoutFactors)
{
    // The expected factors are width over 320 and height over 518. For example 375/320 ≈ 1.1719,
    // 568/518 ≈ 1.0965 and 667/518 ≈ 1.2876, and 320x518 gives 1 for both.
    const struct
    {
        QSize screen;
        float width, height;
    } rows[] = {
        {QSize(320, 568), 1.0f, 1.0965f},
        {QSize(375, 667), 1.1719f, 1.2876f},
        {QSize(320, 518), 1.0f, 1.0f},
    };
    for (const auto& row : rows) {
        platform::Config::shared().setScreenSize(row.screen);
        EXPECT_NEAR(LMDevice::screenBLWithWidth(), row.width, 1e-4);
        EXPECT_NEAR(LMDevice::screenBLWithHeight(), row.height, 1e-4);
    }
}

TEST(LMDevice, TimeTextFromTheDevicesClock)
{
    platform::Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));
    // The clock reads 05:06:07 UTC but the text says 13:06:07, so formatting uses a zone eight
    // hours ahead of UTC; the date stays the same because the shift stays within the day.
    EXPECT_EQ(LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyyMMddHHmmss")), QStringLiteral("20260304130607"));
    EXPECT_EQ(LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2026-03-04 13:06:07"));
    EXPECT_EQ(LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyyMMdd")), QStringLiteral("20260304"));
    EXPECT_EQ(LMDevice::systemCurTimeWithFormat(QStringLiteral("yyMMddHHmmss")), QStringLiteral("260304130607"));
}

TEST(LMDevice, StorePathsAndIdentity)
{
    const QString temporary = platform::Config::shared().temporaryPath();
    EXPECT_TRUE(temporary.endsWith(QLatin1Char('/')));
    // Kinds 0 and 2 give the temporary folder itself, ending in a slash.
    EXPECT_EQ(LMDevice::getStorepath(0), temporary);
    EXPECT_EQ(LMDevice::getStorepath(2), temporary);
    QDir(temporary).removeRecursively();
    // Kind 1 appends headimage/ and creates that folder, even after the temporary folder was
    // removed.
    const QString avatars = LMDevice::getStorepath(1);
    EXPECT_EQ(avatars, temporary + QStringLiteral("headimage/"));
    EXPECT_TRUE(QDir(avatars).exists());

    EXPECT_EQ(LMDevice::systemUUID(), platform::DeviceIdentity::vendorIdentifier());
    // The identifier is the vendor identifier, 36 characters long and uppercase.
    EXPECT_EQ(LMDevice::systemUUID().size(), 36);
    EXPECT_EQ(LMDevice::systemUUID(), LMDevice::systemUUID().toUpper());
}

TEST(LMDevice, SoftVersionOfTheApplication)
{
    // The project's numbers, not a fixed text.
    EXPECT_EQ(LMDevice::softVersion(), QStringLiteral(CHENGLAN_APP_VERSION "(" CHENGLAN_BUILD_NUMBER ")"));
    EXPECT_TRUE(QStringLiteral(CHENGLAN_APP_VERSION).contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+"))));
    // A set application version and buildNumber property replace the build macros in the text;
    // both are cleared afterwards.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    qApp->setProperty("buildNumber", QStringLiteral("45"));
    EXPECT_EQ(LMDevice::softVersion(), QStringLiteral("2.3(45)"));
    QCoreApplication::setApplicationVersion(QString());
    qApp->setProperty("buildNumber", QVariant());
}

TEST(LMLog, TypeOneLogsEverythingOtherTypesOnlyTheirOwn)
{
    testsupport::LogCapture log;
    EXPECT_EQ(LMLog::logType(), 0u);
    EXPECT_EQ(LMLog::logMode(), 0u);
    const struct
    {
        unsigned switchType, messageType;
        bool logged;
    } rows[] = {
        {0, 0, true}, {0, 1, false}, {1, 0, true}, {1, 5, true}, {3, 3, true}, {3, 1, false}, {3, 4, false},
    };
    for (const auto& row : rows) {
        log.clear();
        LMLog::setLMLogType(row.switchType);
        LMLog::printfLogInfo(QStringLiteral("定位成功 %d"), row.messageType);
        // The format text is logged as given, with the number not substituted into it.
        EXPECT_EQ(log.messages(), row.logged ? QStringList{QStringLiteral("定位成功 %d")} : QStringList())
            << row.switchType << " " << row.messageType;
    }
}

TEST(LMMd5Digest, LowerCaseHexOfUtf8)
{
    // The empty input gives the well-known MD5 of no bytes, written in lowercase hex.
    EXPECT_EQ(LMMd5Digest::LMMd5String(QStringLiteral("")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(LMMd5Digest::LMMd5String(QStringLiteral("澄岚停车")), QStringLiteral("d0d5132e6b23535f9e6f71d50794034e"));
}
