// The bytes of an uploaded picture: written beside the store, not through its one writer (which every call that
// changes anything waits for), and served whole, after a restart too; files that earlier servers kept in the
// store itself are still served.
#include "DevServerClient.h"

#include "demo/DemoData.h"
#include "files/Files.h"
#include "support/DevLedger.h"

#include <QDir>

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
