// The bytes of an uploaded picture: written beside the store, not through its one writer (which every call that
// changes anything waits for), and served whole, after a restart too; files that earlier servers kept in the
// store itself are still served. An upload that fails changes nothing that is served, and a store set aside
// keeps its pictures apart from the new one's. A download while the picture is uploaded anew gets the old bytes
// or the new; bytes no record names are removed at start.
#include "DevServerClient.h"
#include "ServerRun.h"

#include "demo/DemoData.h"
#include "files/Files.h"
#include "support/DevLedger.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The file server's code for an upload of the bytes under the name.
QString uploaded(httplib::Client& client, const httplib::Headers& signature, const QString& name,
                 const QByteArray& bytes)
{
    const httplib::MultipartFormDataItems items{{"file", bytes.toStdString(), name.toStdString(), "image/png"}};
    const auto answer = client.Post("/xq-file-server/upload.do", signature, items);
    if (!answer)
        return QStringLiteral("(no answer)");
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer->body))
        .object()
        .value(QStringLiteral("code"))
        .toString();
}

// What a download of the name serves: its bytes, or the status when it is not answered 200.
QByteArray served(httplib::Client& client, const httplib::Headers& signature, const QString& name)
{
    const auto answer = client.Get("/xq-file-server/download.do?file=" + name.toStdString(), signature);
    if (!answer)
        return "(no answer)";
    return answer->status == 200 ? QByteArray::fromStdString(answer->body)
                                 : "status " + QByteArray::number(answer->status);
}

} // namespace

TEST_F(DevServerTest, AnUploadsBytesGoBesideTheStoreAndAreServedWhole)
{
    const QByteArray png = noisePng(710);
    ASSERT_GT(png.size(), 1400 * 1024);
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const std::string name = DemoData::kUser.toStdString() + "_large.png";
    const auto download = [&] {
        return client->Get("/xq-file-server/download.do?file=" + name, xToken(DemoData::kUser, token));
    };

    qint64 pagesBefore = 0;
    qint64 pageSize = 0;
    {
        const testsupport::DevLedger store(server.databasePath());
        pagesBefore = store.number(QStringLiteral("PRAGMA page_count"));
        pageSize = store.number(QStringLiteral("PRAGMA page_size"));
    }
    const httplib::MultipartFormDataItems items{{"file", png.toStdString(), name, "image/png"}};
    ASSERT_EQ(parse(client->Post("/xq-file-server/upload.do", xToken(DemoData::kUser, token), items))
                  .value(QStringLiteral("code"))
                  .toString(),
              QStringLiteral("00"));
    {
        // The store keeps the file's record: a few pages, not the picture's.
        const testsupport::DevLedger store(server.databasePath());
        EXPECT_LT((store.number(QStringLiteral("PRAGMA page_count")) - pagesBefore) * pageSize, 64 * 1024);
    }

    for (const char* when : {"as uploaded", "after a restart"}) {
        if (QByteArray(when) != "as uploaded")
            advanceClock(0);
        const auto answer = download();
        ASSERT_TRUE(answer) << when;
        EXPECT_EQ(answer->status, 200) << when;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png") << when;
        EXPECT_TRUE(QByteArray::fromStdString(answer->body) == png) << when << ": other bytes came back";
    }
}

TEST_F(DevServerTest, FilesKeptInTheStoreByEarlierServersAreServed)
{
    QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001"
                                         "000002024401003b");
    {
        const testsupport::DevLedger store(server.databasePath());
        ASSERT_TRUE(store.exec(QStringLiteral("INSERT INTO files(name, owner, content_type, bytes, stored_at)"
                                              " VALUES ('13800138000_old.gif', '13800138000', 'image/gif', X'%1', 0)")
                                   .arg(QString::fromLatin1(gif.toHex()))));
    }
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const auto answer =
        client->Get("/xq-file-server/download.do?file=13800138000_old.gif", xToken(DemoData::kUser, token));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "image/gif");
    EXPECT_TRUE(QByteArray::fromStdString(answer->body) == gif);
}

