#include "ui/home/native_file_dialogs.h"

#include "ui/localization/bilingual.h"

#include <QFileDialog>

namespace korvell {

namespace {
QString filterFor(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.%1").arg(extension));
    return QStringLiteral("%1 (%2)").arg(extensions.join(QLatin1Char('/')).toUpper(), patterns.join(QLatin1Char(' ')));
}

std::optional<QString> chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

std::optional<QString> NativeFileDialogs::askSavePath(QWidget* parent, const QString& title, const QString& startPath,
                                                      const QString& extension)
{
    return chosen(QFileDialog::getSaveFileName(parent, title, startPath, filterFor({extension})));
}

std::optional<QString> NativeFileDialogs::askOpenPath(QWidget* parent, const QString& startFolder,
                                                      const QStringList& extensions)
{
    return chosen(QFileDialog::getOpenFileName(parent, bilingual("Open a file", "打开文件"), startFolder,
                                               filterFor(extensions)));
}

} // namespace korvell
