#include "ui/home/offline_guard.h"

#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/shell/toast.h"

namespace korvell {

bool OfflineGuard::allows(Command command)
{
    if (ParameterView::connected())
        return true;
    Toast::showText(refusal(command));
    return false;
}

QString OfflineGuard::refusal(Command command)
{
    switch (command) {
    case Command::Write:
        return bilingual("Not written: no DSP is linked. Connect a DSP to write a mode into it.",
                         "未写入：没有连接DSP。请先连接DSP再写入模式。");
    case Command::Import:
        return bilingual("Not imported: no DSP is linked. Connect a DSP to import a preset into it.",
                         "未导入：没有连接DSP。请先连接DSP再导入预设。");
    case Command::Verify:
        return bilingual("Not verified: no DSP is linked. Connect a DSP to compare its settings with the console's.",
                         "未核对：没有连接DSP。请先连接DSP再核对其参数。");
    case Command::PasswordChange:
        return bilingual("Password not changed: no DSP is linked. Connect the DSP first.",
                         "密码未修改：没有连接DSP。请先连接DSP。");
    case Command::Rename:
        return bilingual("Not renamed: no DSP is linked. Channel names are stored on the DSP; connect it first.",
                         "未重命名：没有连接DSP。通道名称保存在DSP上，请先连接。");
    case Command::FactoryRestore:
        return bilingual("Nothing restored: no DSP is linked. Connect the DSP to restore its factory settings.",
                         "未恢复：没有连接DSP。请先连接DSP再恢复出厂设置。");
    case Command::ReserveButton:
        return bilingual("Not switched: no DSP is linked. Reserve buttons act on the DSP; connect it first.",
                         "未切换：没有连接DSP。预留按钮作用于DSP，请先连接。");
    }
    return {};
}

QString OfflineGuard::bannerText()
{
    return bilingual("Offline: changes stay in this console", "离线：更改只保存在本控制台");
}

} // namespace korvell
