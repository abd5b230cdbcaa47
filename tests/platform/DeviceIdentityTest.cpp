/*
 * These tests check the vendor identifier: an upper-case UUID made once for each data folder and
 * kept in its own file. Deleting the UserDefaults file leaves it in place. Each test points
 * Config's home at a temporary folder and restores it, so the identifier follows the home folder.
 * When the disk is full, an identifier is still returned but no file is written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/Config.h"
#include "platform/DeviceIdentity.h"
#include "platform/UserDefaults.h"
#include "support/FullDisk.h"

using platform::DeviceIdentity;

TEST(DeviceIdentity, UpperCaseUuidMadeOnceAndKeptApartFromTheSettings)
{
    const QString id = DeviceIdentity::vendorIdentifier();
    // Only upper-case hex digits in the 8-4-4-4-12 grouping match, so a lower-case UUID fails.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    EXPECT_EQ(DeviceIdentity::vendorIdentifier(), id);

    // A settings reset does not touch it.
    platform::UserDefaults::standard().setText(QStringLiteral("k"), QStringLiteral("v"));
    // Only the settings file goes here; the identifier matching again after home is restored shows
    // its own file survived.
    ASSERT_TRUE(QFile::remove(platform::UserDefaults::filePath()));

    // Another data folder is another device; coming back reads the kept identifier from disk.
    auto& config = platform::Config::shared();
    const QString home = config.home();
    QTemporaryDir other;
    // A fresh home has no identifier file, so a new one is made and it differs from the first.
    config.setHome(other.path());
    const QString otherId = DeviceIdentity::vendorIdentifier();
    EXPECT_NE(otherId, id);
    config.setHome(home);
    EXPECT_EQ(DeviceIdentity::vendorIdentifier(), id);
}

TEST(DeviceIdentity, AFullDiskLeavesNoEmptyIdentifierBehind)
{
    auto& config = platform::Config::shared();
    const QString home = config.home();
    QTemporaryDir other;
    config.setHome(other.path());
    QString id;
    {
        testsupport::FullDisk full;
        // Writes fail while FullDisk is in scope, yet the call still hands back a non-empty
        // identifier.
        id = DeviceIdentity::vendorIdentifier();
    }
    EXPECT_FALSE(id.isEmpty());
    // A file left empty by the failed write would be read back as no identifier, and the next
    // launch would count as a new device.
    EXPECT_FALSE(QFile::exists(DeviceIdentity::filePath())) << "an empty file would give a new device next launch";
    config.setHome(home);
}
