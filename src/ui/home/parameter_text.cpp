#include "ui/home/parameter_text.h"

#include "core/models/device.h"
#include "core/models/parameter_description.h"
#include "core/store/limits.h"
#include "ui/localization/bilingual.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <iterator>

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
    const ParameterDescription* description = ParameterDescription::find(parameter);
    switch (description != nullptr ? description->unit : ParameterUnit::Text) {
    case ParameterUnit::Centidecibel:
    case ParameterUnit::Decibel:
        return QStringLiteral(" dB");
    case ParameterUnit::Hertz:
        return QStringLiteral(" Hz");
    case ParameterUnit::DelayStep:
        return QStringLiteral(" ms");
    case ParameterUnit::Second:
        return QStringLiteral(" s");
    case ParameterUnit::Percent:
        return QStringLiteral(" %");
    default:
        return {};
    }
}

// The number alone, without its unit.
QString bareValue(const ParameterId& id, int v)
{
    const ParameterDescription* description = ParameterDescription::find(id.parameter);
    switch (description != nullptr ? description->unit : ParameterUnit::Text) {
    case ParameterUnit::Centidecibel:
        return signedNumber(v / 100.0, 2);
    case ParameterUnit::TenthQ:
        return QString::number(v / 10.0, 'f', 1);
    case ParameterUnit::DelayStep:
        return QString::number(v * kMillisecondsPerDelayUnit, 'f', 2);
    case ParameterUnit::Decibel:
    case ParameterUnit::Second:
    case ParameterUnit::Level:
        return signedNumber(v, 0);
    default:
        return QString::number(v);
    }
}

// The Chinese form of each description's name, keyed by its English name.
struct NameTranslation {
    const char* english;
    const char* chinese;
};
constexpr NameTranslation kChineseNames[]{
    {"gain of band %1", "频段%1增益"},
    {"frequency of band %1", "频段%1频率"},
    {"Q of band %1", "频段%1 Q值"},
    {"band %1 in use", "频段%1启用"},
    {"high-pass frequency", "高通频率"},
    {"high-pass slope", "高通斜率"},
    {"low-pass frequency", "低通频率"},
    {"low-pass slope", "低通斜率"},
    {"volume", "音量"},
    {"delay", "延时"},
    {"phase", "相位"},
    {"master volume", "总音量"},
    {"share of %1", "%1占比"},
    {"phase of %1", "%1相位"},
    {"source of mixing slot %1", "混音通道%1信号源"},
    {"noise gate %1", "噪声门%1"},
    {"standby of noise gate %1", "噪声门%1待机"},
    {"threshold of noise gate %1", "噪声门%1阈值"},
    {"time of noise gate %1", "噪声门%1时间"},
    {"frequency mixing", "频率混合"},
    {"front mixing level", "前声场混合"},
    {"rear mixing level", "后声场混合"},
    {"mute", "静音"},
    {"solo", "独奏"},
    {"input source", "输入源"},
    {"Bluetooth slave mode", "蓝牙从机模式"},
    {"name of input %1", "输入%1名称"},
    {"name", "名称"},
    {"active mode", "当前模式"},
    {"stored modes", "已存模式"},
    {"reserve switch %1", "预留开关%1"},
};

QString translatedName(const char* english)
{
    const auto* found = std::find_if(std::begin(kChineseNames), std::end(kChineseNames),
                                     [&](const NameTranslation& t) { return std::strcmp(t.english, english) == 0; });
    return found != std::end(kChineseNames) ? bilingual(english, found->chinese) : QString::fromUtf8(english);
}

// What the address's index stands for in a name: the band's number, the route's input …
QString indexText(ParameterIndex index, const ParameterId& id)
{
    switch (index) {
    case ParameterIndex::None:
        return {};
    case ParameterIndex::RouteInput:
        return routeInput(id);
    default:
        return QString::number(id.index + 1);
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
    const ParameterDescription* description = ParameterDescription::find(id.parameter);
    if (description == nullptr)
        return {};
    const QString name = translatedName(description->name);
    return description->index == ParameterIndex::None ? name : name.arg(indexText(description->index, id));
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
    const ParameterDescription* description = ParameterDescription::find(id.parameter);
    switch (description != nullptr ? description->unit : ParameterUnit::Text) {
    case ParameterUnit::Polarity:
        return v != 0 ? bilingual("inverted", "反相") : bilingual("normal", "正相");
    case ParameterUnit::Muting:
        return v != 0 ? bilingual("muted", "静音") : bilingual("playing", "播放");
    case ParameterUnit::Switch:
        return onOff(v);
    case ParameterUnit::Slope:
        return slopeText(v);
    case ParameterUnit::Source:
        return sourceName(v);
    case ParameterUnit::Mode:
        return mode(v);
    case ParameterUnit::MixSlotSource:
        return v == kMixSlotFree ? bilingual("free", "空闲") : bilingual("input ", "输入") + QString::number(v + 1);
    case ParameterUnit::ModeSet: {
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
