#include "app/AppFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

#include <utility>

QString AppFont::family()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

QString AppFont::fontFolder()
{
    return QStringLiteral("/usr/share/fonts/truetype/wqy");
}

FcConfig* AppFont::ownConfiguration(const QString& folder)
{
    const QByteArray escaped = folder.toHtmlEscaped().toUtf8();
    // The system's cache folder first: the cache made when the font was installed is read, not rebuilt.
    const QByteArray text = "<fontconfig><dir>" + escaped +
                            "</dir><cachedir>/var/cache/fontconfig</cachedir>"
                            "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.constData());
    if (FcConfigParseAndLoadFromMemory(config, bytes, FcFalse) && FcConfigBuildFonts(config)) {
        if (const FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem); fonts && fonts->nfont > 0)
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
