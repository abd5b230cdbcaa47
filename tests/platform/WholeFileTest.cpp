// Whole-file writes: a new file, a replaced one, and the old file kept whole when the write fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/WholeFile.h"
#include "support/FullDisk.h"

using platform::WholeFile;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one read the
// same here; the folder listings below tell them apart.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WholeFile, WritesAndReplacesWithTheRightsAsked)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/file.bin");
    // An empty QString from write means success; any failure comes back as non-empty text.
    EXPECT_EQ(WholeFile::write(path, "first", QFileDevice::ReadOwner | QFileDevice::WriteOwner), QString());
    EXPECT_EQ(contents(path), QByteArray("first"));
    EXPECT_EQ(int(QFileInfo(path).permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Writing again replaces the content, and an empty array yields an empty file rather than a
    // failure.
    EXPECT_EQ(WholeFile::write(path, QByteArray()), QString());
    EXPECT_EQ(contents(path), QByteArray());
    // Only the target remains in the folder, so no side file survives a successful replace.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("file.bin")});
    // A missing parent folder is not created, so the write fails.
    EXPECT_FALSE(WholeFile::write(dir.path() + QStringLiteral("/missing/file.bin"), "x").isEmpty());
}

TEST(WholeFile, AFailedWriteLeavesTheOldFileWholeAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/file.bin");
    ASSERT_EQ(WholeFile::write(path, "kept"), QString());
    {
        // While this object lives, writes run out of room; the error text must name the target
        // path.
        testsupport::FullDisk full;
        const QString error = WholeFile::write(path, QByteArray(4096, 'x'));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
    EXPECT_EQ(contents(path), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("file.bin")}) << "no leftover";

    // A folder where the file should be.
    const QString folder = dir.path() + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/x")));
    // A folder with a child inside standing at the target path makes the write fail and is left a
    // folder.
    EXPECT_FALSE(WholeFile::write(folder, "y").isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
