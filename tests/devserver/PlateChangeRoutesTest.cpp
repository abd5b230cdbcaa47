// Binding and unbinding plates, and the user's nickname and avatar name, against the real server.
#include "DevServerClient.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

#include "demo/DemoData.h"

namespace {

// Account code of the second user, whom registerOther registers and the avatar test logs in as.
constexpr const char* kOther = "13900004444";

class PlateChangeRoutesTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        // Every test starts logged in as the demo user. remove, plates and detail always send this
        // header. add and change take headers as an argument, so a test can send none or another
        // user's.
        header = xToken(DemoData::kUser, login(DemoData::kUser, DemoData::kPassword));
    }
    QJsonObject add(const QString& plate, const httplib::Headers& with)
    {
        // The plate colour is always sent empty, so these cases test the plate text alone.
        return post("/plate/add", {{"usercode", DemoData::kUser}, {"plate", plate}, {"platecolor", ""}}, with);
    }
    QJsonObject remove(const QString& plate)
    {
        return post("/plate/delete", {{"usercode", DemoData::kUser}, {"plate", plate}}, header);
    }
    QStringList plates()
    {
        // The list route takes userCode with a capital C, unlike the post bodies. An answer
        // without a data array gives an empty list.
        const QJsonObject answer = get("/plate/list", {{"userCode", DemoData::kUser.toStdString()}}, header);
        QStringList list;
        for (const QJsonValue& row : answer.value(QStringLiteral("data")).toArray())
            list.append(row.toObject().value(QStringLiteral("plate")).toString());
        return list;
    }
    // A second user, holding one plate.
    void registerOther(const QString& plate)
    {
        // The second user's header stays local. ASSERT_TRUE here only ends this helper, not the
        // calling test.
        const auto otherHeader =
            xToken(QLatin1String(kOther), registerUser(QLatin1String(kOther), QStringLiteral("abc123")));
        ASSERT_TRUE(
            isSuccess(post("/plate/add", {{"usercode", kOther}, {"plate", plate}, {"platecolor", ""}}, otherHeader)));
    }
    QJsonObject change(const QJsonObject& body, const httplib::Headers& with)
    {
        return post("/user/change", body, with);
    }
    QJsonObject detail()
    {
        // A missing data object gives an empty object, so a field read from it compares as an
        // empty string.
        return get("/user/detail", {{"usercode", DemoData::kUser.toStdString()}}, header)
            .value(QStringLiteral("data"))
            .toObject();
    }

    httplib::Headers header;
};

TEST_F(PlateChangeRoutesTest, BindsListsAndUnbinds)
{
    // The demo user may already hold plates, so expectations are built on this starting list. A
    // new plate is expected to appear after them.
    const QStringList demo = plates();
    EXPECT_SUCCESS(add(QStringLiteral("澜C12345"), header));
    EXPECT_EQ(plates(), demo + QStringList{QStringLiteral("澜C12345")});

    // Binds 澜D00001 to the second user, so a plate bound to someone else can be tried below.
    registerOther(QStringLiteral("澜D00001"));
    const struct
    {
        const char* name;
        QString plate;
        bool token;
    } refused[] = {
        {"already bound", QStringLiteral("澜C12345"), true}, {"another user's plate", QStringLiteral("澜D00001"), true},
        {"six characters", QStringLiteral("澜C1234"), true}, {"lower-case letter", QStringLiteral("澜c12345"), true},
        {"no province", QStringLiteral("AC123456"), true},   {"no token", QStringLiteral("澜E12345"), false},
    };
    for (const auto& row : refused) {
        // Rows with token false send no headers at all and expect a token failure rather than a
        // refusal.
        const QJsonObject answer = add(row.plate, row.token ? header : httplib::Headers{});
        if (row.token)
            EXPECT_REFUSED(answer) << row.name;
        else
            EXPECT_TOKEN_FAILURE(answer) << row.name;
    }
    // None of the attempts above, including the tokenless 澜E12345, added a plate.
    EXPECT_EQ(plates(), demo + QStringList{QStringLiteral("澜C12345")});

    EXPECT_SUCCESS(remove(QStringLiteral("澜C12345")));
    EXPECT_REFUSED(remove(QStringLiteral("澜C12345"))); // no longer bound
    EXPECT_REFUSED(remove(QStringLiteral("澜D00001"))); // the other user's plate stays his
    // Sent without headers. It relies on the demo user holding at least one plate before the test.
    EXPECT_TOKEN_FAILURE(post("/plate/delete", {{"usercode", DemoData::kUser}, {"plate", demo.first()}}));
    EXPECT_EQ(plates(), demo);
}