TEST_F(DevServerTest, FilesPushedOutLeaveNoBytesBehind)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const QByteArray png = noisePng(8);
    for (int i = 0; i < Files::kMaxPerOwner + 4; ++i) {
        const httplib::MultipartFormDataItems items{
            {"file", png.toStdString(), QStringLiteral("%1_%2.png").arg(DemoData::kUser).arg(i).toStdString(),
             "image/png"}};
        ASSERT_EQ(parse(client->Post("/xq-file-server/upload.do", xToken(DemoData::kUser, token), items))
                      .value(QStringLiteral("code"))
                      .toString(),
                  QStringLiteral("00"))
            << i;
    }
    // The newest few and the avatar in use.
    const QStringList kept = QDir(server.dataDir() + QStringLiteral("/files")).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), Files::kMaxPerOwner + 1) << kept.join(QLatin1Char(' ')).toStdString();
}

TEST_F(DevServerTest, AFailedUploadLeavesWhatIsServedAsItWas)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const httplib::Headers signature = xToken(DemoData::kUser, token);
    const QString name = DemoData::kUser + QStringLiteral("_mine.png");
    const QByteArray first = noisePng(9);
    ASSERT_EQ(uploaded(*client, signature, name, first), QStringLiteral("00"));
    const QStringList bytesBefore = QDir(server.dataDir() + QStringLiteral("/files")).entryList(QDir::Files);

    // The record's write fails (as when the writer stays busy past its time): the upload is refused...
    {
        const testsupport::DevLedger store(server.databasePath());
        ASSERT_TRUE(store.exec(QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON files"
                                              " BEGIN SELECT RAISE(ABORT, 'no room'); END;")));
    }
    EXPECT_NE(uploaded(*client, signature, name, noisePng(10)), QStringLiteral("00"));

    // ...and every file is served as before, with no bytes left behind.
    EXPECT_TRUE(served(*client, signature, name) == first) << "other bytes are served";
    EXPECT_EQ(QDir(server.dataDir() + QStringLiteral("/files")).entryList(QDir::Files), bytesBefore);
}

