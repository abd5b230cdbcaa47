/*
 * Holds the server addresses, data folder, screen size, keys and keyboard switch in one shared
 * instance. reload() fills them from environment variables, and setters override them. Every
 * accessor and setter locks the same mutex. The setters apply the same slash rules as reload(), so
 * servers never end in "/" and the web host always does. Documents and tmp paths are derived from
 * home() when asked for, and makeHomePrivate() narrows the modes of everything under the data
 * folder.
 */
#include "platform/Config.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>

namespace platform {

namespace {

// An empty variable counts as unset, so setting one to "" still gives the fallback.
QString env(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QString withoutTrailingSlash(QString value)
{
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

QString withTrailingSlash(QString value)
{
    if (!value.endsWith(QLatin1Char('/')))
        value.append(QLatin1Char('/'));
    return value;
}

// The screen classes the app lays itself out for, in points.
const QSize kScreens[] = {{320, 568}, {375, 667}, {414, 736}, {320, 480}};

QString screenList()
{
    QStringList sizes;
    for (const QSize& size : kScreens)
        sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    return sizes.join(QStringLiteral(", "));
}

// The size CHENGLAN_SCREEN names; the default size and a problem when it names none of the screens.
QSize parseScreen(const QString& text, QString* problem)
{
    // Cleared first, so a reload with a usable value drops a problem left by an earlier one.
    problem->clear();
    if (text.trimmed().isEmpty())
        return kScreens[0];
    // Three or four digits on each side over the whole trimmed text. For example, "375x667"
    // matches and is listed; "375x668" matches but is not listed; "375 x 667" does not match. The
    // last two both record the problem and give the first size.
    static const QRegularExpression form(QStringLiteral("^(\\d{3,4})x(\\d{3,4})$"));
    const auto match = form.match(text.trimmed());
    if (match.hasMatch()) {
        const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
        for (const QSize& known : kScreens) {
            if (known == size)
                return size;
        }
    }
    *problem =
        QStringLiteral("CHENGLAN_SCREEN=%1 is not a supported screen; use one of %2 (points)").arg(text, screenList());
    return kScreens[0];
}

} // namespace

Config& Config::shared()
{
    static Config instance;
    return instance;
}

Config::Config()
{
    reload();
}

QString Config::defaultServer()
{
    return QStringLiteral("http://127.0.0.1:8360");
}

void Config::reload()
{
    QMutexLocker lock(&m_mutex);
    m_appServer = withoutTrailingSlash(env("CHENGLAN_APP_SERVER", defaultServer()));
    m_payServer = withoutTrailingSlash(env("CHENGLAN_PAY_SERVER", m_appServer));
    m_webHost = withTrailingSlash(env("CHENGLAN_WEB_HOST", m_appServer + QStringLiteral("/pages/")));
    m_placeServer = withoutTrailingSlash(env("CHENGLAN_PLACE_SERVER", m_appServer));
    QString home = qEnvironmentVariable("CHENGLAN_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share/chenglan-parking");
    m_home = withoutTrailingSlash(home);
    m_screenSize = parseScreen(qEnvironmentVariable("CHENGLAN_SCREEN"), &m_screenProblem);
    // Only exactly "1" turns it on; "true" or "yes" leave it off.
    m_softKeyboard = qEnvironmentVariable("CHENGLAN_SOFT_KEYBOARD") == QLatin1String("1");
    m_bundlePath = env("CHENGLAN_BUNDLE", QStringLiteral(CHENGLAN_DEFAULT_BUNDLE));
    m_mapKey = env("CHENGLAN_MAP_KEY", defaultMapKey());
    m_mapTiles = qEnvironmentVariable("CHENGLAN_MAP_TILES");
    m_payProviderKey = qEnvironmentVariable("CHENGLAN_PAY_PROVIDER_KEY").trimmed();
}

QString Config::defaultMapKey()
{
    return QStringLiteral("0123456789abcdef0123456789abcdef");
}

QString Config::mapKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_mapKey;
}

QString Config::mapTiles() const
{
    QMutexLocker lock(&m_mutex);
    // An explicit tile address wins. Otherwise it is built from the place server on each call, so
    // a later setPlaceServer() moves the tiles too.
    if (!m_mapTiles.isEmpty())
        return m_mapTiles;
    return m_placeServer + QStringLiteral("/map/tiles/{z}/{x}/{y}.png");
}

void Config::setMapKey(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_mapKey = value;
}

void Config::setMapTiles(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_mapTiles = value;
}

QString Config::payProviderKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_payProviderKey;
}

void Config::setPayProviderKey(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_payProviderKey = value;
}

bool Config::softKeyboard() const
{
    QMutexLocker lock(&m_mutex);
    return m_softKeyboard;
}

void Config::setSoftKeyboard(bool value)
{
    QMutexLocker lock(&m_mutex);
    m_softKeyboard = value;
}

QString Config::screenProblem() const
{
    QMutexLocker lock(&m_mutex);
    return m_screenProblem;
}

bool Config::makeHomePrivate() const
{
    // Files made later (the message store and its journal, avatars, sockets) get no rights for others.
    ::umask(S_IRWXG | S_IRWXO);
    // The mask is set before mkpath, so folders made here already lack group and other rights.
    const QString folder = home();
    if (!QDir().mkpath(folder))
        return false;
    constexpr auto kFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr auto kFile = QFile::ReadOwner | QFile::WriteOwner;
    bool ok = QFile::setPermissions(folder, kFolder);
    // What an earlier version left with wider rights.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        // Links are skipped, so modes are not applied to whatever they point at.
        if (entry.isSymLink())
            continue;
        // The call comes before "&& ok", so one failure still lets the remaining entries get their
        // modes while the result stays false.
        ok = QFile::setPermissions(entry.filePath(), entry.isDir() ? kFolder : kFile) && ok;
    }
    return ok;
}

