/*
 * Writes a whole file through QSaveFile, which writes to a temporary file and replaces the target
 * only on commit. Returns an empty string on success, or a message naming the failed step, the
 * path and the error.
 */
#include "platform/WholeFile.h"

#include <QSaveFile>

namespace platform {

QString WholeFile::write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    const auto failed = [&file, &path](const char* what) {
        const QString error = QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(what), path, file.errorString());
        // Cancelling discards the temporary file, so the target file stays untouched.
        file.cancelWriting();
        return error;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed("open");
    // Permissions are applied to the new file before any bytes are written; empty permissions skip
    // this step.
    if (permissions && !file.setPermissions(permissions))
        return failed("restrict");
    // commit() does not report what fails while the buffer drains: flush first and check.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return failed("write");
    if (!file.commit())
        return QStringLiteral("cannot save %1: %2").arg(path, file.errorString());
    return QString();
}

} // namespace platform
