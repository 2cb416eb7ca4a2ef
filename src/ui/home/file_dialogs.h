#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace korvell {

// The file choices of the console: preset, measurement, target and filter-list
// files. Every dialog opens in the folder the installer last chose a file in
// (kept across runs in the application's settings, key "fileFolder"); a save
// dialog fills in a suggested file name. The program uses the platform's
// native dialogs; tests install their own answers.
class FileDialogs {
public:
    static constexpr char kFolderKey[] = "fileFolder";

    virtual ~FileDialogs() = default;

    // A path to save to, or nothing when the user cancels. suggestedName: the
    // file name offered (without the extension; empty offers none).
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& extension,
                                    const QString& suggestedName);
    // One existing file to open, or nothing when the user cancels.
    std::optional<QString> openFile(QWidget* parent, const QString& extension);
    // One existing file of any of the extensions.
    std::optional<QString> openFileOf(QWidget* parent, const QStringList& extensions);

    // The folder the dialogs open in: the last one a file was chosen in while
    // it still exists, the user's documents folder otherwise.
    static QString startFolder();

    // The installed dialogs; the native ones until something else is installed.
    static FileDialogs& current();
    // Installs dialogs (not owned); nullptr returns to the native ones.
    static void setCurrent(FileDialogs* dialogs);

protected:
    // startPath: the folder to open in, with the suggested file name for a save.
    virtual std::optional<QString> askSavePath(QWidget* parent, const QString& title, const QString& startPath,
                                               const QString& extension) = 0;
    virtual std::optional<QString> askOpenPath(QWidget* parent, const QString& startFolder,
                                               const QStringList& extensions) = 0;

private:
    // Keeps the folder of a chosen file for the next dialog.
    static std::optional<QString> remembered(const std::optional<QString>& chosen);
};

} // namespace korvell
