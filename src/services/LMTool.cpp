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
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

// The substitutes that draw a family which the font database does not hold; empty when it holds the family.
QStringList familiesDrawingFor(const QString& family)
{
    static QMutex mutex;
    static QString knownFamily;
    static QStringList knownSubstitutes;
    static bool held = true;
    const QStringList substitutes = QFont::substitutes(family);
    if (substitutes.isEmpty())
        return {};
    QMutexLocker lock(&mutex);
    if (family != knownFamily || substitutes != knownSubstitutes) {
        knownFamily = family;
        knownSubstitutes = substitutes;
        // styles() waits for the font database (which a worker may still be filling) under its lock;
        // hasFamily() asks the font configuration without that lock, so it comes second.
        QFontDatabase::styles(family);
        held = QFontDatabase::hasFamily(family);
    }
    return held ? QStringList() : substitutes;
}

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
    // A system family the database does not hold (a generic name such as "Sans Serif") is drawn in its
    // substitute anyway: asking for the substitute by name spares the matcher a miss and a fallback search
    // for every new size and weight.
    if (const QStringList drawnIn = familiesDrawingFor(font.family()); !drawnIn.isEmpty())
        font.setFamilies(drawnIn);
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

namespace {
// SHA-1 of a short message, written out here: every request signs its header, and a library digest's
// context, lookup and bookkeeping cost twice the one or two blocks of a signature themselves.
class Sha1
{
public:
    void add(const char* data, qsizetype size)
    {
        m_length += static_cast<quint64>(size);
        while (size > 0) {
            const qsizetype take = std::min<qsizetype>(size, 64 - m_used);
            std::copy(data, data + take, m_block + m_used);
            m_used += static_cast<int>(take);
            data += take;
            size -= take;
            if (m_used == 64)
                compress();
        }
    }

    // Adds the UTF-8 bytes of a text; ASCII, as accounts, times and tokens are, goes in without a conversion.
    void addText(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c >= 0x80) {
                const QByteArray rest = QStringView(text).sliced(i).toUtf8();
                add(rest.constData(), rest.size());
                return;
            }
            m_block[m_used++] = static_cast<quint8>(c);
            ++m_length;
            if (m_used == 64)
                compress();
        }
    }

    // The digest as its five words, most significant byte first.
    const quint32 (&finish())[5]
    {
        const quint64 bits = m_length * 8;
        m_block[m_used++] = 0x80;
        if (m_used > 56) {
            std::fill(m_block + m_used, m_block + 64, quint8(0));
            compress();
        }
        std::fill(m_block + m_used, m_block + 56, quint8(0));
        for (int i = 0; i < 8; ++i)
            m_block[56 + i] = static_cast<quint8>(bits >> (56 - 8 * i));
        compress();
        return m_state;
    }

private:
    static quint32 rotl(quint32 value, int by) { return (value << by) | (value >> (32 - by)); }

    // The message word of round i, kept in a ring of sixteen.
    static quint32 word(quint32 (&w)[16], int i)
    {
        if (i >= 16)
            w[i & 15] = rotl(w[(i - 3) & 15] ^ w[(i - 8) & 15] ^ w[(i - 14) & 15] ^ w[i & 15], 1);
        return w[i & 15];
    }

    // Five rounds, the registers taking each other's roles in turn instead of being moved. Called with constant
    // rounds, written out, so that the word indexes are known when compiled.
    template<typename F>
    static void fiveRounds(quint32 (&w)[16], int i, quint32& a, quint32& b, quint32& c, quint32& d, quint32& e,
                           quint32 k, F f)
    {
        e += rotl(a, 5) + f(b, c, d) + k + word(w, i);
        b = rotl(b, 30);
        d += rotl(e, 5) + f(a, b, c) + k + word(w, i + 1);
        a = rotl(a, 30);
        c += rotl(d, 5) + f(e, a, b) + k + word(w, i + 2);
        e = rotl(e, 30);
        b += rotl(c, 5) + f(d, e, a) + k + word(w, i + 3);
        d = rotl(d, 30);
        a += rotl(b, 5) + f(c, d, e) + k + word(w, i + 4);
        c = rotl(c, 30);
    }

    void compress()
    {
        quint32 w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = quint32(m_block[4 * i]) << 24 | quint32(m_block[4 * i + 1]) << 16 |
                   quint32(m_block[4 * i + 2]) << 8 | quint32(m_block[4 * i + 3]);
        quint32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
        const auto choose = [](quint32 x, quint32 y, quint32 z) { return z ^ (x & (y ^ z)); };
        const auto parity = [](quint32 x, quint32 y, quint32 z) { return x ^ y ^ z; };
        const auto majority = [](quint32 x, quint32 y, quint32 z) { return (x & y) | (z & (x | y)); };
        fiveRounds(w, 0, a, b, c, d, e, 0x5a827999, choose);
        fiveRounds(w, 5, a, b, c, d, e, 0x5a827999, choose);
        fiveRounds(w, 10, a, b, c, d, e, 0x5a827999, choose);
        fiveRounds(w, 15, a, b, c, d, e, 0x5a827999, choose);
        fiveRounds(w, 20, a, b, c, d, e, 0x6ed9eba1, parity);
        fiveRounds(w, 25, a, b, c, d, e, 0x6ed9eba1, parity);
        fiveRounds(w, 30, a, b, c, d, e, 0x6ed9eba1, parity);
        fiveRounds(w, 35, a, b, c, d, e, 0x6ed9eba1, parity);
        fiveRounds(w, 40, a, b, c, d, e, 0x8f1bbcdc, majority);
        fiveRounds(w, 45, a, b, c, d, e, 0x8f1bbcdc, majority);
        fiveRounds(w, 50, a, b, c, d, e, 0x8f1bbcdc, majority);
        fiveRounds(w, 55, a, b, c, d, e, 0x8f1bbcdc, majority);
        fiveRounds(w, 60, a, b, c, d, e, 0xca62c1d6, parity);
        fiveRounds(w, 65, a, b, c, d, e, 0xca62c1d6, parity);
        fiveRounds(w, 70, a, b, c, d, e, 0xca62c1d6, parity);
        fiveRounds(w, 75, a, b, c, d, e, 0xca62c1d6, parity);
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
        m_state[4] += e;
        m_used = 0;
    }

    quint32 m_state[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    quint8 m_block[64] = {};
    int m_used = 0;
    quint64 m_length = 0;
};

} // namespace

QString LMTool::sha1WithAccount(const QString& account, const QString& time, const QString& token) const
{
    if (account.isNull() || time.isNull() || token.isNull() || account.size() < 2 || time.size() != 14 ||
        token.size() < 5)
        return QString();
    Sha1 hash;
    hash.addText(account);
    hash.addText(time);
    hash.addText(token);
    static constexpr char kHex[] = "0123456789abcdef";
    QString text(40, Qt::Uninitialized);
    QChar* out = text.data();
    for (const quint32 word : hash.finish()) {
        for (int shift = 28; shift >= 0; shift -= 4)
            *out++ = QLatin1Char(kHex[(word >> shift) & 0xf]);
    }
    return text;
}
