#pragma once

#include <QString>

// The app's fonts: hanzi need a CJK family, or they render as boxes. WenQuanYi Micro Hei becomes the
// application font and stands in for the system font's missing glyphs.
class AppFont
{
public:
    static QString family(); // "WenQuanYi Micro Hei"
    static void install();   // after the QApplication exists
    // Starts filling the font database (the system's font configuration, read and parsed) on a worker,
    // once per process: for a first screen whose main thread has other work before its first text.
    static void fillDatabaseAhead();
};
