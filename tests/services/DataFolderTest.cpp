// The data folder holds the login, the messages and the avatars: it is the user's alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "platform/Config.h"
#include "services/LMDevice.h"
#include "services/LocalMsgManager.h"

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    // Keeps only the permission bits. A failed stat gives 07777, which no check expects, so a
    // missing path fails the comparison.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 07777;
}

// Opening a file is subject to the process mask, so chmod afterwards sets the exact wide rights
// the test wants.
void writeWithMode(const QString& path, mode_t mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

TEST(DataFolder, FolderAndEveryFileArePrivateAlsoWhatComesLater)
{
    // Under a 022 mask, files and folders made without care come out readable by others; the
    // previous mask is restored at the end.
    const mode_t previousMask = ::umask(022);
    auto& config = platform::Config::shared();
    const QString home = config.home() + QStringLiteral("/data");
    // Moves the home into a data subfolder so only that tree is changed.
    config.setHome(home);
    // What an earlier version left behind with wider rights.
    writeWithMode(home + QStringLiteral("/Documents/message.db"), 0644);
    writeWithMode(home + QStringLiteral("/tmp/headimage/13800138000.png"), 0666);
    ::chmod(QFile::encodeName(home).constData(), 0755);
    ::chmod(QFile::encodeName(home + QStringLiteral("/tmp")).constData(), 0777);

    // Existing folders are narrowed to 0700 and existing files to 0600, all the way down through
    // tmp/headimage.
    ASSERT_TRUE(config.makeHomePrivate());
    EXPECT_EQ(modeOf(home), 0700u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/tmp")), 0700u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/tmp/headimage")), 0700u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/Documents/message.db")), 0600u);
    EXPECT_EQ(modeOf(home + QStringLiteral("/tmp/headimage/13800138000.png")), 0600u);

    // Made from now on: a fresh message store, an avatar folder and its files, anything else.
    QFile::remove(home + QStringLiteral("/Documents/message.db"));
    QDir(home + QStringLiteral("/tmp")).removeRecursively();
    // initDB recreates the removed store and getStorepath(1) recreates the avatar folder; both
    // must come out private.
    LocalMsgManager::getLocalMsgManager().initDB();
    const QString store = LocalMsgManager::getLocalMsgManager().getDBUrl();
    ASSERT_TRUE(QFile::exists(store));
    EXPECT_EQ(modeOf(store), 0600u);
    const QString avatars = LMDevice::getStorepath(1);
    EXPECT_EQ(modeOf(avatars), 0700u);
    // The avatar path ends in a slash, so the name is appended directly. Even a file opened
    // through plain QFile must come out 0600 despite the 022 mask.
    QFile avatar(avatars + QStringLiteral("13900139000.png"));
    ASSERT_TRUE(avatar.open(QIODevice::WriteOnly));
    avatar.close();
    EXPECT_EQ(modeOf(avatar.fileName()), 0600u);

    ::umask(previousMask);
}
