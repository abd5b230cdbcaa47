/*
 * Keeps the process-wide log type and mode in atomics and filters each message by them before
 * writing it to the "chenglan.system" category.
 */
#include "services/LMLog.h"

#include <atomic>

Q_LOGGING_CATEGORY(lcSystemLog, "chenglan.system")

namespace {
std::atomic<unsigned> g_type{0};
std::atomic<unsigned> g_mode{0};
} // namespace

void LMLog::setLMLogType(unsigned type)
{
    g_type.store(type);
}

unsigned LMLog::logType()
{
    return g_type.load();
}

unsigned LMLog::logMode()
{
    return g_mode.load();
}

void LMLog::printfLogInfo(const QString& text, unsigned type)
{
    if (logMode() == 0)
        printfNSLog(text, type);
}

void LMLog::printfNSLog(const QString& text, unsigned type)
{
    const unsigned current = logType();
    // Example: with type 1 set, a type-3 message passes; with type 2 set, it is dropped.
    if (current == 1 || current == type)
        qCInfo(lcSystemLog).noquote() << text;
}
