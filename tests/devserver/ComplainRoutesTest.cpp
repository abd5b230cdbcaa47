// Complaints: storing, listing with replies, the operator's loopback reply route, and the more-services
// pages.
#include "DevServerClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// The demo account these tests log in as. kOther is another account, used only to test refusals.
const QString kPhone = QStringLiteral("13800138000");
const QString kOther = QStringLiteral("13900002222");

QJsonObject complaint(const QString& usercode, const QString& content)
{
    // Title, source and type are fixed numbers and text, so a test varies only the account and the
    // content.
    return {{QStringLiteral("comtitle"), QStringLiteral("投诉")},
            {QStringLiteral("comsource"), 1},
            {QStringLiteral("comtype"), 5},
            {QStringLiteral("userCode"), usercode},
            {QStringLiteral("comcontent"), content}};
}

class ComplainRoutesTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        // Every test acts as kPhone. An empty token stops the test here, before any request that
        // needs one.
        token = login(kPhone, QStringLiteral("123456"));
        ASSERT_FALSE(token.isEmpty());
    }

    QJsonArray list()
    {
        // Its own token for its own userCode. EXPECT_SUCCESS reports a refused list but still
        // returns that answer's data, which is then an empty array.
        const QJsonObject answer = get("/complain/list", {{"userCode", kPhone.toStdString()}}, xToken(kPhone, token));
        EXPECT_SUCCESS(answer);
        return answer.value(QStringLiteral("data")).toArray();
    }
    // The id the console announced for the newest complaint of the phone.
    QString announcedId()
    {
        // Captures the complaint id and the phone from a console line.
        static const QRegularExpression line(QStringLiteral("^Complaint (\\d+) from (\\d+)$"));
        QString id;
        for (const QString& text : server.lines()) {
            const auto match = line.match(text);
            // Later lines overwrite earlier ones, so the last announcement for kPhone wins. An
            // empty result means no such line was printed.
            if (match.hasMatch() && match.captured(2) == kPhone)
                id = match.captured(1);
        }
        return id;
    }
    httplib::Result reply(const QByteArray& body)
    {
        // Sent with staff headers, not an X-Token. This route answers with plain HTTP statuses,
        // which the tests check instead of an envelope.
        return client->Post("/ops/complain/reply", server.staffHeaders(), body.toStdString(), "application/json");
    }

    QString token;
};

} // namespace

TEST_F(ComplainRoutesTest, ComplaintIsStoredListedNewestFirstAndAnswered)
{
    // Counted first, because earlier tests on the same data may already have stored complaints.
    const QJsonArray before = list();
    // Spaces only are a complaint too; the app sends them as written.
    for (const QString& content : {QStringLiteral("路边车位标线不清"), QStringLiteral("   ")}) {
        EXPECT_SUCCESS(post("/complain", complaint(kPhone, content), xToken(kPhone, token)));
    }
    // Read after both posts, so this is the id of the spaces-only complaint.
    const QString id = announcedId();
    ASSERT_FALSE(id.isEmpty());

    QJsonArray rows = list();
    ASSERT_EQ(rows.size(), before.size() + 2);
    // Newest first: row 0 is the second complaint posted, and its id must match the last one
    // announced.
    const QJsonObject newest = rows.at(0).toObject();
    EXPECT_EQ(newest.value(QStringLiteral("comorderid")).toString(), id);
    EXPECT_EQ(newest.value(QStringLiteral("comcontent")).toString(), QStringLiteral("   "));
    // An unanswered complaint carries both reply fields as JSON null, not as empty strings.
    EXPECT_TRUE(newest.value(QStringLiteral("replytime")).isNull());
    EXPECT_TRUE(newest.value(QStringLiteral("complainreplytext")).isNull());
    // addtime is local time as "yyyy-MM-dd HH:mm:ss", to the second.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(newest.value(QStringLiteral("addtime")).toString())
                    .hasMatch());
    EXPECT_EQ(rows.at(1).toObject().value(QStringLiteral("comcontent")).toString(), QStringLiteral("路边车位标线不清"));

    const auto answered = reply(QJsonDocument(QJsonObject{{QStringLiteral("comorderid"), id},
                                                          {QStringLiteral("text"), QStringLiteral("已安排重新划线")}})
                                    .toJson());
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    rows = list();
    const QJsonObject replied = rows.at(0).toObject();
    EXPECT_EQ(replied.value(QStringLiteral("complainreplytext")).toString(), QStringLiteral("已安排重新划线"));
    // The stored reply time must equal the replytime the reply route returned.
    EXPECT_EQ(replied.value(QStringLiteral("replytime")).toString(),
              QJsonDocument::fromJson(QByteArray::fromStdString(answered->body))
                  .object()
                  .value(QStringLiteral("replytime"))
                  .toString());
    // Only the complaint whose id was named gets the reply; the older one stays unanswered.
    EXPECT_TRUE(rows.at(1).toObject().value(QStringLiteral("replytime")).isNull());
}

