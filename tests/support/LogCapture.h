/*
 * Captures log messages by installing a process-wide Qt message handler that finds the live
 * capture through a function-local static pointer. Messages that match the category are stored
 * under a mutex. The others go on to the handler that was installed before, if there was one.
 * Captures must nest: each restores only the handler it replaced.
 */
#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace testsupport {

// Collects what is logged under one category (every category when it is empty) while it lives (one at
// a time).
class LogCapture
{
public:
    explicit LogCapture(const char* category = "chenglan.system")
        : m_category(QString::fromLatin1(category))
    {
        // The pointer is set before the handler is installed, so the first message routed to
        // handle already finds this capture.
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_messages.clear();
    }

private:
    static LogCapture*& instance()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* self = instance();
        if (self &&
            (self->m_category.isEmpty() || (context.category && self->m_category == QLatin1String(context.category)))) {
            // Messages can arrive from any thread while the test reads them.
            QMutexLocker lock(&self->m_mutex);
            self->m_messages.append(message);
        } else if (self && self->m_previous) {
            self->m_previous(type, context, message);
        }
    }

    QString m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

} // namespace testsupport
