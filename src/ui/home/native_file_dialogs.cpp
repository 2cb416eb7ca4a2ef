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

std::optional<QString> NativeFileDialogs::openFileOf(QWidget* parent, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.%1").arg(extension));
    const QString filter = QStringLiteral("%1 (%2)").arg(extensions.join(QLatin1Char('/')).toUpper(), patterns.join(QLatin1Char(' ')));
    return chosen(QFileDialog::getOpenFileName(parent, QString(), QString(), filter));
}

} // namespace korvell
