// The app's entry point: a phone-sized window against the configured servers.
#include <QApplication>
#include <QDir>
#include <QThreadPool>

#include "app/AppDelegate.h"
#include "app/AppFont.h"
#include "app/AppStyle.h"
#include "app/FirstPaintWatch.h"
#include "platform/Application.h"
#include "platform/Config.h"
#include "platform/DriveManager.h"
#include "platform/HttpClient.h"
#include "platform/ImagePicker.h"
#include "platform/LocationDrivePositionSource.h"
#include "platform/LocationService.h"
#include "platform/NavigationController.h"
#include "platform/PaymentSheet.h"
#include "platform/PushService.h"
#include "platform/Window.h"

int main(int argc, char** argv)
{
    AppFont::useOwnConfiguration();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chenglan-parking"));
    if (const QString problem = platform::Config::shared().screenProblem(); !problem.isEmpty()) {
        qCritical().noquote() << "chenglan-parking:" << problem;
        return 2;
    }
    QApplication::setStyle(new AppStyle);
    AppFont::install();
    if (!platform::ImagePicker::installQtTranslations())
        qWarning().noquote() << "chenglan-parking: Qt's Chinese texts are not installed (qt6-translations-l10n)";
    if (!platform::Config::shared().makeHomePrivate())
        qWarning().noquote() << "chenglan-parking: the data folder" << platform::Config::shared().home()
                             << "could not be made private";

    // Guidance follows the positioning service where it is live, and drives a simulated car otherwise.
    platform::LocationDrivePositionSource positionSource({&platform::LocationService::create});
    platform::DriveManager::setDefaultPositionSource(&positionSource);

    platform::Window window;
    AppDelegate delegate(&window);
    platform::Application::shared().setDelegate(&delegate);
    platform::Application::shared().launch();

    // Pushes reach a running app as one JSON payload per line on this socket (scripts/run shows how).
    platform::PushService::shared().listen(platform::Config::shared().home() + QStringLiteral("/push.sock"));
    platform::PaymentSheet::setHostProvider([] { return static_cast<QWidget*>(platform::Window::keyWindow()); });

    QWidget* first = &window;
    if (auto* navigation = qobject_cast<platform::NavigationController*>(window.rootViewController()))
        first = navigation->topViewController();
    else if (window.rootViewController())
        first = window.rootViewController();
    // The first frame is drawn from the app's font alone; the system's fonts, which draw what it lacks, join
    // behind it once that frame is painted.
    new FirstPaintWatch(
        first, [] { AppFont::addSystemFontsBehind(); }, &app);
    // For start-up measurements: stop once the first screen has been painted (the watch made last acts first).
    if (qEnvironmentVariableIsSet("CHENGLAN_QUIT_AFTER_FIRST_PAINT"))
        new FirstPaintWatch(first, &FirstPaintWatch::reportAndQuit, &app);

    const int status = QApplication::exec();
    platform::Application::shared().setDelegate(nullptr);
    platform::HttpClient::shared().shutDown(); // its network thread ends before the process does
    // Work handed to the pool (the fonts are read and the font database filled there) ends before the GUI goes.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
