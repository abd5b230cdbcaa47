/*
 * Checks how LMUserInfo records are built from a server dictionary, converted to and from
 * dictionaries by LMJson, and saved and read back through LMLocalDataSet and LMLocalDataGet over
 * the platform user defaults key "lmUserInfo". Fields keep server data in three styles: raw
 * QJsonValue members, text members where missing becomes "(null)" and null becomes "<null>", and
 * usertype, which stays 0 whatever the server sends. The token is never read from the server
 * dictionary; callers set it from the login's "sid" and must copy it over when a refresh builds a
 * new record. Each read from the store returns a separate copy.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "platform/UserDefaults.h"
#include "services/LMJson.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMUserInfo.h"
#include "services/ValueText.h"

namespace {

// Invalid text or a non-object document gives an empty object.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A full user dictionary mixing numbers, strings, a bool, a null and an extra "sid" that
// initWithData does not read.
const char* kFullUser = R"({"userid": 1024, "usercode": "13800138000", "paypwd": "", "msgpwd": "abc",
    "usertype": 2, "username": "张三", "useridentitynumber": null, "sex": 1, "userstatus": "1",
    "memo": "m", "invoicerecipient": "i", "mobiletypecode": "ios", "vaildtmlength": 30, "acctstatus": true,
    "isspecial": "0", "nickname": "小张", "userpic": "13800138000.png", "pwd": "x", "sid": "ignored"})";

} // namespace

TEST(LMUserInfo, BuiltFromTheServerDictionary)
{
    const LMUserInfo record = LMUserInfo::initWithData(json(kFullUser));
    // userId keeps the server's JSON value unchanged, so a number stays a number.
    EXPECT_EQ(record.userId, QJsonValue(1024));
    EXPECT_EQ(record.userCode, QJsonValue(QStringLiteral("13800138000")));
    EXPECT_EQ(record.payWd, QStringLiteral(""));
    EXPECT_EQ(record.msgpWd, QJsonValue(QStringLiteral("abc")));
    EXPECT_EQ(record.usertype, 0); // whatever the server sends
    EXPECT_EQ(record.username, QStringLiteral("张三"));
    // A server null in a text field becomes the text "<null>".
    EXPECT_EQ(record.useridentitynumber, QStringLiteral("<null>"));
    // Non-text values in text fields become text: 1 gives "1", 30 gives "30", true gives "1".
    EXPECT_EQ(record.sex, QStringLiteral("1"));
    EXPECT_EQ(record.userstatus, QJsonValue(QStringLiteral("1")));
    EXPECT_EQ(record.vaildtmlength, QStringLiteral("30"));
    EXPECT_EQ(record.acctStatus, QStringLiteral("1"));
    EXPECT_EQ(record.isSpecical, QStringLiteral("0"));
    EXPECT_EQ(record.nickName, QStringLiteral("小张"));
    EXPECT_EQ(record.userPic, QStringLiteral("13800138000.png"));
    EXPECT_EQ(record.pwd, QStringLiteral("x"));
    EXPECT_TRUE(record.token.isNull()); // the login sets it from "sid"
}

TEST(LMUserInfo, MissingAndNullMembers)
{
    // Each row gives the three fields one state: missing, null, or a non-text value.
    const struct
    {
        const char* data;
        QJsonValue msgpWd;
        const char* nickName;
        QJsonValue userId;
    } rows[] = {
        {"{}", QJsonValue(QStringLiteral("")), "(null)", QJsonValue(QJsonValue::Undefined)},
        {R"({"msgpwd": null, "nickname": null, "userid": null})", QJsonValue(QStringLiteral("")), "<null>",
         QJsonValue(QJsonValue::Null)},
        {R"({"msgpwd": 5, "nickname": 12.5, "userid": "7"})", QJsonValue(5), "12.5", QJsonValue(QStringLiteral("7"))},
    };
    for (const auto& row : rows) {
        const LMUserInfo record = LMUserInfo::initWithData(json(row.data));
        EXPECT_EQ(record.msgpWd, row.msgpWd) << row.data;
        EXPECT_EQ(record.nickName, QString::fromUtf8(row.nickName)) << row.data;
        EXPECT_EQ(record.userId, row.userId) << row.data;
        EXPECT_EQ(record.usertype, 0);
    }
}

TEST(LMUserInfo, TokenFromTheLoginAnswersSid)
{
    // The login keeps the text of "sid": a number as its decimal text, a missing one as "(null)".
    const struct
    {
        const char* answer;
        const char* token;
    } rows[] = {
        {R"({"sid": "a1b2c3d4"})", "a1b2c3d4"},
        {R"({"sid": 1234567890123})", "1234567890123"},
        {R"({})", "(null)"},
    };
    for (const auto& row : rows) {
        LMUserInfo record = LMUserInfo::initWithData(json(kFullUser));
        // ValueText::text prints the large integer 1234567890123 in full decimal, not exponent
        // form.
        record.setToken(ValueText::text(json(row.answer).value(QStringLiteral("sid"))));
        // Saving and reading back checks that the token survives the store.
        LMLocalDataSet::shared().userInfo(&record);
        EXPECT_EQ(LMLocalDataGet::shared().userInfo()->token, QString::fromUtf8(row.token)) << row.answer;
    }
}

TEST(LMUserInfo, StoreRoundTrip)
{
    LMUserInfo record = LMUserInfo::initWithData(json(R"({"usercode": 13800138000, "userstatus": null,
        "nickname": null, "msgpwd": null})"));
    record.setToken(QStringLiteral("token-1"));
    LMLocalDataSet::shared().userInfo(&record);

    // Unset fields and the server's nulls are left out of the stored dictionary.
    const QJsonObject stored = *platform::UserDefaults::standard().dictionary(QStringLiteral("lmUserInfo"));
    EXPECT_FALSE(stored.contains(QStringLiteral("userId")));
    EXPECT_FALSE(stored.contains(QStringLiteral("userstatus")));
    // usertype is written as the number 0.
    EXPECT_EQ(stored.value(QStringLiteral("usertype")), QJsonValue(0));
    // Text members keep their marker forms in the store: a server null as "<null>", an unset
    // member as "(null)".
    EXPECT_EQ(stored.value(QStringLiteral("nickName")), QJsonValue(QStringLiteral("<null>")));
    EXPECT_EQ(stored.value(QStringLiteral("userPic")), QJsonValue(QStringLiteral("(null)")));
    EXPECT_EQ(stored.value(QStringLiteral("vaildtmlength")), QJsonValue(QStringLiteral("(null)")));
    EXPECT_EQ(stored.value(QStringLiteral("isSpecical")), QJsonValue(QStringLiteral("(null)")));

    const auto back = LMLocalDataGet::shared().userInfo();
    ASSERT_TRUE(back);
    // The round trip must match the record's own dictionary except userstatus: the server null was
    // dropped on save, so it comes back undefined and shows as null.
    EXPECT_EQ(LMJson::dictWithNSObject(*back), [&] {
        QJsonObject expected = LMJson::dictWithNSObject(record);
        expected[QStringLiteral("userstatus")] = QJsonValue::Null; // was the server's null
        return expected;
    }());
    EXPECT_TRUE(back->userId.isUndefined());
    EXPECT_TRUE(back->userstatus.isUndefined());
    // A number comes back as a double; 13800138000 is exactly representable.
    EXPECT_EQ(back->userCode, QJsonValue(13800138000.0));
    EXPECT_EQ(back->msgpWd, QJsonValue(QStringLiteral("")));
    EXPECT_EQ(back->nickName, QStringLiteral("<null>"));
    EXPECT_EQ(back->token, QStringLiteral("token-1"));

    // Each call gives a record of its own: changes in memory do not reach the store.
    back->setNickName(QStringLiteral("new"));
    EXPECT_EQ(LMLocalDataGet::shared().userInfo()->nickName, QStringLiteral("<null>"));

    // A user-detail refresh builds a new record and keeps the stored token.
    LMUserInfo refreshed = LMUserInfo::initWithData(json(R"({"nickname": "小李"})"));
    // The refreshed record's token is null until it is copied from the stored record here.
    refreshed.setToken(LMLocalDataGet::shared().userInfo()->token);
    LMLocalDataSet::shared().userInfo(&refreshed);
    EXPECT_EQ(LMLocalDataGet::shared().userInfo()->token, QStringLiteral("token-1"));
    EXPECT_EQ(LMLocalDataGet::shared().userInfo()->nickName, QStringLiteral("小李"));

    // Passing null clears the store, so later reads give a null pointer.
    LMLocalDataSet::shared().userInfo(nullptr);
    EXPECT_EQ(LMLocalDataGet::shared().userInfo(), nullptr);
}

TEST(LMJson, RecordToDictionaryAndBack)
{
    // A default record yields 19 keys, all null except usertype at 0.
    const QJsonObject dict = LMJson::dictWithNSObject(LMUserInfo());
    EXPECT_EQ(dict.size(), 19);
    for (auto it = dict.constBegin(); it != dict.constEnd(); ++it) {
        if (it.key() == QLatin1String("usertype"))
            EXPECT_EQ(it.value(), QJsonValue(0));
        else
            EXPECT_TRUE(it.value().isNull()) << it.key().toStdString();
    }

    LMUserInfo record;
    record.nickName = QStringLiteral("kept");
    // Conversion writes into an existing record: "3" becomes the int 3, 12 becomes the text "12",
    // null clears a text member, arrays and objects land in QJsonValue members, unknown keys are
    // ignored, and token is read here.
    LMJson::objectWithNSDictionary(json(R"({"usertype": "3", "payWd": 12, "nickName": null, "userId": [1, 2],
        "userCode": {"a": 1}, "unknown": "ignored", "token": "t"})"),
                                   record);
    EXPECT_EQ(record.usertype, 3);
    EXPECT_EQ(record.payWd, QStringLiteral("12"));
    EXPECT_TRUE(record.nickName.isNull());
    EXPECT_EQ(record.userId, QJsonValue(QJsonArray{1, 2}));
    EXPECT_EQ(record.userCode, QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}));
    EXPECT_EQ(record.token, QStringLiteral("t"));
}

TEST(LMJson, ParsingGivesNoneForAnythingButAnObjectOrArray)
{
    // Null, empty, non-JSON and truncated text all give undefined rather than an empty object.
    EXPECT_TRUE(LMJson::dictWithJsonString(QString()).isUndefined());
    EXPECT_TRUE(LMJson::dictWithJsonString(QStringLiteral("")).isUndefined());
    EXPECT_TRUE(LMJson::dictWithJsonString(QStringLiteral("not json")).isUndefined());
    EXPECT_TRUE(LMJson::dictWithJsonString(QStringLiteral("{\"a\":")).isUndefined());
    EXPECT_EQ(LMJson::dictWithJsonString(QStringLiteral(R"({"code":"00","msg":"上传成功"})")),
              QJsonValue(QJsonObject{{QStringLiteral("code"), QStringLiteral("00")},
                                     {QStringLiteral("msg"), QStringLiteral("上传成功")}}));
    EXPECT_EQ(LMJson::dictWithNSData(QByteArray("[1,\"a\"]")), QJsonValue(QJsonArray{1, QStringLiteral("a")}));
    // dictWithNSData also accepts a top-level array; bytes that do not parse give undefined.
    EXPECT_TRUE(LMJson::dictWithNSData(QByteArray("\xff\xfe", 2)).isUndefined());
}
