/*
 * Gives device-level values: layout factors that scale the configured screen size against a 320 x
 * 518 design, the vendor identifier, a "version(build)" string, the current time formatted with
 * the C locale, and the temporary or avatar folder taken from the configuration.
 */
#include "services/LMDevice.h"

#include "platform/Clock.h"
#include "platform/Config.h"
#include "platform/DeviceIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QVariant>

float LMDevice::screenBLWithWidth()
{
    // The float division keeps the fraction: a 375-point-wide screen gives 375 / 320 = 1.171875,
    // where integer division would give 1.
    return static_cast<float>(platform::Config::shared().screenSize().width()) / 320.0f;
}

float LMDevice::screenBLWithHeight()
{
    return static_cast<float>(platform::Config::shared().screenSize().height()) / 518.0f;
}

QString LMDevice::systemUUID()
{
    return platform::DeviceIdentity::vendorIdentifier();
}

QString LMDevice::softVersion()
{
    // The project's version and build number, unless the application object carries others (its
    // version, and the build number as the property "buildNumber").
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(CHENGLAN_APP_VERSION);
    QString build;
    if (const QCoreApplication* app = QCoreApplication::instance())
        build = app->property("buildNumber").toString();
    if (build.isEmpty())
        build = QStringLiteral(CHENGLAN_BUILD_NUMBER);
    return QStringLiteral("%1(%2)").arg(version, build);
}

QString LMDevice::systemCurTimeWithFormat(const QString& pattern)
{
    // The C locale keeps month and day names the same whatever the system language; only the
    // pattern decides the text.
    return QLocale::c().toString(platform::Clock::now(), pattern);
}

QString LMDevice::getStorepath(int kind)
{
    const QString temporary = platform::Config::shared().temporaryPath();
    // Any kind other than 1, zero and negatives included, gets the bare temporary folder.
    if (kind != 1)
        return temporary;
    // The folder is appended without a separator, so it lies inside the temporary folder only when
    // that path ends in a slash.
    const QString folder = temporary + QStringLiteral("headimage/");
    QDir().mkpath(folder);
    return folder;
}
