/*
 * Puts every file choice through the same steps: find the start folder, ask through the virtual
 * askSavePath or askOpenPath, then store the folder of the answer in QSettings for the next
 * dialog. One process-wide pointer decides which implementation current() hands out.
 */
#include "ui/home/file_dialogs.h"

#include "ui/home/native_file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace korvell {

namespace {
FileDialogs* installed = nullptr;
} // namespace

std::optional<QString> FileDialogs::saveFile(QWidget* parent, const QString& title, const QString& extension,
                                             const QString& suggestedName)
{
    const QString folder = startFolder();
    // In /docs, the name "room" with the extension "txt" gives /docs/room.txt.
    const QString start =
        suggestedName.isEmpty() ? folder : QDir(folder).filePath(suggestedName + QLatin1Char('.') + extension);
    return remembered(askSavePath(parent, title, start, extension));
}

std::optional<QString> FileDialogs::openFile(QWidget* parent, const QString& extension)
{
    return openFileOf(parent, {extension});
}

std::optional<QString> FileDialogs::openFileOf(QWidget* parent, const QStringList& extensions)
{
    return remembered(askOpenPath(parent, startFolder(), extensions));
}

QString FileDialogs::startFolder()
{
    const QString last = QSettings().value(QLatin1String(kFolderKey)).toString();
    // A remembered folder that has since been deleted fails isDir(), and the documents folder is
    // used.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<QString> FileDialogs::remembered(const std::optional<QString>& chosen)
{
    // A cancelled or empty choice leaves the stored folder as it was.
    if (chosen && !chosen->isEmpty())
        QSettings().setValue(QLatin1String(kFolderKey), QFileInfo(*chosen).absolutePath());
    return chosen;
}

FileDialogs& FileDialogs::current()
{
    static NativeFileDialogs native;
    return installed ? *installed : native;
}

// Only the raw pointer is kept, so the installed object must outlive its use or be replaced with
// nullptr first.
void FileDialogs::setCurrent(FileDialogs* dialogs) { installed = dialogs; }

} // namespace korvell
