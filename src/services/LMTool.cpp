#include "services/LMTool.h"

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/Toast.h"
#include "services/ValueText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <openssl/sha.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool isAsciiHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

constexpr int kToastHeight = 30;
constexpr int kToastPadding = 20;
constexpr int kToastMargin = 20;
constexpr int kToastSide = 10; // the least room between a toast and the view's sides
constexpr int kToastFadeMs = 3000;

} // namespace

LMTool& LMTool::sharedServer()
{
    static LMTool instance;
    return instance;
}

QColor LMTool::colorWithHexString(const QString& text) const
{
    QString hex = text.trimmed().toUpper();
    if (hex.size() < 6)
        return QColor(Qt::transparent);
    if (hex.startsWith(QLatin1String("0X")))
        hex.remove(0, 2);
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    if (hex.size() != 6 || !std::all_of(hex.cbegin(), hex.cend(), isAsciiHex))
        return QColor(Qt::transparent);
    const int r = hex.mid(0, 2).toInt(nullptr, 16);
    const int g = hex.mid(2, 2).toInt(nullptr, 16);
    const int b = hex.mid(4, 2).toInt(nullptr, 16);
    return QColor(r, g, b);
}

QFont LMTool::fontsCustomWithSize(double size, unsigned fontType) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A system family with substitutes (the app puts its own font there) is named by them alone: a font
    // naming more than one family makes Qt search the fallbacks of each, sorting every installed font for
    // each new size, weight and script; and this asks nothing of the font database, which is not filled
    // for it.
    if (const QStringList substitutes = QFont::substitutes(font.family()); !substitutes.isEmpty())
        font.setFamilies(substitutes);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setBold(fontType == 1);
    return font;
}

QPixmap LMTool::getImageFromTBBundleWithImageName(const QString& name) const
{
    if (name.isEmpty())
        return QPixmap();
    const QString path = QStringLiteral("%1/%2.png").arg(platform::Config::shared().bundlePath(), name);
    if (!QFile::exists(path))
        return QPixmap();
    // PNG by name only: letting the reader guess would load and ask every image plugin first.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage decoded = reader.read();
    if (decoded.isNull())
        return QPixmap();
    QPixmap image = QPixmap::fromImage(std::move(decoded));
    // The bundle is drawn at twice the point size; screens lay out by deviceIndependentSize().
    image.setDevicePixelRatio(2.0);
    return image;
}

void LMTool::showNSStringWithContentView(QWidget* view, const QString& text, double keyboardHeight) const
{
    if (!view || text.isNull())
        return;
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QPointer<QWidget> target(view);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, target, text, keyboardHeight] {
                if (target)
                    showNSStringWithContentView(target, text, keyboardHeight);
            },
            Qt::QueuedConnection);
        return;
    }
    const QFont font = fontsCustomWithSize(16, 0);
    const QFontMetricsF metrics(font);
    const double viewWidth = view->width();
    // One line when it fits within the view, else as many lines as the whole text needs at the view's width.
    const double widest = std::max(0.0, viewWidth - kToastPadding - 2 * kToastSide);
    double textWidth = std::ceil(metrics.horizontalAdvance(text));
    int height = kToastHeight;
    if (textWidth > widest) {
        const QSizeF lines = platform::Toast::textSize(font, text, widest);
        textWidth = std::ceil(widest);
        height = std::max(kToastHeight, static_cast<int>(std::ceil(lines.height())) + kToastHeight -
                                            static_cast<int>(std::ceil(metrics.height())));
    }
    const int width = static_cast<int>(textWidth) + kToastPadding;
    const int x = static_cast<int>(std::lround((viewWidth - textWidth - kToastPadding) * 0.5));
    const int y = static_cast<int>(std::lround(view->height() - height - kToastMargin - keyboardHeight));
    platform::Toast::showText(view, text, QRect(x, y, width, height), font, kToastFadeMs);
}

bool LMTool::checkPhoneNumber(const QString& text) const
{
    if (text.size() != 11 || !std::all_of(text.cbegin(), text.cend(), isAsciiDigit))
        return false;
    const QStringView prefix = QStringView(text).left(2);
    return prefix == u"13" || prefix == u"15" || prefix == u"18" || prefix == u"17";
}

bool LMTool::checkStringisNULL(const QJsonValue& value) const
{
    return ValueText::isEmpty(value);
}

QString LMTool::getShowDateWithTime(const QString& millis) const
{
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm");
    const QLocale c = QLocale::c();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ValueText::integerValue(millis), platform::Clock::timeZone());
    const QString date = c.toString(when, pattern);
    const QString today = c.toString(platform::Clock::now(), pattern);
    if (date.left(4) != today.left(4))
        return date;
    if (date.mid(5, 5) != today.mid(5, 5))
        return date.mid(5);
    return date.right(5);
}

QString LMTool::sha1WithAccount(const QString& account, const QString& time, const QString& token) const
{
    if (account.isNull() || time.isNull() || token.isNull() || account.size() < 2 || time.size() != 14 ||
        token.size() < 5)
        return QString();
    // The three texts' UTF-8 one after another. They are ASCII in practice, and then their bytes are written
    // straight into a buffer on the stack: joining them and converting the whole cost a third of a signature.
    char ascii[128];
    qsizetype size = 0;
    const auto put = [&](const QString& text) {
        if (text.size() > qsizetype(sizeof ascii) - size)
            return false;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                return false;
            ascii[size++] = static_cast<char>(c.unicode());
        }
        return true;
    };
    QByteArray utf8;
    const char* bytes = ascii;
    if (!(put(account) && put(time) && put(token))) {
        utf8 = (account + time + token).toUtf8();
        bytes = utf8.constData();
        size = utf8.size();
    }
    // Every request signs its header, seconds apart, so the digest's code is cold each time. The library's
    // SHA-1 functions are called straight, not through its generic digest layer: that layer's engine lookup,
    // locks and provider dispatch touch a dozen cold pages of the library for one 64-byte block, which took
    // longer than the rest of the request's own work. Deprecated in OpenSSL 3, still built; same digest.
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA_CTX context;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool made = SHA1_Init(&context) == 1 && SHA1_Update(&context, bytes, static_cast<size_t>(size)) == 1 &&
                      SHA1_Final(digest, &context) == 1;
#pragma GCC diagnostic pop
    if (!made)
        return QString();
    static constexpr char kHex[] = "0123456789abcdef";
    QString text(2 * SHA_DIGEST_LENGTH, Qt::Uninitialized);
    QChar* out = text.data();
    for (const unsigned char byte : digest) {
        *out++ = QLatin1Char(kHex[byte >> 4]);
        *out++ = QLatin1Char(kHex[byte & 0xf]);
    }
    return text;
}
