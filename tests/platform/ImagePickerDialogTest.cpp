// The desktop album: Qt's own file chooser, in Chinese, over the phone's window and no larger, for pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ImagePicker.h"
#include "platform/Window.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

TEST(ImagePickerDialog, TheFileChooserIsInChineseFitsTheWindowAndOffersPictures)
{
    // Without Qt's own translations loaded, the buttons keep Qt's default English labels, and the
    // checks for 打开 and 取消 below would fail.
    ASSERT_TRUE(platform::ImagePicker::installQtTranslations()) << "qt6-translations-l10n is installed by setup";
    // With no chooser set, pickImage shows the real file dialog that the loop below looks for.
    platform::ImagePicker::setChooser(nullptr);
    platform::Window window;
    window.show();
    int answers = 0;
    bool nothingChosen = false;
    platform::ImagePicker::pickImage(&window, platform::ImagePicker::SourceType::PhotoLibrary,
                                     [&](const QImage& image) {
                                         ++answers;
                                         nothingChosen = image.isNull();
                                     });
    QFileDialog* dialog = nullptr;
    // The dialog may come up after pickImage returns, so the top-level widgets are polled until a
    // visible QFileDialog is found. dialog keeps that one.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if ((dialog = qobject_cast<QFileDialog*>(top)) && dialog->isVisible())
                return true;
        }
        return false;
    }));
    EXPECT_LE(dialog->width(), window.width());
    EXPECT_LE(dialog->height(), window.height());
    EXPECT_TRUE(window.geometry().contains(dialog->geometry()));
    QPushButton* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->text().contains(QStringLiteral("打开"))) << open->text().toStdString();
    QPushButton* cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->text().contains(QStringLiteral("取消"))) << cancel->text().toStdString();
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp)")});
    // It opens in a folder that exists (the pictures folder, else home), its file name box empty.
    EXPECT_TRUE(dialog->directory().exists()) << dialog->directory().path().toStdString();
    // fileNameEdit is the object name of the line edit in Qt's own, non-native file dialog, so
    // finding it also shows the dialog is Qt's own.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString());
    testsupport::Screenshots::save(dialog, QStringLiteral("avatar_file_chooser"));

    // Rejecting ends the choice: the callback runs once with a null image, which means nothing was
    // chosen.
    dialog->reject();
    ASSERT_TRUE(testsupport::waitUntil([&] { return answers == 1; }));
    EXPECT_TRUE(nothingChosen);
}
