// The app's entry point: a phone-sized window against the configured servers.
#include <QApplication>
#include <QTextStream>

#include "platform/Config.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chenglan-parking"));
    const auto& config = platform::Config::shared();
    QTextStream(stdout) << "application server: " << config.appServer() << '\n';
    return 0;
}
