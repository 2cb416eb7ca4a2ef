#pragma once

#include "ui/home/file_dialogs.h"

namespace korvell {

// The platform's own save and open dialogs, limited to one extension.
class NativeFileDialogs : public FileDialogs {
public:
    std::optional<QString> saveFile(QWidget* parent, const QString& title, const QString& extension) override;
    std::optional<QString> openFile(QWidget* parent, const QString& extension) override;
    std::optional<QString> openFileOf(QWidget* parent, const QStringList& extensions) override;
};

} // namespace korvell
