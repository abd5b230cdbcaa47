#pragma once

#include <QString>

// The app's fonts: hanzi need a CJK family, or they render as boxes. WenQuanYi Micro Hei becomes the
// application font and stands in for the system font's missing glyphs.
class AppFont
{
public:
    static QString family(); // "WenQuanYi Micro Hei"
    static void install();   // after the QApplication exists
};
