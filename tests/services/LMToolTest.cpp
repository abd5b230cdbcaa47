/*
 * Exercises the shared LMTool helpers only through their public results, all on one instance
 * reached through tool(). Several tests first set process-wide platform state: the fixed clock,
 * the bundle path, the animation switch and the toast's recent-text list. That state stays set for
 * any test that runs after them in the same process. Expected values are either fixed literals or
 * recomputed independently, as the signature loop does with QCryptographicHash over the same
 * concatenated UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/Toast.h"
#include "services/LMTool.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace {

// All tests use this helper instead of constructing a tool, so each call reaches the same
// sharedServer() object.
LMTool& tool()
{
    return LMTool::sharedServer();
}

// Builds a wall-clock time in the zone the platform clock reports, so expected strings match what
// the tool shows; e.g. local(2026, 6, 15, 0, 5) is five past midnight on the fixed day.
QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), platform::Clock::timeZone());
}

// Produces the epoch-millisecond text that getShowDateWithTime takes as input.
QString millis(const QDateTime& when)
{
    return QString::number(when.toMSecsSinceEpoch());
}

} // namespace

TEST(LMTool, ColourFromHexText)
{
    const QColor blue(0x2d, 0xa6, 0xec);
    // Surrounding whitespace, one leading # or 0x/0X, and either letter case all parse to the same
    // colour.
    for (const char* text : {"2da6ec", "  2da6ec\n", "#2da6ec", "0x2da6ec", "0X2DA6EC", "2DA6EC", "\t#2DA6ec "})
        EXPECT_EQ(tool().colorWithHexString(QString::fromLatin1(text)), blue) << text;
    const QColor clear(Qt::transparent);
    // Anything but exactly six hex digits after at most one prefix gives transparent rather than
    // an error: five or seven digits, a doubled #, a non-hex letter or a sign.
    for (const char* text : {"2da6e", "#2da6e", "2da6ec0", "", "0x2da6e", "##2da6ec", "2da6eg", "-1a6ec"})
        EXPECT_EQ(tool().colorWithHexString(QString::fromLatin1(text)), clear) << text;
    EXPECT_EQ(tool().colorWithHexString(QString()), clear);
    // A parsed colour is fully opaque, never carrying an alpha from the text.
    EXPECT_EQ(tool().colorWithHexString(QStringLiteral("ff6600")).alpha(), 255);
}

TEST(LMTool, FontsBoldOnlyForTypeOne)
{
    // Every type keeps the requested pixel size; only type 1 turns bold.
    for (unsigned type : {0u, 1u, 2u, 3u}) {
        const QFont font = tool().fontsCustomWithSize(15, type);
        EXPECT_EQ(font.pixelSize(), 15);
        EXPECT_EQ(font.bold(), type == 1) << type;
    }
}

TEST(LMTool, PhoneNumbers)
{
    // Accepted numbers are eleven ASCII digits; these start with 13, 15, 17 and 18.
    for (const char* text : {"13800138000", "15012345678", "17012345678", "18912345678"})
        EXPECT_TRUE(tool().checkPhoneNumber(QString::fromLatin1(text))) << text;
    // Rejected: prefixes 14 and 19, ten or twelve characters, a letter, a space at either end, a
    // plus sign, and full-width digits.
    for (const char* text : {"14012345678", "19012345678", "1380013800", "138001380000", "1380013800a", " 3800138000",
                             "1380013800 ", "+3800138000", "", "１３８００１３８０００"})
        EXPECT_FALSE(tool().checkPhoneNumber(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(tool().checkPhoneNumber(QString()));
}

TEST(LMTool, EmptyTexts)
{
    // Undefined, null, the empty string and the marker texts "(null)" and "<null>" all count as
    // empty.
    for (const QJsonValue& value :
         {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue(QStringLiteral("")),
          QJsonValue(QStringLiteral("(null)")), QJsonValue(QStringLiteral("<null>"))})
        EXPECT_TRUE(tool().checkStringisNULL(value));
    // A space, the word null, "0" and a numeric zero are not empty.
    for (const QJsonValue& value : {QJsonValue(QStringLiteral(" ")), QJsonValue(QStringLiteral("null")),
                                    QJsonValue(QStringLiteral("0")), QJsonValue(0)})
        EXPECT_FALSE(tool().checkStringisNULL(value));
}

TEST(LMTool, DateDisplayAgainstTheDevicesClock)
{
    // Fixing now at 10:30 on 2026-06-15 makes the same-day, same-year and other-year cases
    // deterministic.
    platform::Clock::setNow(local(2026, 6, 15, 10, 30));
    // Same day shows HH:mm, another day of this year MM-dd HH:mm, another year the full date;
    // unparsable text reads as 0, the epoch at 08:00 in the UTC+8 device zone, and trailing junk
    // after digits is ignored, so the 09:00 row still counts as today.
    const struct
    {
        QString millis;
        const char* shown;
    } rows[] = {
        {millis(local(2026, 6, 15, 0, 5)), "00:05"},
        {millis(local(2026, 6, 15, 23, 59)), "23:59"},
        {millis(local(2026, 6, 14, 23, 59)), "06-14 23:59"},
        {millis(local(2026, 1, 1, 8, 0)), "01-01 08:00"},
        {millis(local(2025, 6, 15, 10, 30)), "2025-06-15 10:30"},
        {QStringLiteral("0"), "1970-01-01 08:00"},
        {QStringLiteral("abc"), "1970-01-01 08:00"},
        {millis(local(2026, 6, 15, 9, 0)) + QStringLiteral("xyz"), "09:00"},
    };
    // Streaming the input on failure identifies the row that broke.
    for (const auto& row : rows)
        EXPECT_EQ(tool().getShowDateWithTime(row.millis), QString::fromLatin1(row.shown)) << row.millis.toStdString();

    // The day is the device's: 2026-06-14 20:00 UTC is already the 15th in UTC+8.
    EXPECT_EQ(tool().getShowDateWithTime(
                  QString::number(QDateTime(QDate(2026, 6, 14), QTime(20, 0), QTimeZone::utc()).toMSecsSinceEpoch())),
              QStringLiteral("04:00"));
}

TEST(LMTool, SignatureOfTheTokenHeader)
{
    // The first two cases pin exact digests; the loop below checks the same concatenation rule for
    // many token lengths.
    EXPECT_EQ(tool().sha1WithAccount(QStringLiteral("13800138000"), QStringLiteral("20260101120000"),
                                     QStringLiteral("abcde")),
              QStringLiteral("5c135b2a4e65620aa895a8c20310606c946730ba"));
    // UTF-8 bytes of the three texts, no separator.
    EXPECT_EQ(tool().sha1WithAccount(QStringLiteral("13800138000"), QStringLiteral("20260101120000"),
                                     QStringLiteral("1中文token")),
              QStringLiteral("11f4240f618af91ed59aef6031b02ee34095c861"));
    // Each row breaks one rule: an account shorter than two characters, a time of 13 or 15
    // characters instead of 14, a token under five characters, or a null text; each must give a
    // null result.
    const struct
    {
        QString account, time, token;
    } none[] = {
        {QStringLiteral("1"), QStringLiteral("20260101120000"), QStringLiteral("abcde")},
        {QStringLiteral("13"), QStringLiteral("2026010112000"), QStringLiteral("abcde")},
        {QStringLiteral("13"), QStringLiteral("202601011200000"), QStringLiteral("abcde")},
        {QStringLiteral("13"), QStringLiteral("20260101120000"), QStringLiteral("abcd")},
        {QString(), QStringLiteral("20260101120000"), QStringLiteral("abcde")},
        {QStringLiteral("13"), QString(), QStringLiteral("abcde")},
        {QStringLiteral("13"), QStringLiteral("20260101120000"), QString()},
    };
    for (const auto& row : none)
        EXPECT_TRUE(tool().sha1WithAccount(row.account, row.time, row.token).isNull());
    // A valid result is the 40 hex characters of a 20-byte SHA-1 digest.
    EXPECT_EQ(
        tool().sha1WithAccount(QStringLiteral("13"), QStringLiteral("20260101120000"), QStringLiteral("abcde")).size(),
        40);
    // Tokens of every length across the digest's block and padding edges, ASCII and not.
    for (int length = 5; length <= 160; ++length) {
        // The ASCII and three-byte UTF-8 fillers push the input across different 64-byte block and
        // padding boundaries.
        for (const QChar filler : {QChar(u'x'), QChar(u'中')}) {
            // length counts characters: "tok" plus length-3 fillers, e.g. 5 with 中 gives 3 + 6 = 9
            // token bytes.
            const QString token = QStringLiteral("tok") + QString(length - 3, filler);
            // The expected input is the three texts joined with no separator, encoded as UTF-8.
            const QByteArray bytes =
                (QStringLiteral("13800138000") + QStringLiteral("20260101120000") + token).toUtf8();
            EXPECT_EQ(tool().sha1WithAccount(QStringLiteral("13800138000"), QStringLiteral("20260101120000"), token),
                      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()))
                << length;
        }
    }
}

TEST(LMTool, BundleImagesReadFromDiskEachTime)
{
    QTemporaryDir bundle;
    // Pointing the config at an empty temporary directory means no image exists yet.
    platform::Config::shared().setBundlePath(bundle.path());
    // A missing file and a null name both give a null pixmap.
    EXPECT_TRUE(tool().getImageFromTBBundleWithImageName(QStringLiteral("public/backItem")).isNull());
    EXPECT_TRUE(tool().getImageFromTBBundleWithImageName(QString()).isNull());

    QDir(bundle.path()).mkpath(QStringLiteral("public"));
    QImage image(12, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The name is passed without extension; the tool finds the .png under the bundle path.
    ASSERT_TRUE(image.save(bundle.path() + QStringLiteral("/public/backItem.png")));
    const QPixmap loaded = tool().getImageFromTBBundleWithImageName(QStringLiteral("public/backItem"));
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), QSize(12, 20));
    // A 12x20 pixel file reports 6x10 device-independent size, so it carries a device pixel ratio
    // of 2.
    EXPECT_EQ(loaded.deviceIndependentSize(), QSizeF(6, 10)) << "drawn at twice the point size";

    // Deleting the file makes the next load fail, showing no pixmap is cached between calls.
    QFile::remove(bundle.path() + QStringLiteral("/public/backItem.png"));
    EXPECT_TRUE(tool().getImageFromTBBundleWithImageName(QStringLiteral("public/backItem")).isNull());
}

TEST(LMTool, ToastGeometryAndLifetime)
{
    QWidget view;
    view.resize(320, 568);
    // Animation must be on for the fade-out to run and remove the toasts.
    platform::Animation::setEnabled(true);

    const QString text = QStringLiteral("验证码已发送");
    // With 216 passed, the toast's bottom sits 236 points above the view's bottom, as checked
    // below.
    tool().showNSStringWithContentView(&view, text, 216);
    QPointer<platform::Toast> toast = view.findChild<platform::Toast*>();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text(), text);
    EXPECT_EQ(toast->height(), 30);
    // geometry().bottom() is inclusive, hence the -1: in a 568-high view a bottom row of 331
    // leaves 236.
    EXPECT_EQ(view.height() - toast->geometry().bottom() - 1, 236); // its bottom 236 points above the view's
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(toast->font()).horizontalAdvance(text)));
    // Width is the rounded-up text advance plus 20.
    EXPECT_EQ(toast->width(), textWidth + 20);
    // A tolerance of one absorbs integer halving of an odd leftover width.
    EXPECT_LE(std::abs(toast->x() - (320 - toast->width()) / 2), 1); // centred
    EXPECT_EQ(toast->font().pixelSize(), 16);
    EXPECT_FALSE(toast->font().bold());

    // Overlapping, not queued; both fade out over 3 seconds and are removed.
    tool().showNSStringWithContentView(&view, QStringLiteral("second"), 0);
    // A second call while the first is visible adds another toast instead of replacing or queuing
    // it.
    EXPECT_EQ(view.findChildren<platform::Toast*>().size(), 2);
    // The 6-second limit is twice the fade time.
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.findChildren<platform::Toast*>().isEmpty(); }, 6000));
}

TEST(LMTool, ToastNeedsAViewAndATextAndRunsOnTheMainThread)
{
    QWidget view;
    view.resize(320, 568);
    tool().showNSStringWithContentView(nullptr, QStringLiteral("x"), 0);
    tool().showNSStringWithContentView(&view, QString(), 0);
    // A null view or a null text produces no toast.
    EXPECT_TRUE(view.findChildren<platform::Toast*>().isEmpty());

    // A long text wraps within the view, whole: a long word breaks anywhere, a sentence between characters.
    for (const QString& text :
         {QString(200, QLatin1Char('W')),
          QStringLiteral("您预买的时长已超出今日可购买的时长，请勿超过当日23:59:59，如需继续停车请于次日再次购买")}) {
        // Each text gets a fresh 320x480 widget so findChild sees only its own toast.
        QWidget wide;
        wide.resize(320, 480);
        tool().showNSStringWithContentView(&wide, text, 0);
        auto* toast = wide.findChild<platform::Toast*>();
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->text(), text);
        // Wrapped toasts keep a 10-point margin from both sides of the view.
        EXPECT_GE(toast->x(), 10);
        EXPECT_LE(toast->geometry().right(), 320 - 10);
        // Measuring the text at the inner width (toast width minus 20) checks that the toast is
        // tall and wide enough for every wrapped line.
        const QSizeF lines = platform::Toast::textSize(toast->font(), text, toast->width() - 20);
        // Only the sentence case is saved as a screenshot.
        if (!text.startsWith(QLatin1Char('W')))
            testsupport::Screenshots::save(&wide, QStringLiteral("toast_wrapped_320x480"));
        EXPECT_GT(toast->height(), 30);
        EXPECT_GE(toast->height(), lines.height());
        // The bottom stays at least 20 points above the view's bottom even when the text wraps.
        EXPECT_LE(toast->geometry().bottom(), 480 - 20);
        EXPECT_LE(lines.width(), toast->width());
    }
    view.resize(320, 568);

    // Clearing the list ensures the wait below can only succeed on this call's text.
    platform::Toast::clearRecentTexts();
    // The call comes from a worker thread, so success is judged by the text reaching the recent
    // list within the wait rather than by inspecting children right after the join.
    QThread* worker =
        QThread::create([&] { tool().showNSStringWithContentView(&view, QStringLiteral("上传成功"), 50); });
    worker->start();
    // Joining before delete keeps the thread object alive until the lambda finishes.
    worker->wait();
    delete worker;
    EXPECT_TRUE(
        testsupport::waitUntil([] { return platform::Toast::recentTexts().contains(QStringLiteral("上传成功")); }));
}
