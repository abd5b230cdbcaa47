#include "app/AppFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QThreadPool>

#include <utility>

QString AppFont::family()
{
    return QStringLiteral("WenQuanYi Micro Hei");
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
