/*
 * Checks that file lists and the save dialog speak the interface language and not the system's.
 * The fixture makes a folder with one subfolder and one file; the first test reads them through
 * TranslatedFileModel laid over Qt's file model, the second opens the save dialog and inspects it
 * while it is open. Interface language, Qt translations and the remembered folder outlive a test,
 * so TearDown resets all three.
 */
#include "core/localization/app_localizations.h"
#include "ui/home/file_dialogs.h"
#include "ui/localization/qt_translations.h"
#include "ui/localization/translated_file_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace korvell {
namespace {

class TranslatedFileModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("presets")));
        QFile file(folder.filePath(QStringLiteral("door.tuner")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    void TearDown() override
    {
        QtTranslations::apply(AppLocalizations::Form::English);
        AppLocalizations::setActive(AppLocalizations::Form::English);
        QSettings().remove(QLatin1String(FileDialogs::kFolderKey));
    }

    // Switches the interface texts and Qt's own together, as a dialog draws on both.
    static void speak(AppLocalizations::Form form)
    {
        AppLocalizations::setActive(form);
        ASSERT_TRUE(QtTranslations::apply(form));
    }

    QTemporaryDir folder;
};

// Qt writes the type column and the dates in the system's words and format
// whatever the console shows; the list follows the console instead.
TEST_F(TranslatedFileModelTest, TypesAndDatesFollowTheInterfaceLanguage)
{
    QFileSystemModel files;
    files.setRootPath(folder.path());
    TranslatedFileModel model;
    model.setSourceModel(&files);
    // The index comes from the file model and has to be mapped, since a proxy model accepts only
    // indexes of its own.
    const QModelIndex sub = model.mapFromSource(files.index(folder.filePath(QStringLiteral("presets"))));
    const QModelIndex preset = model.mapFromSource(files.index(folder.filePath(QStringLiteral("door.tuner"))));
    const QDateTime modified = files.lastModified(files.index(folder.filePath(QStringLiteral("door.tuner"))));
    ASSERT_TRUE(modified.isValid());
    struct Case {
        AppLocalizations::Form form;
        const char* folderType;
        const char* fileType;
        QLocale locale;
    };
    for (const Case& c : {Case{AppLocalizations::Form::English, "Folder", "TUNER file", QLocale(QLocale::English, QLocale::UnitedStates)},
                          Case{AppLocalizations::Form::Chinese, "文件夹", "TUNER 文件", QLocale(QLocale::Chinese, QLocale::China)}}) {
        // The same indexes are read under both languages without reloading the model, so the texts
        // must be worked out when they are asked for.
        speak(c.form);
        EXPECT_EQ(model.data(sub.siblingAtColumn(TranslatedFileModel::kTypeColumn)).toString(), QString::fromUtf8(c.folderType));
        EXPECT_EQ(model.data(preset.siblingAtColumn(TranslatedFileModel::kTypeColumn)).toString(), QString::fromUtf8(c.fileType));
        // The expected date is written with a fixed locale, so the result does not depend on the
        // system's settings.
        EXPECT_EQ(model.data(preset.siblingAtColumn(TranslatedFileModel::kDateColumn)).toString(),
                  c.locale.toString(modified, QLocale::ShortFormat));
    }
    // The names themselves are the files', untouched.
    EXPECT_EQ(model.data(preset).toString(), QStringLiteral("door.tuner"));
}

// While the console speaks Chinese the save dialog is Qt's own, translated
// through and through, opened in the last folder with the suggested name.
TEST_F(TranslatedFileModelTest, InChineseTheSaveDialogIsQtsOwnAndTranslated)
{
    speak(AppLocalizations::Form::Chinese);
    QSettings().setValue(QLatin1String(FileDialogs::kFolderKey), folder.path());
    FileDialogs::setCurrent(nullptr);
    bool inspected = false;
    // saveFile() blocks until the dialog closes, so the inspection is queued beforehand and runs
    // in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Set once the dialog is found. The check after saveFile() would otherwise miss that no
        // inspection took place.
        inspected = true;
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_NE(qobject_cast<TranslatedFileModel*>(dialog->proxyModel()), nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("保存控制台的参数"));
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(QStringLiteral("DSP MODE 1 2026-03-07.tuner")))
            << dialog->selectedFiles().value(0).toStdString();
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        // Closes the dialog as a cancel, which lets saveFile() return, and without a chosen file.
        dialog->reject();
    });
    const auto chosen = FileDialogs::current().saveFile(nullptr, QStringLiteral("保存控制台的参数"), QStringLiteral("tuner"),
                                                        QStringLiteral("DSP MODE 1 2026-03-07"));
    EXPECT_TRUE(inspected);
    EXPECT_FALSE(chosen.has_value());
}

} // namespace
} // namespace korvell
