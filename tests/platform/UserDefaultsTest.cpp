/*
 * Tests UserDefaults::standard(), which keeps typed values (text, integer, boolean, decimal,
 * dictionary) in the file at filePath(). reloadFromDisk points Config's home away and back, so
 * later reads come from the file, and most tests use it to check what reached disk. The tests
 * cover conversions between kinds, owner-only file mode, a failed write that leaves the old file
 * intact, and unreadable files set aside. They also cover malformed entries dropped with a log
 * line, batched saves, and reads from another thread during writes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"

using platform::UserDefaults;
using Kind = platform::UserDefaults::Kind;

namespace {

// Points the store at another data folder and back, so that the next access reads the file from disk as a
// new process would.
void reloadFromDisk()
{
    auto& config = platform::Config::shared();
    // Kept so the store can be pointed back at the real folder.
    const QString home = config.home();
    QTemporaryDir elsewhere;
    config.setHome(elsewhere.path());
    // While pointed at the empty folder, a key read must find nothing.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("anything")));
    config.setHome(home);
}

QByteArray fileBytes()
{
    QFile file(UserDefaults::filePath());
    // A file that cannot be opened reads as empty, so callers see no difference from an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(UserDefaults, KeepsEachKindApartAcrossLaunches)
{
    auto& store = UserDefaults::standard();
    const QJsonObject dict{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QJsonArray{QStringLiteral("x")}}};
    // 2^62 + 1 needs more bits than a double's 53-bit mantissa, so saving it as a double would
    // round it and the integer check after reload would fail.
    const qint64 big = (qint64(1) << 62) + 1; // not representable in a double
    ASSERT_TRUE(store.setText(QStringLiteral("text"), QStringLiteral("123")));
    // Empty text is a stored text value: its kind is Text and it reads back as empty but not null.
    ASSERT_TRUE(store.setText(QStringLiteral("empty"), QStringLiteral("")));
    ASSERT_TRUE(store.setInteger(QStringLiteral("integer"), big));
    ASSERT_TRUE(store.setBoolean(QStringLiteral("no"), false));
    ASSERT_TRUE(store.setDecimal(QStringLiteral("decimal"), 2.5));
    ASSERT_TRUE(store.setDictionary(QStringLiteral("dict"), dict));

    // Pass 0 checks the in-memory values, then reloads so pass 1 checks the same values as parsed
    // from the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "read back from disk");
        EXPECT_EQ(store.kind(QStringLiteral("text")), Kind::Text);
        EXPECT_EQ(store.kind(QStringLiteral("empty")), Kind::Text);
        EXPECT_EQ(store.kind(QStringLiteral("integer")), Kind::Integer);
        EXPECT_EQ(store.kind(QStringLiteral("no")), Kind::Boolean);
        EXPECT_EQ(store.kind(QStringLiteral("decimal")), Kind::Decimal);
        EXPECT_EQ(store.kind(QStringLiteral("dict")), Kind::Dictionary);
        EXPECT_EQ(store.kind(QStringLiteral("missing")), Kind::Absent);

        EXPECT_EQ(store.text(QStringLiteral("text")), QStringLiteral("123"));
        EXPECT_FALSE(store.text(QStringLiteral("empty")).isNull());
        EXPECT_TRUE(store.text(QStringLiteral("empty")).isEmpty());
        EXPECT_EQ(store.integer(QStringLiteral("integer")), big);
        EXPECT_FALSE(store.boolean(QStringLiteral("no")));
        EXPECT_TRUE(store.contains(QStringLiteral("no"))); // false is a value, not an absence
        EXPECT_DOUBLE_EQ(store.decimal(QStringLiteral("decimal")), 2.5);
        EXPECT_EQ(store.dictionary(QStringLiteral("dict")), dict);
        if (pass == 0)
            reloadFromDisk();
    }
}

TEST(UserDefaults, ReadersConvertScalarsButNeverMakeDictionaries)
{
    auto& store = UserDefaults::standard();
    // Readers convert scalars: -42 reads as text "-42", true as "1", " 17 apples" as integer 17,
    // "YES" and a nonzero integer as true.
    store.setInteger(QStringLiteral("integer"), -42);
    store.setBoolean(QStringLiteral("yes"), true);
    store.setText(QStringLiteral("text"), QStringLiteral(" 17 apples"));
    store.setText(QStringLiteral("word"), QStringLiteral("YES"));
    store.setDictionary(QStringLiteral("dict"), QJsonObject{{QStringLiteral("k"), QStringLiteral("v")}});

    EXPECT_EQ(store.text(QStringLiteral("integer")), QStringLiteral("-42"));
    EXPECT_EQ(store.text(QStringLiteral("yes")), QStringLiteral("1"));
    // A dictionary or a missing key reads as null text, unlike stored empty text.
    EXPECT_TRUE(store.text(QStringLiteral("dict")).isNull());
    EXPECT_TRUE(store.text(QStringLiteral("missing")).isNull());
    EXPECT_EQ(store.integer(QStringLiteral("text")), 17);
    // A dictionary read as an integer gives 0.
    EXPECT_EQ(store.integer(QStringLiteral("dict")), 0);
    EXPECT_TRUE(store.boolean(QStringLiteral("word")));
    EXPECT_TRUE(store.boolean(QStringLiteral("integer")));
    EXPECT_FALSE(store.boolean(QStringLiteral("missing")));
    // dictionary() returns an empty optional for text or absent keys; scalars never become
    // dictionaries.
    EXPECT_FALSE(store.dictionary(QStringLiteral("text")).has_value());
    EXPECT_FALSE(store.dictionary(QStringLiteral("missing")).has_value());

    // A new value replaces the old one with its own kind.
    store.setText(QStringLiteral("integer"), QStringLiteral("now text"));
    EXPECT_EQ(store.kind(QStringLiteral("integer")), Kind::Text);
    ASSERT_TRUE(store.remove(QStringLiteral("integer")));
    EXPECT_EQ(store.kind(QStringLiteral("integer")), Kind::Absent);
    // Reloading shows the removal was saved, not only applied in memory, and that other keys
    // survived.
    reloadFromDisk();
    EXPECT_EQ(store.kind(QStringLiteral("integer")), Kind::Absent);
    EXPECT_EQ(store.kind(QStringLiteral("yes")), Kind::Boolean);
}

TEST(UserDefaults, FileIsOwnerOnlyWhateverTheUmask)
{
    // With umask 0 a newly created file could be world-readable; the store must still end up with
    // mode 0600.
    const mode_t previous = ::umask(0);
    ASSERT_TRUE(UserDefaults::standard().setText(QStringLiteral("lmLoginPasswd"), QStringLiteral("secret")));
    ::umask(previous);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(UserDefaults::filePath()).constData(), &info), 0);
    // Only the permission bits are compared; the file type bits are masked off.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(UserDefaults, FailedWriteLeavesThePreviousFileWhole)
{
    auto& store = UserDefaults::standard();
    ASSERT_TRUE(store.setText(QStringLiteral("kept"), QStringLiteral("value")));
    const QByteArray before = fileBytes();
    ASSERT_FALSE(before.isEmpty());

    // Even root cannot write past the file size limit: the write fails half way.
    struct rlimit old = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // The limit is the current size plus 16 bytes, so a file holding 4096 more characters cannot
    // be written in full.
    small.rlim_cur = static_cast<rlim_t>(before.size() + 16);
    // With SIGXFSZ ignored, going past the limit makes the write call fail instead of ending the
    // process.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = store.setText(QStringLiteral("large"), QString(4096, QLatin1Char('x')));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    // The existing file is byte for byte what it was before the failed save.
    EXPECT_EQ(fileBytes(), before);
    reloadFromDisk();
    EXPECT_EQ(store.text(QStringLiteral("kept")), QStringLiteral("value"));
    // After reload the failed entry is absent, so it never reached the file.
    EXPECT_FALSE(store.contains(QStringLiteral("large")));
}

// A file that cannot be read is kept beside it, named with the time, before fresh settings replace it;
// nothing of it is lost and the log says where it went.
TEST(UserDefaults, UnreadableFileIsMovedAsideBeforeFreshSettings)
{
    // A fixed clock makes the timestamp suffix of the aside name known in advance.
    platform::Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
    // Broken JSON, a JSON array, an empty file and a bare JSON string: none of them is a JSON
    // object.
    const QByteArray contents[] = {"{ not json", "[1,2]", "", "\"text\""};
    for (const QByteArray& content : contents) {
        const QString aside = UserDefaults::filePath() + QStringLiteral(".unreadable-20261212-093005");
        // Every iteration uses the same timestamp, so a leftover aside from the last one is
        // removed first.
        QFile::remove(aside);
        {
            QFile file(UserDefaults::filePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Collects messages of this logging category while it lives.
        testsupport::LogCapture log("chenglan.defaults");
        reloadFromDisk();
        auto& store = UserDefaults::standard();
        EXPECT_FALSE(store.contains(QStringLiteral("lmLoginAccount")));
        EXPECT_TRUE(log.messages().join('\n').contains(QStringLiteral("moved aside to ") + aside))
            << log.messages().join('\n').toStdString();
        // A fresh value saved and reloaded shows the new file is readable, while the aside still
        // holds the original bytes.
        ASSERT_TRUE(store.setText(QStringLiteral("lmLoginAccount"), QStringLiteral("13800138000")));
        reloadFromDisk();
        EXPECT_EQ(store.text(QStringLiteral("lmLoginAccount")), QStringLiteral("13800138000"));
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << content.constData();
        EXPECT_EQ(kept.readAll(), content);
    }
}

TEST(UserDefaults, EntriesOfAnUnknownKindAreLoggedWhenDropped)
{
    {
        QFile file(UserDefaults::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Entries with an unknown kind, a number under kind text, a bare value without kind, and a
        // kind without value sit beside a valid boolean and an integer given as a string.
        file.write(R"({"weird":{"kind":"colour","value":"red"},"mistyped":{"kind":"text","value":5},)"
                   R"("bare":"13800138000","noValue":{"kind":"boolean"},)"
                   R"("kept":{"kind":"boolean","value":true},"count":{"kind":"integer","value":"12"}})");
    }
    testsupport::LogCapture log("chenglan.defaults");
    reloadFromDisk();
    auto& store = UserDefaults::standard();
    EXPECT_TRUE(store.boolean(QStringLiteral("kept")));
    // count is not among the dropped keys and reads as 12.
    EXPECT_EQ(store.integer(QStringLiteral("count")), 12);
    const QString logged = log.messages().join('\n');
    for (const char* key : {"weird", "mistyped", "bare", "noValue"}) {
        EXPECT_FALSE(store.contains(QString::fromLatin1(key))) << key;
        EXPECT_TRUE(logged.contains(QStringLiteral("dropping settings entry %1").arg(QLatin1String(key)))) << key;
    }
    // Valid entries produce no drop message.
    EXPECT_FALSE(logged.contains(QStringLiteral("entry kept")));
}

TEST(UserDefaults, ABatchSavesItsChangesOnceAtTheEnd)
{
    auto& store = UserDefaults::standard();
    ASSERT_TRUE(store.setText(QStringLiteral("before"), QStringLiteral("x")));
    const auto savedText = [] {
        QFile file(UserDefaults::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray atStart = savedText();
    {
        // Batches nest; changes made inside them are saved only when the outermost one ends.
        UserDefaults::Batch outer(store);
        {
            UserDefaults::Batch inner(store);
            EXPECT_TRUE(store.setBoolean(QStringLiteral("everLaunched"), true));
            EXPECT_TRUE(store.setText(QStringLiteral("lmLoginAccount"), QStringLiteral("13800138000")));
        }
        EXPECT_TRUE(store.remove(QStringLiteral("before")));
        EXPECT_TRUE(store.boolean(QStringLiteral("everLaunched"))) << "readers see the change at once";
        EXPECT_EQ(savedText(), atStart) << "nothing saved before the outermost batch ends";
        // Ends the outer batch explicitly so the result of its save can be checked.
        EXPECT_TRUE(outer.end());
    }
    // After reload all three changes, including the removal, came from the file.
    reloadFromDisk();
    EXPECT_TRUE(store.boolean(QStringLiteral("everLaunched")));
    EXPECT_EQ(store.text(QStringLiteral("lmLoginAccount")), QStringLiteral("13800138000"));
    EXPECT_FALSE(store.contains(QStringLiteral("before")));
    // After the batch every change is saved at once again.
    ASSERT_TRUE(store.setText(QStringLiteral("after"), QStringLiteral("y")));
    EXPECT_TRUE(savedText().contains("after"));
}

TEST(UserDefaults, ReadsFromAnotherThreadWhileTheMainThreadWrites)
{
    auto& store = UserDefaults::standard();
    store.setText(QStringLiteral("account"), QStringLiteral("0"));
    // Written values run from "0" to "50", so an empty or negative read means a torn or invented
    // value.
    std::atomic<bool> sawOnlyWrittenValues{true};
    QThread* reader = QThread::create([&] {
        for (int i = 0; i < 200; ++i) {
            const QString value = store.text(QStringLiteral("account"));
            if (value.isEmpty() || value.toInt() < 0)
                sawOnlyWrittenValues = false;
        }
    });
    reader->start();
    // Fifty writes, each saved at once, while the reader makes 200 reads.
    for (int i = 1; i <= 50; ++i)
        store.setText(QStringLiteral("account"), QString::number(i));
    reader->wait();
    // The thread has no parent, so it is deleted here after wait returns.
    delete reader;
    EXPECT_TRUE(sawOnlyWrittenValues);
    EXPECT_EQ(store.text(QStringLiteral("account")), QStringLiteral("50"));
}
