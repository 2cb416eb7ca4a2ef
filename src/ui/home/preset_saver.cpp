#include "ui/home/preset_saver.h"

#include "core/preset/config6.h"
#include "ui/home/file_dialogs.h"
#include "ui/home/suggested_file_name.h"
#include "ui/localization/bilingual.h"
#include "ui/localization/preset_error_text.h"
#include "ui/shell/toast.h"

#include <QFileInfo>

#include <filesystem>

namespace korvell {

bool PresetSaver::save(QWidget* parent)
{
    const std::optional<QString> chosen =
        FileDialogs::current().saveFile(parent, bilingual("Save the console's values", "保存控制台的参数"),
                                        QLatin1String(kExtension), SuggestedFileName::forPreset());
    if (!chosen)
        return false;
    const QString path = savePath(*chosen);
    const PresetResult saved = Config6::save(std::filesystem::path(path.toStdU16String()));
    if (!saved) {
        Toast::showText(bilingual("The preset was not saved: ", "预设未保存：") + PresetErrorText::describe(saved));
        return false;
    }
    Toast::showText(bilingual("Saved to %1", "已保存到%1").arg(QFileInfo(path).fileName()));
    return true;
}

QString PresetSaver::savePath(const QString& chosen)
{
    const QString suffix = QLatin1Char('.') + QLatin1String(kExtension);
    return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}

} // namespace korvell
