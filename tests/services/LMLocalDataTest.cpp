/*
 * Checks the login and settings store through its two shared halves. LMLocalDataSet writes values
 * into UserDefaults under fixed keys, and LMLocalDataGet reads them back. The tests cover reads
 * with nothing stored, the key and kind behind each typed setter, and the generic key-based
 * setters with empty keys and absent values. They also cover the values a logout writes.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/DeviceIdentity.h"
#include "platform/UserDefaults.h"
#include "services/LMLocalDataGet.h"
#include "services/LMLocalDataSet.h"
#include "services/LMUserInfo.h"

using platform::UserDefaults;

namespace {
LMLocalDataSet& set()
{
    return LMLocalDataSet::shared();
}
LMLocalDataGet& get()
{
    return LMLocalDataGet::shared();
}
} // namespace

TEST(LMLocalData, NeverStartedReadsNothing)
{
    // With nothing stored, text reads as a null QString rather than an empty one, numbers as zero,
    // flags as false and the user record as null.
    EXPECT_TRUE(get().account().isNull());
    EXPECT_TRUE(get().passwd().isNull());
    EXPECT_EQ(get().accountType(), 0);
    EXPECT_FALSE(get().loginStatus());
    EXPECT_FALSE(get().notFirstRunApp());
    EXPECT_TRUE(get().appVersion().isNull());
    EXPECT_TRUE(get().getPhoneCodeLastDate().isNull());
    EXPECT_EQ(get().userInfo(), nullptr);
    EXPECT_EQ(get().myMoney(), 0.0);
}

TEST(LMLocalData, TypedOperationsUseTheirKeys)
{
    set().account(QStringLiteral("13800138000"));
    set().passwd(QStringLiteral("123456"));
    set().accountType(3);
    set().loginStatus(true);
    set().notFirstRunApp(true);
    set().appVersion(QStringLiteral("1.0(1)"));
    set().getPhoneCodeLastDate(QStringLiteral("20260101"));
    set().YZwd(QStringLiteral("yz"));
    set().plate(QStringLiteral("浙A12345"));

    const auto& store = UserDefaults::standard();
    using Kind = UserDefaults::Kind;
    // Each typed setter's key and stored kind. Booleans read back as the text 1, and the account
    // type as its decimal text.
    const struct
    {
        const char* key;
        Kind kind;
        const char* text;
    } rows[] = {
        {"lmLoginAccount", Kind::Text, "13800138000"},
        {"lmLoginPasswd", Kind::Text, "123456"},
        {"lmLoginAccountType", Kind::Integer, "3"},
        {"lmLoginStatus", Kind::Boolean, "1"},
        {"lmFirstRunApp", Kind::Boolean, "1"},
        {"lmAppVersion", Kind::Text, "1.0(1)"},
        {"lmGetPhoneCodeLasttime", Kind::Text, "20260101"},
        {"lmYZwd", Kind::Text, "yz"},
        {"lmPlate", Kind::Text, "浙A12345"},
    };
    for (const auto& row : rows) {
        // Checked on the raw store, so a renamed key or changed kind shows here even if the
        // getters still agree with the setters.
        EXPECT_EQ(store.kind(QString::fromUtf8(row.key)), row.kind) << row.key;
        EXPECT_EQ(store.text(QString::fromUtf8(row.key)), QString::fromUtf8(row.text)) << row.key;
    }
    EXPECT_EQ(get().account(), QStringLiteral("13800138000"));
    EXPECT_EQ(get().accountType(), 3);
    EXPECT_TRUE(get().loginStatus());
    EXPECT_TRUE(get().notFirstRunApp());
    EXPECT_EQ(get().getPhoneCodeLastDate(), QStringLiteral("20260101"));
}

TEST(LMLocalData, GenericWritersAndReaders)
{
    // An empty key is ignored by every operation.
    set().stringValueWithKey(QString(), QStringLiteral("x"));
    set().stringValueWithKey(QStringLiteral(""), QStringLiteral("x"));
    set().integerValueWithKey(QStringLiteral(""), 5);
    set().boolValueWithKey(QString(), true);
    const QJsonObject dict{{QStringLiteral("k"), 1}};
    set().dictionaryValueWithKey(QStringLiteral(""), &dict);
    // Every write above used an empty key, so nothing was written and the store's file was never
    // created.
    EXPECT_FALSE(QFile::exists(UserDefaults::filePath()));
    EXPECT_TRUE(get().stringValueWithKey(QString()).isNull());
    EXPECT_EQ(get().integerValueWithKey(QStringLiteral("")), 0);

    // A stored number reads as its decimal text; an empty text is a value.
    set().integerValueWithKey(QStringLiteral("n"), -7);
    // A stored integer read as text comes back as its decimal form.
    EXPECT_EQ(get().stringValueWithKey(QStringLiteral("n")), QStringLiteral("-7"));
    set().stringValueWithKey(QStringLiteral("t"), QStringLiteral(""));
    // An empty string is kept as a value, distinct from a null QString.
    EXPECT_FALSE(get().stringValueWithKey(QStringLiteral("t")).isNull());

    // An absent value removes the key; an absent key stays absent.
    set().stringValueWithKey(QStringLiteral("t"), QString());
    // A null QString deletes the key instead of storing an empty value.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("t")));
    set().dictionaryValueWithKey(QStringLiteral("d"), &dict);
    EXPECT_EQ(get().dictionaryValueWithKey(QStringLiteral("d")), dict);
    set().dictionaryValueWithKey(QStringLiteral("d"), nullptr);
    // A null pointer removes the dictionary, and reading it then gives an empty object.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("d")));
    EXPECT_TRUE(get().dictionaryValueWithKey(QStringLiteral("d")).isEmpty());

    // Writing an absent version when none is stored changes nothing; when one is stored it removes it.
    set().appVersion(QString());
    // A null version with nothing stored leaves the key absent; with a version stored, the same
    // call removes it.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("lmAppVersion")));
    set().appVersion(QStringLiteral("1.0(1)"));
    set().appVersion(QString());
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("lmAppVersion")));

    // Only a stored dictionary makes a user record.
    set().stringValueWithKey(QStringLiteral("lmUserInfo"), QStringLiteral("{}"));
    // A text value under lmUserInfo gives no record, even when it looks like JSON; only a stored
    // dictionary does.
    EXPECT_EQ(get().userInfo(), nullptr);
}

TEST(LMLocalData, LogoutState)
{
    // A record with a token is stored first, so the logout below has a real record to clear.
    LMUserInfo record;
    record.setToken(QStringLiteral("abcdef"));
    set().account(QStringLiteral("13800138000"));
    set().loginStatus(true);
    set().accountType(2);
    set().userInfo(&record);

    // What a logout writes.
    const QString vendor = platform::DeviceIdentity::vendorIdentifier();
    set().loginStatus(false);
    set().account(vendor);
    set().passwd(QStringLiteral("907813"));
    set().accountType(0);
    set().userInfo(nullptr);

    // After the logout writes, the record is gone and the account holds the vendor identifier with
    // type 0.
    EXPECT_EQ(get().userInfo(), nullptr);
    EXPECT_FALSE(get().loginStatus());
    EXPECT_EQ(get().account(), vendor);
    EXPECT_EQ(get().passwd(), QStringLiteral("907813"));
    EXPECT_EQ(get().accountType(), 0);
}
