/*
 * Answers display requests for the type and date columns itself and hands every other request on
 * to the source model. If the source is not a QFileSystemModel, nothing is replaced.
 */
#include "ui/localization/translated_file_model.h"

#include "ui/localization/bilingual.h"

#include <QFileInfo>
#include <QFileSystemModel>

namespace korvell {

TranslatedFileModel::TranslatedFileModel(QObject* parent) : QIdentityProxyModel(parent) {}

QLocale TranslatedFileModel::interfaceLocale()
{
    return AppLocalizations::isChinese() ? QLocale(QLocale::Chinese, QLocale::China)
                                         : QLocale(QLocale::English, QLocale::UnitedStates);
}

QVariant TranslatedFileModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || (index.column() != kTypeColumn && index.column() != kDateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    if (index.column() == kDateColumn)
        return interfaceLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    // A root is also a directory, so this test must come before isDir().
    if (info.isRoot())
        return bilingual("Drive", "驱动器");
    if (info.isDir())
        return bilingual("Folder", "文件夹");
    // Only the part after the last dot counts: "a.tar.gz" becomes "GZ file", and "README" plain
    // "File".
    if (info.suffix().isEmpty())
        return bilingual("File", "文件");
    return bilingual("%1 file", "%1 文件").arg(info.suffix().toUpper());
}

} // namespace korvell
