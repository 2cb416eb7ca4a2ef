#include "ui/home/native_file_dialogs.h"

#include "ui/localization/bilingual.h"
#include "ui/localization/translated_file_model.h"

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

// The platform's dialog follows the system's language; while the console
// speaks Chinese, Qt's own dialog is used, whose every text (list included)
// follows the console.
std::optional<QString> ask(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& start,
                           const QString& filter)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (AppLocalizations::isChinese()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setProxyModel(new TranslatedFileModel(&dialog));
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return chosen.front();
}
} // namespace

std::optional<QString> NativeFileDialogs::askSavePath(QWidget* parent, const QString& title, const QString& startPath,
                                                      const QString& extension)
{
    return ask(parent, QFileDialog::AcceptSave, title, startPath, filterFor({extension}));
}

std::optional<QString> NativeFileDialogs::askOpenPath(QWidget* parent, const QString& startFolder,
                                                      const QStringList& extensions)
{
    return ask(parent, QFileDialog::AcceptOpen, bilingual("Open a file", "打开文件"), startFolder,
               filterFor(extensions));
}

} // namespace korvell
