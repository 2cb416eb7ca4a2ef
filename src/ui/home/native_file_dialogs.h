#pragma once

#include "ui/home/file_dialogs.h"

namespace korvell {

// The platform's own save and open dialogs (Qt's own, translated, while the
// console speaks Chinese), limited to the given extensions.
class NativeFileDialogs : public FileDialogs {
protected:
    std::optional<QString> askSavePath(QWidget* parent, const QString& title, const QString& startPath,
                                       const QString& extension) override;
    std::optional<QString> askOpenPath(QWidget* parent, const QString& startFolder,
                                       const QStringList& extensions) override;
};

} // namespace korvell
