#include "platform/ImagePicker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace platform {

namespace {

ImagePicker::Chooser& chooserSlot()
{
    static ImagePicker::Chooser chooser;
    return chooser;
}

// A non-native dialog, so that it opens inside the app on every desktop and never blocks the event loop.
void chooseWithDialog(QWidget* host, std::function<void(const QString& path)> done)
{
    // The pictures folder, else home: a folder that is missing would stand in the file name box.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    auto* dialog = new QFileDialog(host ? host->window() : nullptr, QStringLiteral("选择图片"), folder,
                                   QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Over the phone's window and no larger than it: the dialog's lists lay themselves out to its size.
    if (QWidget* window = host ? host->window() : nullptr) {
        // The places side list takes a third of a phone's width: the path box and the list are enough.
        if (QWidget* places = dialog->findChild<QWidget*>(QStringLiteral("sidebar")))
            places->hide();
        if (dialog->layout())
            dialog->layout()->setSizeConstraint(QLayout::SetNoConstraint);
        dialog->setMinimumSize(0, 0);
        dialog->setGeometry(window->geometry());
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, the dialog hands the keys back to the phone's window: the desktop may leave no window active.
    QPointer<QWidget> window = host ? host->window() : nullptr;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [window](int) {
        if (window && window->isVisible())
            window->activateWindow();
    });
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& path) {
        *answered = true;
        done(path);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
        if (!*answered) {
            *answered = true;
            done(QString());
        }
    });
    dialog->open();
}

} // namespace

bool ImagePicker::installQtTranslations()
{
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    auto* texts = new QTranslator(qApp);
    if (!texts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QApplication::installTranslator(texts)) {
        delete texts;
        return false;
    }
    installed = texts;
    return true;
}

bool ImagePicker::isSourceTypeAvailable(SourceType type)
{
    return type != SourceType::Camera;
}

void ImagePicker::pickImage(QWidget* host, SourceType type, std::function<void(const QImage& image)> done)
{
    if (!isSourceTypeAvailable(type))
        return;
    QPointer<QWidget> guard(host);
    auto deliver = [guard, done = std::move(done)](const QString& path) {
        if (!guard)
            return;
        done(path.isEmpty() ? QImage() : readImage(path));
    };
    if (chooserSlot())
        chooserSlot()(host, std::move(deliver));
    else
        chooseWithDialog(host, std::move(deliver));
}

void ImagePicker::setChooser(Chooser chooser)
{
    chooserSlot() = std::move(chooser);
}

QImage ImagePicker::readImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace platform
