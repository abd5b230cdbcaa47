#pragma once

#include <QString>

struct _FcConfig; // fontconfig's FcConfig

// The app's fonts: hanzi need a CJK family, or they render as boxes. WenQuanYi Micro Hei becomes the
// application font and stands in for the system font's missing glyphs.
class AppFont
{
public:
    static QString family(); // "WenQuanYi Micro Hei"
    static void install();   // after the QApplication exists
    // Before the QApplication: fontconfig is given a configuration of the folder's fonts alone as its current
    // one, so that the first frame neither waits for the system's whole configuration to be read nor pays for
    // each installed font (Qt lists and registers every font of the configuration in force at its first text).
    // False, leaving the system's configuration, where the folder holds no font.
    static bool useOwnConfiguration(const QString& folder = fontFolder());
    // Once the first frame is painted: the system's fonts join behind the folder's (ownConfiguration with
    // them), read on a worker, and Qt's font database is filled anew from them on a worker too, so that
    // characters the app's font lacks are drawn by a system font. Once after useOwnConfiguration; false,
    // changing nothing, where its configuration is not in force.
    static bool addSystemFontsBehind(const QString& folder = fontFolder());
    // Whether a configuration holds the system's fonts behind the folder's, or the folder's fonts alone.
    enum class SystemFonts { Behind, Left };
    // A configuration holding the fonts of this folder and, unless left, behind them for the characters they
    // lack, the system's fonts, read from the system's font caches where they are up to date, without the
    // system's rules; null where the folder holds no font. The caller destroys it (FcConfigDestroy).
    static _FcConfig* ownConfiguration(const QString& folder, SystemFonts systemFonts = SystemFonts::Behind);
    // Makes the configuration fontconfig's current one (it takes its own reference) and has Qt's font database
    // filled anew from it at its next use; the fonts of text already laid out are looked up again.
    static bool setConfiguration(_FcConfig* config);
    static QString fontFolder(); // where the distribution puts WenQuanYi Micro Hei
    // Starts filling the font database (the configuration's fonts, listed and registered) on a worker, once
    // per process: for a first screen whose main thread has other work before its first text.
    static void fillDatabaseAhead();
};