QString Config::appServer() const
{
    QMutexLocker lock(&m_mutex);
    return m_appServer;
}

QString Config::payServer() const
{
    QMutexLocker lock(&m_mutex);
    return m_payServer;
}

QString Config::webHost() const
{
    QMutexLocker lock(&m_mutex);
    return m_webHost;
}

QString Config::placeServer() const
{
    QMutexLocker lock(&m_mutex);
    return m_placeServer;
}

QString Config::home() const
{
    QMutexLocker lock(&m_mutex);
    return m_home;
}

QSize Config::screenSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_screenSize;
}

QString Config::bundlePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_bundlePath;
}

QString Config::documentsPath() const
{
    const QString path = home() + QStringLiteral("/Documents");
    QDir().mkpath(path);
    return path;
}

QString Config::temporaryPath() const
{
    const QString path = home() + QStringLiteral("/tmp/");
    QDir().mkpath(path);
    return path;
}

void Config::setAppServer(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_appServer = withoutTrailingSlash(value);
}

void Config::setPayServer(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_payServer = withoutTrailingSlash(value);
}

void Config::setWebHost(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_webHost = withTrailingSlash(value);
}

void Config::setPlaceServer(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_placeServer = withoutTrailingSlash(value);
}

void Config::setHome(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_home = withoutTrailingSlash(value);
}

void Config::setScreenSize(const QSize& value)
{
    QMutexLocker lock(&m_mutex);
    m_screenSize = value;
}

void Config::setBundlePath(const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_bundlePath = value;
}

double Config::driveSpeed() const
{
    bool ok = false;
    const double kmh = qEnvironmentVariable("CHENGLAN_DRIVE_SPEED").toDouble(&ok);
    // Text that is not a number, zero, negative, or 1e6 and above gives 40; e.g. "60" gives 60 and
    // "abc" gives 40.
    return ok && kmh > 0 && kmh < 1e6 ? kmh : 40.0;
}

QString Config::speechWavDir() const
{
    return qEnvironmentVariable("CHENGLAN_SPEECH_WAV_DIR");
}

} // namespace platform
