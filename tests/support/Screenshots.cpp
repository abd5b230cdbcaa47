#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

bool Screenshots::enabled()
{
    return !qEnvironmentVariableIsEmpty("CHENGLAN_SCREENSHOTS");
}

bool Screenshots::save(QWidget* widget, const QString& name)
{
    if (!enabled() || !widget)
        return false;
    const QString dir = qEnvironmentVariable("CHENGLAN_SCREENSHOTS");
    if (!QDir().mkpath(dir))
        return false;
    // Let pending layouts and paints settle so the picture shows the current state.
    QCoreApplication::processEvents();
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    return widget->grab().save(QDir(dir).filePath(file + QStringLiteral(".png")), "PNG");
}

} // namespace testsupport