TEST_F(PlateChangeRoutesTest, ChangesNicknameAndAvatarOfTheProvenAccount)
{
    // Three spaces are accepted and read back unchanged, so the nickname is not trimmed.
    EXPECT_SUCCESS(change({{"usercode", DemoData::kUser}, {"nickname", QStringLiteral("   ")}}, header));
    EXPECT_EQ(detail().value(QStringLiteral("nickname")).toString(), QStringLiteral("   "));
    // Ten CJK characters plus two Latin letters make twelve characters. The loop below adds a
    // thirteenth and expects a refusal.
    const QString twelve = QStringLiteral("一二三四五六七八九十ab");
    EXPECT_SUCCESS(change({{"usercode", DemoData::kUser}, {"nickname", twelve}}, header));
    EXPECT_EQ(detail().value(QStringLiteral("nickname")).toString(), twelve);

    // Refused nicknames: empty, thirteen characters, one with a newline, and one starting with a
    // lone high surrogate.
    for (const QString& bad : {QString(), twelve + QStringLiteral("c"), QStringLiteral("a\nb"),
                               QString(QChar(0xd83d)) + QStringLiteral("x")})
        EXPECT_REFUSED(change({{"usercode", DemoData::kUser}, {"nickname", bad}}, header)) << bad.toStdString();
    EXPECT_TOKEN_FAILURE(change({{"usercode", DemoData::kUser}, {"nickname", QStringLiteral("x")}}, {}));
    EXPECT_REFUSED(change({{"usercode", DemoData::kUser}}, header)); // nothing to change
    // None of the refused calls above overwrote the stored nickname.
    EXPECT_EQ(detail().value(QStringLiteral("nickname")).toString(), twelve);

    // The avatar must be a file this account uploaded.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Encodes the image as PNG into png in memory, through a QBuffer.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const httplib::MultipartFormDataItems items{
        {"file", png.toStdString(), "MEB016050309080713800138000.png", "image/png"}};
    // The file server reports success as code "00", not the app routes' envelope. The avatar
    // checks below stop here if the upload fails.
    ASSERT_EQ(parse(client->Post("/xq-file-server/upload.do", header, items)).value(QStringLiteral("code")),
              QStringLiteral("00"));
    EXPECT_REFUSED(change({{"usercode", DemoData::kUser}, {"userpic", QStringLiteral("none.png")}}, header));
    // A name that climbs out of the upload folder is refused like an unknown file.
    EXPECT_REFUSED(change({{"usercode", DemoData::kUser}, {"userpic", QStringLiteral("../devserver.db")}}, header));
    EXPECT_SUCCESS(change(
        {{"usercode", DemoData::kUser}, {"userpic", QStringLiteral("MEB016050309080713800138000.png")}}, header));
    EXPECT_EQ(detail().value(QStringLiteral("userpic")).toString(), QStringLiteral("MEB016050309080713800138000.png"));

    registerOther(QStringLiteral("澜D00002"));
    // The second user logs in again, because registerOther kept its header local.
    const auto otherHeader = xToken(QLatin1String(kOther), login(QLatin1String(kOther), QStringLiteral("abc123")));
    // The second user may not take an avatar file that the demo user uploaded.
    EXPECT_REFUSED(
        change({{"usercode", kOther}, {"userpic", QStringLiteral("MEB016050309080713800138000.png")}}, otherHeader));
    // A token proves only its own account. Using it for the demo user's usercode fails as a token
    // failure, not a refusal.
    EXPECT_TOKEN_FAILURE(change({{"usercode", DemoData::kUser}, {"nickname", QStringLiteral("x")}}, otherHeader));
}

} // namespace
