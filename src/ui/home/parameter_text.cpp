#include "ui/home/parameter_text.h"

#include "core/models/device.h"
#include "core/store/limits.h"
#include "ui/localization/bilingual.h"

#include <QStringList>

#include <algorithm>

namespace korvell {

namespace {

constexpr double kMillisecondsPerDelayUnit = 0.02;

// Negative numbers with a true minus sign, as the screens print them.
QString signedNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

QString onOff(int value) { return value != 0 ? bilingual("on", "开") : bilingual("off", "关"); }

QString routeInput(const ParameterId& id)
{
    const QString number = QString::number(id.index + 1);
    switch (id.kind) {
    case 1:
        return bilingual("low-level input ", "低电平输入") + number;
    case 2:
        return bilingual("digital input ", "数字输入") + number;
    case 3:
        return bilingual("mixing slot ", "混音通道") + number;
    default:
        return bilingual("high-level input ", "高电平输入") + QString::fromStdString(Device::instance().inputName(id.index));
    }
}

QString sourceName(int source)
{
    const QStringList names{bilingual("High Level", "高电平"),      bilingual("Combiner", "合频"),
                            bilingual("Low Level", "低电平"),       bilingual("Optical Fiber", "光纤"),
                            bilingual("Coaxial", "同轴"),           bilingual("WiFi Pair", "WiFi配对"),
                            bilingual("WiFi Network", "WiFi网络"), bilingual("WiFi Direct", "WiFi直连")};
    return source >= 0 && source < names.size() ? names[source] : QString::number(source);
}

QString slopeText(int slope)
{
    return slope == 0 ? bilingual("off", "关") : signedNumber(slope, 0) + QStringLiteral(" dB/oct");
}

// The unit that follows a pair of numbers ("−3.00 → −5.50 dB"), or "" when each value carries its own.
QString unitOf(Parameter parameter)
{
    switch (parameter) {
    case Parameter::EqGain:
    case Parameter::Volume:
    case Parameter::MasterVolume:
    case Parameter::NoiseThreshold:
        return QStringLiteral(" dB");
    case Parameter::EqFrequency:
    case Parameter::HighPassFrequency:
    case Parameter::LowPassFrequency:
        return QStringLiteral(" Hz");
    case Parameter::Delay:
        return QStringLiteral(" ms");
    case Parameter::NoiseTime:
        return QStringLiteral(" s");
    case Parameter::RoutePercent:
        return QStringLiteral(" %");
    default:
        return {};
    }
}

// The number alone, without its unit.
QString bareValue(const ParameterId& id, int v)
{
    switch (id.parameter) {
    case Parameter::EqGain:
    case Parameter::Volume:
        return signedNumber(v / 100.0, 2);
    case Parameter::EqQ:
        return QString::number(v / 10.0, 'f', 1);
    case Parameter::Delay:
        return QString::number(v * kMillisecondsPerDelayUnit, 'f', 2);
    case Parameter::MasterVolume:
    case Parameter::NoiseThreshold:
    case Parameter::NoiseTime:
    case Parameter::FrequencyMixFront:
    case Parameter::FrequencyMixRear:
        return signedNumber(v, 0);
    default:
        return QString::number(v);
    }
}

// A step that puts every band of one output to 0 dB is a RESET of the bands.
bool isBandReset(const HistoryStep& step)
{
    return step.changes.size() > 1 && std::all_of(step.changes.begin(), step.changes.end(), [&](const FieldChange& c) {
               return c.id.parameter == Parameter::EqGain && c.after == ParameterValue(0);
           });
}

} // namespace

QString ParameterText::mode(int index) { return bilingual("MODE ", "模式") + QString::number(index + 1); }

QString ParameterText::name(const ParameterId& id)
{
    const QString band = QString::number(id.index + 1);
    const QString gate = QString::number(id.index + 1);
    switch (id.parameter) {
    case Parameter::EqGain:
        return bilingual("gain of band ", "频段") + band + bilingual("", "增益");
    case Parameter::EqFrequency:
        return bilingual("frequency of band ", "频段") + band + bilingual("", "频率");
    case Parameter::EqQ:
        return bilingual("Q of band ", "频段") + band + bilingual("", " Q值");
    case Parameter::EqValid:
        return bilingual("band ", "频段") + band + bilingual(" in use", "启用");
    case Parameter::HighPassFrequency:
        return bilingual("high-pass frequency", "高通频率");
    case Parameter::HighPassSlope:
        return bilingual("high-pass slope", "高通斜率");
    case Parameter::LowPassFrequency:
        return bilingual("low-pass frequency", "低通频率");
    case Parameter::LowPassSlope:
        return bilingual("low-pass slope", "低通斜率");
    case Parameter::Volume:
        return bilingual("volume", "音量");
    case Parameter::Delay:
        return bilingual("delay", "延时");
    case Parameter::Phase:
        return bilingual("phase", "相位");
    case Parameter::MasterVolume:
        return bilingual("master volume", "总音量");
    case Parameter::RoutePercent:
        return bilingual("share of ", "") + routeInput(id) + bilingual("", "占比");
    case Parameter::InputPhase:
        return bilingual("phase of ", "") + routeInput(id) + bilingual("", "相位");
    case Parameter::MixSource:
        return bilingual("source of mixing slot ", "混音通道") + QString::number(id.index + 1) + bilingual("", "信号源");
    case Parameter::NoiseOn:
        return bilingual("noise gate ", "噪声门") + gate;
    case Parameter::NoiseStandby:
        return bilingual("standby of noise gate ", "噪声门") + gate + bilingual("", "待机");
    case Parameter::NoiseThreshold:
        return bilingual("threshold of noise gate ", "噪声门") + gate + bilingual("", "阈值");
    case Parameter::NoiseTime:
        return bilingual("time of noise gate ", "噪声门") + gate + bilingual("", "时间");
    case Parameter::FrequencyMixOn:
        return bilingual("frequency mixing", "频率混合");
    case Parameter::FrequencyMixFront:
        return bilingual("front mixing level", "前声场混合");
    case Parameter::FrequencyMixRear:
        return bilingual("rear mixing level", "后声场混合");
    case Parameter::Mute:
        return bilingual("mute", "静音");
    case Parameter::Solo:
        return bilingual("solo", "独奏");
    case Parameter::Source:
        return bilingual("input source", "输入源");
    case Parameter::BluetoothSlave:
        return bilingual("Bluetooth slave mode", "蓝牙从机模式");
    case Parameter::InputName:
        return bilingual("name of input ", "输入") + QString::number(id.index + 1) + bilingual("", "名称");
    case Parameter::OutputName:
        return bilingual("name", "名称");
    case Parameter::ActiveMode:
        return bilingual("active mode", "当前模式");
    case Parameter::SavedModes:
        return bilingual("stored modes", "已存模式");
    case Parameter::ReserveFlag:
        return bilingual("reserve switch ", "预留开关") + QString::number(id.index + 1);
    }
    return {};
}

QString ParameterText::output(const ParameterId& id)
{
    if (id.output < 0 || id.output >= kOutputCount)
        return {};
    return QString::fromStdString(Device::instance().outputName(id.output));
}

QString ParameterText::value(const ParameterId& id, const ParameterValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (text->empty())
            return bilingual("(none)", "（无）");
        return QStringLiteral("\u201C") + QString::fromStdString(*text) + QStringLiteral("\u201D");
    }
    const int v = std::get<int>(value);
    switch (id.parameter) {
    case Parameter::Phase:
    case Parameter::InputPhase:
        return v != 0 ? bilingual("inverted", "反相") : bilingual("normal", "正相");
    case Parameter::Mute:
        return v != 0 ? bilingual("muted", "静音") : bilingual("playing", "播放");
    case Parameter::EqValid:
    case Parameter::NoiseOn:
    case Parameter::NoiseStandby:
    case Parameter::FrequencyMixOn:
    case Parameter::Solo:
    case Parameter::BluetoothSlave:
    case Parameter::ReserveFlag:
        return onOff(v);
    case Parameter::HighPassSlope:
    case Parameter::LowPassSlope:
        return slopeText(v);
    case Parameter::Source:
        return sourceName(v);
    case Parameter::ActiveMode:
        return mode(v);
    case Parameter::MixSource:
        return v == kMixSlotFree ? bilingual("free", "空闲") : bilingual("input ", "输入") + QString::number(v + 1);
    case Parameter::SavedModes: {
        QStringList stored;
        for (int n = 0; n < kModeCount; ++n) {
            if ((v >> n) & 1)
                stored << QString::number(n + 1);
        }
        return stored.isEmpty() ? bilingual("none", "无") : stored.join(QStringLiteral(", "));
    }
    default:
        return bareValue(id, v) + unitOf(id.parameter);
    }
}

