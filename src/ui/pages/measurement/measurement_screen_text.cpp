/*
 * Supplies output names and turns the core's English messages into Chinese. A message is not
 * looked up whole: it may be put together from a line prefix, a reason and a system error, so
 * translate() runs an ordered list of patterns over it and replaces the pieces it recognises,
 * carrying numbers and quoted names across. The list is built at the first translation and shared
 * by later ones. Its wording must match the core's messages, since a piece that no pattern fits
 * stays in English.
 */
#include "ui/pages/measurement/measurement_screen_text.h"

#include "core/localization/app_localizations.h"
#include "core/models/device.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace korvell {

namespace {

// English message pieces of the core's readers and their Chinese; a piece
// may hold captures (\1, \2 ...) that are kept.
const std::vector<std::pair<QRegularExpression, QString>>& chinesePieces()
{
    // Compiled once, on the first call, and kept for the life of the program, so the reference
    // returned below stays valid.
    static const std::vector<std::pair<QRegularExpression, QString>> pieces = [] {
        // Order matters where one pattern is part of another. The rows for "it is not a regular
        // file" and "it is a folder" must come before the plain "cannot read" row; otherwise that
        // row would rewrite the start of the message and the rest would stay English. The ^ and $
        // anchors tie a row to the start or end of the whole message. A group that the Chinese
        // does not mention, such as "(more than )?", is dropped.
        const std::vector<std::pair<const char*, const char*>> table = {
            {R"(^line (\d+): )", "第 \\1 行："},
            {R"(^output (\d+): )", "输出 \\1："},
            {R"(frequencies must rise: (\S+) Hz follows (\S+) Hz)", "频率必须递增：\\1 Hz 跟在 \\2 Hz 之后"},
            {R"(NaN \(not a number\) in the data)", "数据中有 NaN（非数字）"},
            {R"(an infinite value in the data)", "数据中有无穷大的值"},
            {R"(the level (\S+) dB lies beyond ±(\S+) dB)", "电平 \\1 dB 超出 ±\\2 dB"},
            {R"(not a number: )", "不是数字："},
            {R"(the frequency must be above 0 Hz, not (\S+))", "频率必须大于 0 Hz，而不是 \\1"},
            {R"(expected (\d+) columns, found (\d+))", "应有 \\1 列，实有 \\2 列"},
            {R"(a phase column appears that line (\d+) does not have)", "出现了第 \\1 行所没有的相位列"},
            {R"(the phase column is missing \(line (\d+) has one\))", "缺少相位列（第 \\1 行有）"},
            {R"(the column names are not understood: expected frequency and SPL \(or raw\) columns)",
             "无法识别列名：需要频率列和声压级（或 raw）列"},
            {R"(no numbers found)", "未找到数字"},
            {R"(only (\d+) points; at least (\d+) are needed)", "只有 \\1 个点；至少需要 \\2 个"},
            {R"(the file is too large for a measurement)", "文件太大，不是测量文件"},
            {R"(cannot read (".*"): it is not a regular file)", "无法读取 \\1：这不是普通文件"},
            {R"(cannot read (".*"): it is a folder)", "无法读取 \\1：这是一个文件夹"},
            {R"((".*") is (more than )?\d+ bytes long, far too large to be a measurement)", "\\1 太大，不是测量文件"},
            {R"((".*") is (more than )?\d+ bytes long, far too large to be a target curve)", "\\1 太大，不是目标曲线文件"},
            {R"((".*") is (more than )?\d+ bytes long, far too large to be a filter list)", "\\1 太大，不是滤波器列表文件"},
            {R"((".*") is (more than )?\d+ bytes long, far too large to be a microphone calibration)",
             "\\1 太大，不是麦克风校准文件"},
            {R"(the text is too large for a filter list)", "文本太大，不是滤波器列表"},
            {R"(the text is too large for a microphone calibration)", "文本太大，不是麦克风校准文件"},
            {R"(: No such file or directory$)", "：文件不存在"},
            {R"(: Permission denied$)", "：没有权限"},
            {R"(the preamp number (".*") is out of range)", "前级增益数字 \\1 超出范围"},
            {R"(the "Sens Factor" number (".*") is out of range)", "\"Sens Factor\" 数字 \\1 超出范围"},
            {R"(the number (".*") is out of range)", "数字 \\1 超出范围"},
            {R"(cannot open (".*"))", "无法打开 \\1"},
            {R"(cannot read (".*"))", "无法读取 \\1"},
            {R"(cannot write (".*"))", "无法写入 \\1"},
            {R"((".*") is too large for a measurement)", "\\1 太大，不是测量文件"},
            {R"(the preamp value is not understood)", "无法识别前级增益值"},
            {R"(preamp (\S+) dB is not applied; set the output volume to match)",
             "前级增益 \\1 dB 不会应用；请相应调整输出音量"},
            {R"(a low shelf \((\S+)\) cannot become a band on this DSP; only peaking \(PK\) filters do)",
             "低架滤波器（\\1）无法成为本 DSP 的频段；只有峰值（PK）滤波器可以"},
            {R"(a high shelf \((\S+)\) cannot become a band on this DSP; only peaking \(PK\) filters do)",
             "高架滤波器（\\1）无法成为本 DSP 的频段；只有峰值（PK）滤波器可以"},
            {R"(filter type (\S+) cannot be applied; only peaking \(PK\) filters become bands)",
             "滤波器类型 \\1 无法应用；只有峰值（PK）滤波器可成为频段"},
            {R"(the peaking filter is not understood: it needs Fc, Gain and Q)",
             "无法识别该峰值滤波器：需要 Fc、Gain 和 Q"},
            {R"(the filter is not understood)", "无法识别该滤波器"},
            {R"(; the filter cannot be applied)", "；该滤波器无法应用"},
            {R"(gain (\S+) dB is below -30 dB)", "增益 \\1 dB 低于 -30 dB"},
            {R"(gain (\S+) dB is above \+10 dB)", "增益 \\1 dB 高于 +10 dB"},
            {R"(frequency (\S+) Hz is below 20 Hz)", "频率 \\1 Hz 低于 20 Hz"},
            {R"(frequency (\S+) Hz is above 20000 Hz)", "频率 \\1 Hz 高于 20000 Hz"},
            {R"(Q (\S+) is below 0\.1)", "Q \\1 低于 0.1"},
            {R"(Q (\S+) is above 10)", "Q \\1 高于 10"},
            {R"(a value is not a number)", "有一个值不是数字"},
            {R"(more than 36 filters: the DSP has 36 bands per output)", "超过 36 个滤波器：DSP 每个输出只有 36 个频段"},
            {R"(no "Filter" lines found)", "未找到 \"Filter\" 行"},
            {R"(the "Sens Factor" line holds no number in dB)", "\"Sens Factor\" 行没有以 dB 表示的数字"},
            {R"(a second "Sens Factor" line)", "第二个 \"Sens Factor\" 行"},
            {R"(a measurement needs at least (\d+) points)", "测量至少需要 \\1 个点"},
            {R"(the measurement's frequencies must rise and its levels be numbers)", "测量的频率必须递增，电平必须是数字"},
            {R"(cannot create the folder (".*"))", "无法创建文件夹 \\1"},
        };
        std::vector<std::pair<QRegularExpression, QString>> compiled;
        // The literals hold characters outside ASCII (± in a pattern, the Chinese texts), so they
        // are decoded as UTF-8. An invalid pattern does not throw; it would simply never match and
        // leave its piece in English.
        for (const auto& [english, chinese] : table)
            compiled.emplace_back(QRegularExpression(QString::fromUtf8(english)), QString::fromUtf8(chinese));
        return compiled;
    }();
    return pieces;
}

} // namespace

QString MeasurementScreenText::outputName(int output)
{
    // Asked of the device on each call and not cached, so a caller that refreshes after a device
    // change gets the current name.
    return QString::fromStdString(Device::instance().outputName(output));
}

QString MeasurementScreenText::translate(const QString& english)
{
    // In any other language the message passes through unchanged and the patterns are not built
    // for it.
    if (!AppLocalizations::isChinese())
        return english;
    QString text = english;
    for (const auto& [pattern, chinese] : chinesePieces())
        text.replace(pattern, chinese);
    return text;
}

} // namespace korvell
