// The server's key files: made whole with owner-only rights on a first start and read back after; a key
// file that cannot be written or read stops the start and says which file and why.
#include "ServerKeys.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The full path of a key file in the folder, which is the form the load error must name.
QString keyPath(const QTemporaryDir& dir, const char* name)
{
    return QDir(dir.path()).filePath(QString::fromLatin1(name));
}

} // namespace

TEST(DevServerKeys, AreMadeOnceForOwnerOnlyAndReadBack)
{
    QTemporaryDir dir;
    QString error;
    // On an empty folder the first load has to make both keys.
    ASSERT_TRUE(ServerKeys::load(dir.path(), &error)) << error.toStdString();
    const QString staff = ServerKeys::staff();
    const QString provider = ServerKeys::provider();
    // 64 characters is the length the loader later asks of a key read back ("64 hex digits").
    EXPECT_EQ(staff.size(), 64);
    EXPECT_NE(staff, provider);
    // The mask keeps the owner bits and every group and other bit, and drops the current-user
    // bits. Equality then means read and write for the owner only, with no execute and nothing for
    // anyone else.
    for (const char* name : {ServerKeys::kStaffFile, ServerKeys::kProviderFile})
        EXPECT_EQ(QFile(keyPath(dir, name)).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << name;

    // The second load must read the same keys back rather than make new ones.
    ASSERT_TRUE(ServerKeys::load(dir.path(), &error)) << error.toStdString();
    EXPECT_EQ(ServerKeys::staff(), staff);
    EXPECT_EQ(ServerKeys::provider(), provider);
}

TEST(DevServerKeys, AKeyThatCannotBeWrittenOrReadSaysWhy)
{
    QTemporaryDir full;
    QString error;
    {
        // The disk is only full inside these braces, so the checks that follow run normally.
        testsupport::FullDisk disk;
        EXPECT_FALSE(ServerKeys::load(full.path(), &error));
    }
    EXPECT_TRUE(error.contains(keyPath(full, ServerKeys::kStaffFile)) && error.contains(QStringLiteral("write")))
        << error.toStdString();
    // Hidden is included so that a dot-named part file left behind also fails the check.
    EXPECT_EQ(QDir(full.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "a part of a key was left";

    QTemporaryDir damaged;
    QFile file(keyPath(damaged, ServerKeys::kStaffFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a key\n");
    file.close();
    EXPECT_FALSE(ServerKeys::load(damaged.path(), &error));
    EXPECT_TRUE(error.contains(file.fileName()) && error.contains(QStringLiteral("64 hex digits")))
        << error.toStdString();
    // The damaged file must be left exactly as it was, not overwritten.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a key\n"));
}
