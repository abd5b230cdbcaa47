// The baseline of bench/startup.sh and bench/memory.sh: a bare Qt window, linking Qt Widgets alone, of the
// app's size (CHENGLAN_SCREEN as the app reads it, 320x568 points by default), stopped after its first paint
// exactly as the app is (CHENGLAN_QUIT_AFTER_FIRST_PAINT).
#include <QApplication>
#include <QWidget>

#include "app/FirstPaintWatch.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QSize size(320, 568);
    if (const QStringList named = qEnvironmentVariable("CHENGLAN_SCREEN").split(u'x'); named.size() == 2) {
        bool width = false;
        bool height = false;
        const QSize parsed(named[0].toInt(&width), named[1].toInt(&height));
        if (width && height)
            size = parsed;
    }
    QWidget window;
    window.resize(size);
    window.setAutoFillBackground(true);
    new FirstPaintWatch(&window, &FirstPaintWatch::reportAndQuit, &app);
    window.show();
    return QApplication::exec();
}
