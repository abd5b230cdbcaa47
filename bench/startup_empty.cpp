// The baseline of bench/startup.sh: an empty Qt window of the app's size, stopped after its first paint
// exactly as the app is (CHENGLAN_QUIT_AFTER_FIRST_PAINT).
#include <QApplication>
#include <QWidget>

#include "app/FirstPaintWatch.h"
#include "platform/Config.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(platform::Config::shared().screenSize());
    window.setAutoFillBackground(true);
    new FirstPaintWatch(&window, &FirstPaintWatch::reportAndQuit, &app);
    window.show();
    return QApplication::exec();
}
