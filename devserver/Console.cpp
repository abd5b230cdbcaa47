#include "Console.h"

#include <cstdio>
#include <mutex>

namespace {

void writeLine(std::FILE* stream, const QString& text)
{
    static std::mutex mutex;
    const QByteArray bytes = text.toUtf8() + '\n';
    std::lock_guard guard(mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void Console::line(const QString& text)
{
    writeLine(stdout, text);
}

void Console::error(const QString& text)
{
    writeLine(stderr, text);
}
