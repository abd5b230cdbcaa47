#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform {

// The photo picker. On the desktop the album is a file chooser over image files and there is no camera.
// The chosen picture comes back upright (the file's orientation applied), unedited; a cancelled or
// unreadable choice comes back as a null image. Tests replace the chooser with one that names a file.
class ImagePicker
{
public:
    enum class SourceType { PhotoLibrary, SavedPhotosAlbum, Camera };

    // Hands the chosen file's path to done, or an empty text when the driver cancelled.
    using Chooser = std::function<void(QWidget* host, std::function<void(const QString& path)> done)>;

    static bool isSourceTypeAvailable(SourceType type);
    // Asks for a picture over host; done runs once on the main thread, and not at all when host is
    // gone by then.
    static void pickImage(QWidget* host, SourceType type, std::function<void(const QImage& image)> done);

    // Replaces the file chooser (null restores the file dialog).
    static void setChooser(Chooser chooser);
    // The picture in the file, upright; null when it cannot be read.
    static QImage readImage(const QString& path);
    // Qt's own texts (the file chooser's buttons and labels) in Chinese, from Qt's translations when they
    // are installed; false when they are not. Once, at start.
    static bool installQtTranslations();

    ImagePicker() = delete;
};

} // namespace platform
