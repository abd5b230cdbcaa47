/*
 * Writes the bytes through a QSaveFile, so the target is replaced only once opening, setting
 * rights, writing, flushing and committing have all succeeded; otherwise the first step that
 * failed is named in the error.
 */
#include "store/WholeFile.h"

#include <QSaveFile>

QString WholeFile::write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    QString step;
    if (!file.open(QIODevice::WriteOnly))
        step = QStringLiteral("open");
    else if (!file.setPermissions(permissions))
        step = QStringLiteral("set the rights of");
    // What fails while the buffer drains shows in flush(), not in commit().
    else if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        step = QStringLiteral("write");
    else if (!file.commit())
        step = QStringLiteral("save");
    else
        return QString();
    // The message is built before cancelWriting(), while errorString() still describes the step
    // that failed.
    const QString error = QStringLiteral("cannot %1 %2: %3").arg(step, path, file.errorString());
    file.cancelWriting();
    return error;
}
