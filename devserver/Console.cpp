/*
 * Writes text to stdout or stderr as whole escaped lines. Each line is escaped, given its newline,
 * and written and flushed under one mutex shared by both streams.
 */
#include "Console.h"

#include <cstdio>
#include <mutex>

namespace {

void writeLine(std::FILE* stream, const QString& text)
{
    // Function-local static: one mutex serializes the stdout and stderr lines together.
    static std::mutex mutex;
    const QByteArray bytes = Console::escaped(text).toUtf8() + '\n';
    std::lock_guard guard(mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString Console::escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Backslashes are doubled, so a literal backslash-n in the input comes out as "\\n" and
        // cannot pass for an escaped newline.
        if (u == u'\\') {
            out += QLatin1String("\\\\");
        } else if (u == u'\n') {
            out += QLatin1String("\\n");
        } else if (u == u'\r') {
            out += QLatin1String("\\r");
        } else if (u == u'\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || u == 0x7f) {
            // For example, 0x7f becomes "\x7f", padded to two hex digits.
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else if ((u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029) {
            // C1 controls and the Unicode line separators end a line in some viewers.
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

void Console::line(const QString& text)
{
    writeLine(stdout, text);
}

void Console::error(const QString& text)
{
    writeLine(stderr, text);
}
