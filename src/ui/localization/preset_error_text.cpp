/*
 * Turns a failed preset operation into one sentence in the active language. describe first handles
 * the file problems, whose texts carry the quoted path and, for failed opening, reading or
 * writing, the errno reason from systemReason. Problems with the content use the core's message in
 * English and fixed sentences in Chinese.
 */
#include "ui/localization/preset_error_text.h"

#include "ui/localization/bilingual.h"

#include <cerrno>

namespace korvell {

namespace {

// Holds both languages as plain literals, so the table can be constexpr and the language is chosen
// only on lookup.
struct Reason {
    int error;
    const char* english;
    const char* chinese;
};

// The reasons a file operation on a desktop meets in practice.
constexpr Reason kReasons[] = {
    {ENOENT, "No such file or directory", "文件或文件夹不存在"},
    {EACCES, "Permission denied", "没有访问权限"},
    {EPERM, "Operation not permitted", "不允许此操作"},
    {EISDIR, "Is a folder", "这是一个文件夹"},
    {ENOTDIR, "A part of the path is not a folder", "路径中的某一项不是文件夹"},
    {ENOSPC, "No space left on the disk", "磁盘空间不足"},
    {EDQUOT, "Disk quota exceeded", "超出磁盘配额"},
    {EROFS, "Read-only file system", "文件系统为只读"},
    {ENAMETOOLONG, "File name too long", "文件名太长"},
    {EMFILE, "Too many open files", "打开的文件太多"},
    {ENFILE, "Too many open files", "打开的文件太多"},
    {EIO, "Input/output error", "输入/输出错误"},
    {EEXIST, "File exists", "文件已存在"},
    {EBUSY, "Device or resource busy", "设备或资源正忙"},
    {ELOOP, "Too many levels of symbolic links", "符号链接层数过多"},
};

// The quotation marks follow the language too: straight in English, curly in Chinese.
QString quoted(const std::string& path)
{
    return bilingual("\"%1\"", "“%1”").arg(QString::fromStdString(path));
}

// "cannot open "path": reason", or without a reason when none is known.
QString fileText(const char* english, const char* chinese, const PresetResult& result)
{
    // With EACCES and the path a.bin, "cannot open %1" becomes: cannot open "a.bin": Permission
    // denied.
    QString text = bilingual(english, chinese).arg(quoted(result.path));
    if (result.systemError != 0)
        text += bilingual(": ", "：") + PresetErrorText::systemReason(result.systemError);
    return text;
}

} // namespace

QString PresetErrorText::systemReason(int error)
{
    if (error == 0)
        return {};
    for (const Reason& reason : kReasons)
        if (reason.error == error)
            return bilingual(reason.english, reason.chinese);
    // A value outside the table keeps its number, so the user still has something to report.
    return bilingual("system error %1", "系统错误 %1").arg(error);
}

QString PresetErrorText::describe(const PresetResult& result)
{
    using Problem = PresetResult::Problem;
    if (result.ok)
        return {};
    switch (result.problem) {
    case Problem::IsFolder:
        return bilingual("cannot read %1: it is a folder", "无法读取%1：这是一个文件夹").arg(quoted(result.path));
    case Problem::NotAFile:
        return bilingual("cannot read %1: it is not a regular file", "无法读取%1：这不是普通文件").arg(quoted(result.path));
    case Problem::TooLarge:
        return bilingual("%1 is far too large to be a preset", "%1太大，不可能是预设文件").arg(quoted(result.path));
    case Problem::CannotOpen:
        return fileText("cannot open %1", "无法打开%1", result);
    case Problem::CannotRead:
        return fileText("cannot read %1", "无法读取%1", result);
    case Problem::CannotWrite:
        return fileText("cannot write %1", "无法写入%1", result);
    // A failure that names no problem goes on to the general sentence at the end.
    case Problem::None:
        break;
    case Problem::NotAPreset:
    case Problem::UnsupportedVersion:
    case Problem::CutShort:
    case Problem::Damaged:
    case Problem::OutOfRange:
        // The core's own English words, with the details a user can act on.
        if (!AppLocalizations::isChinese())
            return QString::fromStdString(result.error);
        break;
    }
    // The five content problems get here only in Chinese, which is why their texts are plain
    // Chinese literals. The default still needs both languages, because None arrives in either.
    switch (result.problem) {
    case Problem::NotAPreset:
        return QStringLiteral("这不是预设文件（预设文件以“TUNER”开头）");
    case Problem::UnsupportedVersion:
        return QStringLiteral("此控制台无法读取该预设的版本（可读取版本5和6）");
    case Problem::CutShort:
        return QStringLiteral("文件不完整：在预设的内容结束之前就结束了");
    case Problem::Damaged:
        return QStringLiteral("文件已损坏：其中有预设中不可能出现的数据");
    case Problem::OutOfRange:
        return QStringLiteral("文件中有超出控制台允许范围的数值，未载入");
    default:
        return bilingual("the preset could not be used", "无法使用该预设");
    }
}

} // namespace korvell
