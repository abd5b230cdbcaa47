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
    // Before the QApplication: fontconfig is given the configuration below as its current one, so that the
    // first text does not wait for the system's whole configuration to be read. False, leaving the system's
    // configuration, where the folder holds no font.
    static bool useOwnConfiguration(const QString& folder = fontFolder());
    // A configuration holding the fonts of this folder and, behind them for the characters they lack, the
    // system's fonts, read from the system's font caches where they are up to date, without the system's
    // rules; null where the folder holds no font. The caller destroys it (FcConfigDestroy).
    static _FcConfig* ownConfiguration(const QString& folder);
    static QString fontFolder(); // where the distribution puts WenQuanYi Micro Hei
    // Starts filling the font database (the system's font configuration, read and parsed) on a worker,
    // once per process: for a first screen whose main thread has other work before its first text.
    static void fillDatabaseAhead();
};
