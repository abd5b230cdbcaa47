#include "app/AppFont.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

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

} // namespace

QString AppFont::fontFolder()
{
    return QStringLiteral("/usr/share/fonts/truetype/wqy");
}

FcConfig* AppFont::ownConfiguration(const QString& folder)
{
    const QByteArray escaped = folder.toHtmlEscaped().toUtf8();
    const QByteArray family = AppFont::family().toHtmlEscaped().toUtf8();
    // Our folder first, then the system's font folders, which draw what our font lacks (symbols, emoji,
    // other scripts); the system's rules, whose reading and parsing the first text would wait for, are left
    // out. The system's cache folder first: the caches made when the fonts were installed are read, not
    // rebuilt. A family no font holds (a generic name such as "sans-serif") is drawn in our font.
    const QByteArray text = "<fontconfig><dir>" + escaped +
                            "</dir><dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
                            "<dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir>"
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
    FcConfig* config = ownConfiguration(folder);
    if (!config)
        return false;
    const bool current = FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the library keeps its own reference to its current configuration
    return current;
}

void AppFont::install()
{
    QFont font = QApplication::font();
    font.setFamilies({family()});
    // Drawn as a phone draws text, unhinted: hinting would run FreeType's auto-hinter, which surveys every
    // character of the CJK font before the first glyph, a few milliseconds of the first frame.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    // Screens that ask for the system font by name get its Latin glyphs and our hanzi.
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (!system.isEmpty() && system != family())
        QFont::insertSubstitution(system, family());
}

void AppFont::fillDatabaseAhead()
{
    static bool started = false;
    if (!std::exchange(started, true))
        QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}
