#include "app/AppFont.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <utility>

QString AppFont::family()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

namespace {

bool holdsFontFrom(const FcFontSet& fonts, const QString& folder)
{
    const QByteArray prefix = QFileInfo(folder).absoluteFilePath().toUtf8() + '/';
    for (int i = 0; i < fonts.nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts.fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            QByteArray(reinterpret_cast<const char*>(file)).startsWith(prefix))
            return true;
    }
    return false;
}

// The smallest font file of a configuration: Qt reads the one it is given to refill its database whole.
QString smallestFontFile(FcConfig* config)
{
    QString smallest;
    qint64 smallestSize = 0;
    if (const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            const QFileInfo info(QString::fromUtf8(reinterpret_cast<const char*>(file)));
            if (info.size() > 0 && (smallest.isEmpty() || info.size() < smallestSize)) {
                smallest = info.filePath();
                smallestSize = info.size();
            }
        }
    }
    return smallest;
}

void fillDatabase()
{
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

bool ownConfigurationInForce = false;

// Qt's font database is filled once, from the configuration in force at its first use (after the application
// is made), and emptied, to be filled anew at its next use, when an application font is removed: one of the
// configuration's own fonts (its smallest file, which Qt reads whole) is added and removed at once.
bool makeCurrent(FcConfig* config, const QString& smallestFile)
{
    ownConfigurationInForce = false;
    if (!FcConfigSetCurrent(config)) // the library keeps its own reference to its current configuration
        return false;
    if (!QGuiApplication::instance())
        return true;
    const int id = smallestFile.isEmpty() ? -1 : QFontDatabase::addApplicationFont(smallestFile);
    if (id < 0 || !QFontDatabase::removeApplicationFont(id)) {
        qWarning().noquote() << "chenglan-parking: the font database could not be filled anew from" << smallestFile;
        return false;
    }
    fillDatabase();
    return true;
}

} // namespace

QString AppFont::fontFolder()
{
    return QStringLiteral("/usr/share/fonts/truetype/wqy");
}

FcConfig* AppFont::ownConfiguration(const QString& folder, SystemFonts systemFonts)
{
    const QByteArray escaped = folder.toHtmlEscaped().toUtf8();
    const QByteArray family = AppFont::family().toHtmlEscaped().toUtf8();
    // Our folder first, then the system's font folders, which draw what our font lacks (symbols, emoji,
    // other scripts); the system's rules, whose reading and parsing the first text would wait for, are left
    // out. The system's cache folder first: the caches made when the fonts were installed are read, not
    // rebuilt. A family no font holds (a generic name such as "sans-serif") is drawn in our font.
    const QByteArray systemFolders = systemFonts == SystemFonts::Behind
                                         ? "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
                                           "<dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir>"
                                         : "";
    const QByteArray text = "<fontconfig><dir>" + escaped + "</dir>" + systemFolders +
                            "<cachedir>/var/cache/fontconfig</cachedir>"
                            "<cachedir prefix=\"xdg\">fontconfig</cachedir><cachedir>~/.fontconfig</cachedir>"
                            "<match target=\"pattern\"><edit name=\"family\" mode=\"append_last\" "
                            "binding=\"strong\"><string>" +
                            family + "</string></edit></match></fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.constData());
    if (FcConfigParseAndLoadFromMemory(config, bytes, FcFalse) && FcConfigBuildFonts(config)) {
        if (const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem); fonts && holdsFontFrom(*fonts, folder))
            return config;
    }
    FcConfigDestroy(config);
    return nullptr;
}

bool AppFont::useOwnConfiguration(const QString& folder)
{
    FcConfig* config = ownConfiguration(folder, SystemFonts::Left);
    if (!config)
        return false;
    const bool current = setConfiguration(config);
    FcConfigDestroy(config);
    if (current)
        ownConfigurationInForce = true;
    return current;
}

bool AppFont::addSystemFontsBehind(const QString& folder)
{
    if (!std::exchange(ownConfigurationInForce, false))
        return false;
    // Read on a worker (where the system's caches are stale, every font file is read there), with the file
    // Qt is to read; made current on the main thread, whose text Qt looks up anew.
    QThreadPool::globalInstance()->start([folder] {
        const std::shared_ptr<FcConfig> config(ownConfiguration(folder), [](FcConfig* c) {
            if (c)
                FcConfigDestroy(c);
        });
        const QString file = config ? smallestFontFile(config.get()) : QString();
        QMetaObject::invokeMethod(
            qApp,
            [config, file] {
                if (config)
                    makeCurrent(config.get(), file);
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool AppFont::setConfiguration(FcConfig* config)
{
    return config && makeCurrent(config, QGuiApplication::instance() ? smallestFontFile(config) : QString());
}

void AppFont::install()
{
    QFont font = QApplication::font();
    font.setFamilies({family()});
    // Drawn as a phone draws text, unhinted: hinting would run FreeType's auto-hinter, which surveys every
    // character of the CJK font before the first glyph, a few milliseconds of the first frame.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    // Screens that ask for the system font by name are drawn in ours.
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (!system.isEmpty() && system != family())
        QFont::insertSubstitution(system, family());
}

void AppFont::fillDatabaseAhead()
{
    static bool started = false;
    if (!std::exchange(started, true))
        fillDatabase();
}