TEST_F(ComplainRoutesTest, RefusedComplaintsStoreNothing)
{
    // Every refused case below must leave this count unchanged.
    const qsizetype stored = list().size();
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x97"); // two UTF-16 units
    struct Case
    {
        QJsonObject body;
        httplib::Headers headers;
        bool tokenFailure;
    };
    QJsonObject badSource = complaint(kPhone, QStringLiteral("x"));
    // comsource as text instead of a number is refused, even though the content is valid.
    badSource.insert(QStringLiteral("comsource"), QStringLiteral("1; drop"));
    // In order: empty content; 201 units; 99 + 51 + 26 × 2 = 202 units, though only 176 code
    // points; bad source; no token; and kOther's userCode with kPhone's token.
    const Case cases[] = {
        {complaint(kPhone, QString()), xToken(kPhone, token), false},
        {complaint(kPhone, QString(201, QLatin1Char('a'))), xToken(kPhone, token), false},
        {complaint(kPhone, QString(99, QLatin1Char('a')) + QString(51, QLatin1Char(' ')) + emoji.repeated(26)),
         xToken(kPhone, token), false},
        {badSource, xToken(kPhone, token), false},
        {complaint(kPhone, QStringLiteral("x")), {}, true},
        {complaint(kOther, QStringLiteral("x")), xToken(kPhone, token), true},
    };
    for (const Case& c : cases) {
        const QJsonObject answer = post("/complain", c.body, c.headers);
        // Token problems answer in their own envelope, so the flag picks which check applies.
        if (c.tokenFailure)
            EXPECT_TOKEN_FAILURE(answer);
        else
            EXPECT_REFUSED(answer);
    }
    EXPECT_EQ(list().size(), stored);
    // Exactly 200 units, counted as the app counts them, is taken.
    EXPECT_SUCCESS(post("/complain", complaint(kPhone, QString(98, QLatin1Char('a')) + emoji.repeated(51)),
                        xToken(kPhone, token)));
    // Another account's list needs that account's token.
    EXPECT_TOKEN_FAILURE(get("/complain/list", {{"userCode", kOther.toStdString()}}, xToken(kPhone, token)));
}

TEST_F(ComplainRoutesTest, ReplyRouteChecksItsInput)
{
    EXPECT_SUCCESS(post("/complain", complaint(kPhone, QStringLiteral("x")), xToken(kPhone, token)));
    // The id is taken from the console after a fresh post. It is spliced raw into the JSON bodies
    // below, quoted in all but the last case.
    const QByteArray id = announcedId().toUtf8();
    struct Case
    {
        QByteArray body;
        int status;
    };
    // Malformed JSON, a non-object, a non-numeric id and a negative id all give 400. An id with no
    // complaint gives 404, and blank or 501-character text gives 400.
    const Case cases[] = {
        {"not json", 400},
        {"[1]", 400},
        {R"({"comorderid":"abc","text":"好"})", 400},
        {R"({"comorderid":"-1","text":"好"})", 400},
        {R"({"comorderid":"999999","text":"好"})", 404},
        {R"({"comorderid":")" + id + R"(","text":"  "})", 400},
        {R"({"comorderid":")" + id + R"(","text":")" + QByteArray(501, 'a') + "\"}", 400},
        {R"({"comorderid":)" + id + R"(,"text":"好"})", 200}, // a number id is taken too
    };
    for (const Case& c : cases) {
        const auto result = reply(c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.body.toStdString();
    }
}

TEST_F(ComplainRoutesTest, MoreServicesPages)
{
    const struct
    {
        const char* path;
        const char* title;
    } pages[] = {{"/pages/receipt.html", "发票申领"},
                 {"/pages/closed.html", "退费提现"},
                 {"/pages/question.html?usercode=13800138000&token=a%26b", "问卷调查"}};
    for (const auto& page : pages) {
        const auto result = client->Get(page.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << page.path;
        EXPECT_NE(result->body.find(std::string("<h2>") + page.title + "</h2>"), std::string::npos) << page.path;
    }
}
