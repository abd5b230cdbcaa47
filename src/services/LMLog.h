#pragma once

#include <QLoggingCategory>
#include <QString>

// The system log: code that logs outside LMLog writes here directly, e.g. qCInfo(lcSystemLog).
Q_DECLARE_LOGGING_CATEGORY(lcSystemLog)

// The process-wide log switch. Type 1 lets every message through, any other type only messages of that
// type; mode 0 writes to the system log, any other mode nowhere.
class LMLog
{
public:
    static void setLMLogType(unsigned type);
    static unsigned logType();
    static unsigned logMode();

    static void printfLogInfo(const QString& text, unsigned type);
    static void printfNSLog(const QString& text, unsigned type);
};
