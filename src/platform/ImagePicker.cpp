#include "platform/ImagePicker.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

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
    auto* dialog = new QFileDialog(host ? host->window() : nullptr, QStringLiteral("选择图片"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