TEST_F(DevServerTest, AFreshStoreKeepsTheOldStoresPicturesApartAndWhole)
{
    // The old world: the demo user's own avatar.
    const QString name = DemoData::kUser + QStringLiteral("_mine.png");
    const QByteArray mine = noisePng(9);
    QString token = login(DemoData::kUser, DemoData::kPassword);
    ASSERT_EQ(uploaded(*client, xToken(DemoData::kUser, token), name, mine), QStringLiteral("00"));
    EXPECT_SUCCESS(
        post("/user/change", {{"usercode", DemoData::kUser}, {"userpic", name}}, xToken(DemoData::kUser, token)));
    server.stop();
    const ServerRun fresh = ServerRun::on(server.dataDir(), {QStringLiteral("--fresh-store")});
    ASSERT_TRUE(fresh.listened) << fresh.errors.toStdString();

    // The new world uploads under the same name, then enough others to push it out.
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
    token = login(DemoData::kUser, DemoData::kPassword);
    for (int i = 0; i <= Files::kMaxPerOwner; ++i) {
        const QString other = i == 0 ? name : QStringLiteral("%1_%2.png").arg(DemoData::kUser).arg(i);
        ASSERT_EQ(uploaded(*client, xToken(DemoData::kUser, token), other, noisePng(8)), QStringLiteral("00")) << i;
    }
    server.stop();

    // The old store put back, with its pictures where they were kept: its avatar is served as it was.
    QDir data(server.dataDir());
    const QStringList kept = data.entryList({QStringLiteral("devserver.db.old-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << data.entryList().join(u' ').toStdString();
    const QString stamp = kept.first().mid(QStringLiteral("devserver.db").size());
    ASSERT_TRUE(data.rename(QStringLiteral("devserver.db"), QStringLiteral("devserver.db.new")));
    ASSERT_TRUE(data.rename(kept.first(), QStringLiteral("devserver.db")));
    if (data.exists(QStringLiteral("files") + stamp)) {
        ASSERT_TRUE(data.rename(QStringLiteral("files"), QStringLiteral("files.new")));
        ASSERT_TRUE(data.rename(QStringLiteral("files") + stamp, QStringLiteral("files")));
    }
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
    token = login(DemoData::kUser, DemoData::kPassword);
    EXPECT_TRUE(served(*client, xToken(DemoData::kUser, token), name) == mine) << "the kept store lost its avatar";
    EXPECT_TRUE(served(*client, xToken(DemoData::kUser, token), DemoData::kAvatarName).startsWith("\x89PNG"));
}

TEST_F(DevServerTest, DownloadsWhileTheOwnerReuploadsGetTheOldOrTheNewBytesWhole)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const httplib::Headers signature = xToken(DemoData::kUser, token);
    const QString name = DemoData::kUser + QStringLiteral("_mine.png");
    const QList<QByteArray> pictures = {noisePng(8), noisePng(9)};
    ASSERT_EQ(uploaded(*client, signature, name, pictures[0]), QStringLiteral("00"));

    // Readers download the picture again and again while its owner uploads it anew, each time other bytes.
    std::atomic<bool> uploading{true};
    std::atomic<int> downloads{0};
    std::mutex mutex;
    QList<QByteArray> wrong;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            httplib::Client reader("127.0.0.1", server.port());
            while (uploading) {
                const QByteArray bytes = served(reader, signature, name);
                ++downloads;
                if (!pictures.contains(bytes)) {
                    std::lock_guard lock(mutex);
                    wrong.append(bytes.left(100));
                }
            }
        });
    }
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(uploaded(*client, signature, name, pictures[i % 2]), QStringLiteral("00")) << i;
    uploading = false;
    for (auto& reader : readers)
        reader.join();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << downloads << " downloads failed, as "
                                 << wrong.first().toStdString();
}

TEST_F(DevServerTest, AStartRemovesTheBytesNoRecordNames)
{
    const QString token = login(DemoData::kUser, DemoData::kPassword);
    const QString name = DemoData::kUser + QStringLiteral("_mine.png");
    const QByteArray mine = noisePng(9);
    ASSERT_EQ(uploaded(*client, xToken(DemoData::kUser, token), name, mine), QStringLiteral("00"));
    server.stop();

    // What a crash leaves: new bytes written before their record (under an upload's own name and under a plain
    // one), old bytes the record let go of, and a half-written file. A record kept in the store names nothing.
    QDir folder(server.dataDir() + QStringLiteral("/files"));
    const QStringList named = folder.entryList(QDir::Files);
    ASSERT_EQ(named.size(), 2) << named.join(u' ').toStdString(); // the demo avatar and the picture
    const QStringList leftovers = {name + QStringLiteral("~00000000deadbeef"),
                                   DemoData::kUser + QStringLiteral("_gone.png~0123456789abcdef"),
                                   DemoData::kUser + QStringLiteral("_plain.png"), QStringLiteral(".mine.png.a1b2c3"),
                                   QStringLiteral("13800138000_old.gif")};
    for (const QString& leftover : leftovers) {
        QFile file(folder.filePath(leftover));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(mine) == mine.size()) << leftover.toStdString();
    }
    {
        const testsupport::DevLedger store(server.databasePath());
        ASSERT_TRUE(
            store.exec(QStringLiteral("INSERT INTO files(name, owner, content_type, bytes, stored_at)"
                                      " VALUES ('13800138000_old.gif', '13800138000', 'image/gif', X'00', 0)")));
    }

    ASSERT_TRUE(server.start()) << server.log().toStdString();
    connectClient();
    QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left.join(u' ').toStdString(), named.join(u' ').toStdString());
    EXPECT_TRUE(served(*client, xToken(DemoData::kUser, login(DemoData::kUser, DemoData::kPassword)), name) == mine);
}
