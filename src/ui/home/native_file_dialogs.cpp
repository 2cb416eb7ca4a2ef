#include "ui/home/native_file_dialogs.h"

#include <QFileDialog>

namespace korvell {

namespace {
QString filterFor(const QString& extension)
{
    return QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
}

std::optional<QString> chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

std::optional<QString> NativeFileDialogs::saveFile(QWidget* parent, const QString& title, const QString& extension)
{
    return chosen(QFileDialog::getSaveFileName(parent, title, QString(), filterFor(extension)));
}

std::optional<QString> NativeFileDialogs::openFile(QWidget* parent, const QString& extension)
{
    return chosen(QFileDialog::getOpenFileName(parent, QString(), QString(), filterFor(extension)));
}

} // namespace korvell