QString ParameterText::step(const HistoryStep& step)
{
    if (step.changes.empty())
        return {};
    if (isBandReset(step)) {
        QStringList outputs;
        for (const FieldChange& change : step.changes) {
            const QString name = output(change.id);
            if (!outputs.contains(name))
                outputs << name;
        }
        return bilingual("RESET of the bands on ", "频段复位：") + outputs.join(bilingual(" and ", "、"));
    }
    // A solo changes many mutes; it is named by its own flag.
    const auto solo = std::find_if(step.changes.begin(), step.changes.end(),
                                   [](const FieldChange& c) { return c.id.parameter == Parameter::Solo; });
    const FieldChange& lead = solo != step.changes.end() ? *solo : step.changes.front();

    // The same change on several outputs (a LINKED edit) names them all.
    QStringList places;
    int others = 0;
    for (const FieldChange& change : step.changes) {
        const bool twin = change.id.parameter == lead.id.parameter && change.id.index == lead.id.index
            && change.id.kind == lead.id.kind && change.before == lead.before && change.after == lead.after;
        if (twin && !output(change.id).isEmpty())
            places << output(change.id);
        else if (!twin)
            ++others;
    }
    QString text = name(lead.id);
    if (!places.isEmpty())
        text += bilingual(" on ", "，") + places.join(bilingual(" and ", "、"));
    const QString unit = unitOf(lead.id.parameter);
    const bool numbers = std::holds_alternative<int>(lead.before) && !unit.isEmpty();
    const QString before = numbers ? bareValue(lead.id, std::get<int>(lead.before)) : value(lead.id, lead.before);
    const QString after = numbers ? bareValue(lead.id, std::get<int>(lead.after)) : value(lead.id, lead.after);
    text += QStringLiteral(", ") + before + QStringLiteral(" \u2192 ") + after + (numbers ? unit : QString());
    if (others > 0)
        text += bilingual(" (and %1 more)", "（另有 %1 项）").arg(others);
    return text;
}

} // namespace korvell
