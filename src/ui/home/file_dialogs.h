#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace korvell {

// The file choices of the home screen's preset commands. The program uses the
// platform's native dialogs; tests install their own answers.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // A path to save to, or nothing when the user cancels.
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& extension) = 0;
    // One existing file to open, or nothing when the user cancels.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& extension) = 0;
    // One existing file of any of the extensions (the first one when the
    // dialogs offer only one at a time).
    virtual std::optional<QString> openFileOf(QWidget* parent, const QStringList& extensions)
    {
        return openFile(parent, extensions.value(0));
    }

    // The installed dialogs; the native ones until something else is installed.
    static FileDialogs& current();
    // Installs dialogs (not owned); nullptr returns to the native ones.
    static void setCurrent(FileDialogs* dialogs);
};

} // namespace korvell
